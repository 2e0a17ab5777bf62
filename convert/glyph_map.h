// SPDX-License-Identifier: MIT
// The characters that stand for the 8-bit codes where the program shows them, and so
// the code points the bundled keymapped font draws:
//   - each keymapped code 32..126 as the character of its KeyToTIS entry: a Thai
//     TIS-620 code as its Unicode character; the space and '!' as themselves; the seven
//     other ASCII entries (quotation mark, parentheses, comma, full stop, solidus,
//     question mark) at their fullwidth forms U+FF00 + (t - 0x20), because the
//     keymapped font draws their own ASCII code points as the Thai of those keys;
//   - the codes that stand for no character of their own as placeholders: control
//     pictures U+2400..U+241F for the control codes, U+2421 SYMBOL FOR DELETE for 127,
//     private-use U+F780..U+F7FF for 128..255, each drawn as a box with the code's two
//     hex digits.
// The text area's mapping and the font generator both read this header, so the font
// and what the area holds cannot disagree.
#pragma once

#include <cstdint>

#include "convert/tables.h"
#include "convert/unicode.h"

namespace tis {

inline constexpr char32_t kFullwidthBase = 0xFF00;  // + (ASCII code - 0x20)

struct PlaceholderRange {
  char32_t first;          // the code point of firstCode
  std::uint8_t firstCode;
  int count;
};
inline constexpr PlaceholderRange kPlaceholderRanges[] = {
    {0x2400, 0x00, 32},   // control pictures U+2400..U+241F for the control codes
    {0x2421, 0x7F, 1},    // SYMBOL FOR DELETE for 127
    {0xF780, 0x80, 128},  // private use U+F780..U+F7FF for 128..255
};

// The placeholder of code c; 0 for the codes 32..126, which have none.
constexpr char32_t PlaceholderFor(std::uint8_t c) {
  for (const PlaceholderRange& r : kPlaceholderRanges)
    if (c >= r.firstCode && c < r.firstCode + r.count) return r.first + (c - r.firstCode);
  return 0;
}

// The character that stands for the KeyToTIS entry t of a keymapped code.
constexpr char32_t ShownCharForTIS(std::uint8_t t) {
  if (t >= 0x80) return UnicodeForTIS620(t);
  if (kTables.KeyToTIS(t) == t) return char32_t(t);
  return kFullwidthBase + (t - 0x20);
}

// The character that stands for keymapped code k (32..126).
constexpr char32_t ShownCharForKey(std::uint8_t k) { return ShownCharForTIS(kTables.KeyToTIS(k)); }

}  // namespace tis
