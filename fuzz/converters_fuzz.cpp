// SPDX-License-Identifier: MIT
// The editor's converters on any text: one code out for each code in, at most one
// warning, a text over the limit refused before anything is reported, and the round
// trips: what ToTIS makes of a code FromTIS takes back, and the other way round, for
// every code that had a counterpart; folding twice is folding once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/converters.h"
#include "fuzz/check.h"

namespace {

class Counter : public tis::ConversionObserver {
 public:
  void ShowProgress(tis::ConversionStage, std::size_t) override { ++captions; }
  void WarnUnconvertible() override { ++warnings; }
  int captions = 0, warnings = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Counter counter;
  bool unconvertible = true;
  if (size > tis::kMaxTextLength) {
    bool threw = false;
    try {
      tis::ToTIS(text, counter, unconvertible);
    } catch (const tis::TextTooLong&) {
      threw = true;
    }
    FUZZ_CHECK(threw && counter.captions == 0 && counter.warnings == 0 && unconvertible);
    return 0;
  }

  // Keymapped text to TIS-620 and back.
  const std::string tis = tis::ToTIS(text, counter, unconvertible);
  FUZZ_CHECK(tis.size() == size);
  FUZZ_CHECK(counter.warnings == (unconvertible ? 1 : 0));
  Counter back;
  bool lost = false;
  const std::string keys = tis::FromTIS(tis, back, lost);
  FUZZ_CHECK(back.warnings <= 1);
  FUZZ_CHECK(keys.empty() || keys.size() == size);
  if (!keys.empty()) {
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const auto t = static_cast<unsigned char>(tis[i]);
      // A Thai code and a control code come back as the code they came from.
      if (c < 127 && (t > 160 || t < 32)) FUZZ_CHECK(keys[i] == text[i]);
    }
  }

  // TIS-620 text to keymapped text and back: each code that had a counterpart.
  Counter from;
  bool replaced = false;
  const std::string fromTIS = tis::FromTIS(text, from, replaced);
  if (!fromTIS.empty()) {
    FUZZ_CHECK(fromTIS.size() == size);
    Counter to;
    bool again = false;
    const std::string tisAgain = tis::ToTIS(fromTIS, to, again);
    FUZZ_CHECK(!again);  // FromTIS gives codes up to 126 only
    for (std::size_t i = 0; i < size; ++i)
      if (fromTIS[i] != ' ' || text[i] == ' ') FUZZ_CHECK(tisAgain[i] == text[i]);
  }

  // Folding: one code for each, never a positional variant left, and stable.
  Counter fold;
  const std::string folded = tis::FoldClipboard(text, fold);
  FUZZ_CHECK(folded.size() == size && fold.warnings == 0);
  for (const char f : folded) {
    const auto c = static_cast<unsigned char>(f);
    FUZZ_CHECK(!(c >= 0x80 && c <= 0x9F && c != 0x85 && (c < 0x91 || c > 0x97)) && !(c >= 0xFC && c <= 0xFE));
  }
  Counter foldAgain;
  FUZZ_CHECK(tis::FoldClipboard(folded, foldAgain) == folded);
  return 0;
}
