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

// The Unicode view is the text other programs read naturally: every line end, the pair
// 13, 10, a lone 10 or a lone 13, is '\n', and a code without a character (0xDB..0xDE,
// 0xFF) is the private-use placeholder U+F780 + (code - 0x80) that the text area shows
// for it, which reads back as that code. So UnicodeFromClipboardCodes followed by
// ClipboardCodesFromUnicode gives every code back but the line ends, which come back as
// the pair 13, 10; the exact bytes travel under the editor's own clipboard types.

// Unicode clipboard text to 8-bit codes.
std::string ClipboardCodesFromUnicode(std::u32string_view text);

// 8-bit codes to Unicode clipboard text.
std::u32string UnicodeFromClipboardCodes(std::string_view codes);

}  // namespace platform
