// SPDX-License-Identifier: MIT
// The clipboard's Unicode view on any code sequence: codes to Unicode and back gives every
// code back, each line end (13 10, a lone 10, a lone 13) as the pair 13 10; any Unicode
// text reads as codes whose Unicode view reads the same again, line ends as pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/clipboard_mapping.h"
#include "tests/support/line_ends.h"

using test_support::PairLineEnds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view codes(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(platform::ClipboardCodesFromUnicode(platform::UnicodeFromClipboardCodes(codes)) == PairLineEnds(codes));

  std::u32string text;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    char32_t ch = 0;
    for (int k = 0; k < 4; ++k) ch = (ch << 8) | data[i + k];
    // Mostly characters near the ones the mapping knows, some of any kind.
    text.push_back((ch & 0x80000000u) ? ch % 0x110000 : (ch & 0x3FFF) + ((ch >> 14) & 1 ? 0xE00 : 0) +
                                                           ((ch >> 15) & 1 ? 0xF700 - 0xE00 : 0));
  }
  const std::string read = platform::ClipboardCodesFromUnicode(text);
  FUZZ_CHECK(read.size() <= 2 * text.size());
  FUZZ_CHECK(platform::ClipboardCodesFromUnicode(platform::UnicodeFromClipboardCodes(read)) == PairLineEnds(read));
  return 0;
}
