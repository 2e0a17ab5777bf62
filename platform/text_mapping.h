// How the text area holds 8-bit codes as characters, so that the toolkit shapes, wraps,
// moves over and selects Thai as Thai. A bijection on byte strings:
//   - 32..126: the character its KeyToTIS entry stands for (TIS-620 Thai t as
//     U+0E00 + (t - 0xA0); the space and '!' as themselves; the seven other ASCII
//     entries, quotation mark, parentheses, comma, full stop, solidus and question mark,
//     at their fullwidth forms U+FF00 + (t - 0x20): the keymapped font draws their own
//     ASCII code points as the Thai of those keys, its '"' as THAI DIGIT ONE, and draws
//     the fullwidth forms as the ASCII marks);
//   - the pair 13, 10: a line break ('\n');
//   - tab: a tab;
//   - every other control code (a lone 13 or 10 among them): its control picture U+24xx;
//   - 127: U+2421 SYMBOL FOR DELETE;
//   - 128..255: private-use placeholders U+F780..U+F7FF, drawn by the bundled font.
// Any other character (from an input method, say) reads as kForeignCode, one code above
// 126 that the converters warn about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint8_t kForeignCode = 0x7F;
inline constexpr char32_t kLineBreak = U'\n';
inline constexpr char32_t kHighCodeBase = 0xF780;
inline constexpr char32_t kFullwidthBase = 0xFF00;  // + (ASCII code - 0x20)

// The area character for code c. For 13 this is the lone carriage return's placeholder:
// a 13 followed by 10 is a line break, which AreaTextForCodes handles.
char32_t AreaCharForCode(std::uint8_t c);

// The code an area character stands for; kForeignCode when none does. Line breaks
// ('\n', U+2028, U+2029) are not codes: AreaTextToCodes turns them into 13, 10.
std::uint8_t CodeForAreaChar(char32_t ch);

// True when `ch` is a line break of the area: it stands for the two codes 13, 10.
constexpr bool IsAreaLineBreak(char32_t ch) { return ch == U'\n' || ch == 0x2028 || ch == 0x2029; }

// Whole texts, both ways.
std::u32string AreaTextForCodes(std::string_view codes);
std::string CodesForAreaText(std::u32string_view area);

// The character a typed key or a typed character inserts: a printable ASCII character
// is the key of a keymapped code, so it inserts that code's character; a Thai character
// with a keymapped code stays as it is; anything else stays too (and reads as foreign).
char32_t AreaCharForTypedChar(char32_t typed);

}  // namespace platform
