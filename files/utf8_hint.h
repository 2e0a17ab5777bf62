// SPDX-License-Identifier: MIT
// Telling a UTF-8 file apart from a TIS-620 one, for the hint on standard error.
#pragma once

#include <string>
#include <string_view>

namespace tis {

// True when `bytes` are well-formed UTF-8 throughout (no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short) and hold at least one character of
// the Thai block U+0E00..U+0E7F. TIS-620 Thai is almost never well-formed UTF-8 for
// more than a few letters, and UTF-8 Thai always uses the Thai block.
bool LooksLikeUtf8Thai(std::string_view bytes);

// The one line the diagnostics are told about such a file: what it looks like and the
// command that converts it, with the path quoted for a shell where it needs it.
std::string Utf8Hint(const std::string& path);

}  // namespace tis
