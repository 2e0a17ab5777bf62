// SPDX-License-Identifier: MIT
// How the text area holds 8-bit codes as characters, so that the toolkit shapes, wraps,
// moves over and selects Thai as Thai. A bijection on byte strings:
//   - 32..126: the character its KeyToTIS entry stands for (a Thai TIS-620 code as
//     its character in convert/unicode.h; the space and '!' as themselves; the seven
//     other ASCII entries, quotation mark, parentheses, comma, full stop, solidus and
//     question mark, at their fullwidth forms U+FF00 + (t - 0x20): the keymapped font
//     draws their own ASCII code points as the Thai of those keys, its '"' as THAI
//     DIGIT ONE, and draws the fullwidth forms as the ASCII marks);
//   - the pair 13, 10: a line break ('\n');
//   - a lone 10: kLoneLineFeed (U+2028 LINE SEPARATOR);
//   - a lone 13: kLoneCarriageReturn;
//     the text area makes each of the three a paragraph break of its own, which records
//     which of them it is (platform/qt/text_area.h);
//   - tab: a tab;
//   - every other code: its placeholder (below): control pictures U+24xx for the
//     control codes, U+2421 SYMBOL FOR DELETE for 127, private-use U+F780..U+F7FF for
//     128..255, drawn by the bundled font.
// Any other character (from an input method, say) reads as kForeignCode, one code above
// 126 that the converters warn about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/glyph_map.h"

namespace platform {

inline constexpr std::uint8_t kForeignCode = 0x7F;
inline constexpr char32_t kLineBreak = U'\n';
inline constexpr char32_t kLoneLineFeed = 0x2028;
// A noncharacter, so that nothing from outside can stand for it.
inline constexpr char32_t kLoneCarriageReturn = 0xFDD0;
inline constexpr char32_t kFullwidthBase = tis::kFullwidthBase;  // + (ASCII code - 0x20)
// What a typed character that no code stands for shows as when nothing better shows it.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// The placeholders: code points that show a code which stands for no character of its
// own (convert/glyph_map.h), which the bundled font draws as boxes. Tab, 10 and 13 have
// pictures too, though the area holds them otherwise; the clipboard's Unicode view shows
// a lone 10 and 13 by them.
using tis::PlaceholderRange;
using tis::kPlaceholderRanges;
using tis::PlaceholderFor;

// The code an area character stands for; kForeignCode when none does. The line break
// ('\n', U+2029) is two codes: AreaTextToCodes turns it into 13, 10.
std::uint8_t CodeForAreaChar(char32_t ch);

// True when `ch` is the area's line break: it stands for the two codes 13, 10.
constexpr bool IsAreaLineBreak(char32_t ch) { return ch == U'\n' || ch == 0x2029; }

// Whole texts, both ways.
std::u32string AreaTextForCodes(std::string_view codes);
std::string CodesForAreaText(std::u32string_view area);

// The character that a typed character inserts.
//   keymappedLayout: the active keyboard layout is one whose keys the keymapped font
//   stands for (a Latin layout such as US or Japanese): a printable ASCII character is
//   the key of a keymapped code and inserts that code's character (the key `d` gives ก).
//   Otherwise (a Thai layout, say) a character inserts the code that draws it, where one
//   exists (`.` gives the keymapped full stop); an ASCII character without such a code
//   becomes its fullwidth form, which shows it and reads as one foreign code.
// A Thai character stays as it is in both cases, and so do control characters, which the
// area takes as keys (tab, Enter). A line separator shows as U+FFFD, a foreign code: a
// typed line end is always the pair 13, 10.
char32_t AreaCharForTypedChar(char32_t typed, bool keymappedLayout);

}  // namespace platform
