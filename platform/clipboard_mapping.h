// SPDX-License-Identifier: MIT
// The clipboard's text as 8-bit codes, converted the way a Thai-locale desktop converts
// between Unicode text and its 8-bit text: ASCII as itself, TIS-620 Thai 0xA1..0xFB with
// U+0E01..U+0E5B, the Windows Thai punctuation (0x85, 0x91..0x97, 0xA0) with its Unicode
// characters, the positional-variant private-use characters U+F700..U+F71A with the
// vendor codes that clipboard folding expects, and a line break (LF or CR LF) with the
// pair 13, 10. Any other character becomes kForeignCode: it has no counterpart and is
// not Thai, so it is warned about, never turned into a letter. Latin-1 U+0080..U+00FF
// are Latin letters and signs, not TIS-620 bytes: they take that path too.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The Unicode view is exact: UnicodeFromClipboardCodes followed by
// ClipboardCodesFromUnicode gives every code sequence back unchanged, line ends and
// codes without a character included, while foreign text with LF or CR LF line ends
// still reads as 13, 10. So the view of a line end is the pair's alone:
//   - 13, 10 is '\n' (a Linux program's line end);
//   - a lone 13 is '\r', but U+240D SYMBOL FOR CARRIAGE RETURN when the pair 13, 10
//     comes next (where '\r' would join the '\n' into one line end);
//   - a lone 10 is U+240A SYMBOL FOR LINE FEED ('\n' is the pair);
//   - a code without a character (0xDB..0xDE, 0xFF) is the private-use placeholder
//     U+F780 + (code - 0x80) that the text area shows for it.
// Those two symbols and five placeholders read back as their codes.

// Unicode clipboard text to 8-bit codes.
std::string ClipboardCodesFromUnicode(std::u32string_view text);

// 8-bit codes to Unicode clipboard text.
std::u32string UnicodeFromClipboardCodes(std::string_view codes);

}  // namespace platform
