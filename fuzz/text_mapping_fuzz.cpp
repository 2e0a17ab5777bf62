// SPDX-License-Identifier: MIT
// The text area's mapping on any code sequence: codes to area text and back is the
// identity, and any area text reads as codes that map to an area text reading the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/text_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view codes(reinterpret_cast<const char*>(data), size);
  const std::u32string area = platform::AreaTextForCodes(codes);
  FUZZ_CHECK(platform::CodesForAreaText(area) == codes);

  // The same bytes read as characters of any kind (4 bytes each, as an input method or
  // another program could put them in the area).
  std::u32string any;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    char32_t ch = 0;
    for (int k = 0; k < 4; ++k) ch = (ch << 8) | data[i + k];
    any.push_back(ch % 0x110000);
  }
  const std::string read = platform::CodesForAreaText(any);
  FUZZ_CHECK(platform::CodesForAreaText(platform::AreaTextForCodes(read)) == read);
  return 0;
}
