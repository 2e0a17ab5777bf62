// SPDX-License-Identifier: MIT
#include "files/utf8_hint.h"

#include <cstdint>

namespace tis {

namespace {

// Decides whether a file's bytes read as UTF-8 Thai, and words the advice shown when they do. The
// scan decodes strictly from front to back and stops at the first malformed sequence, whatever
// Thai it met before. The hint needs only the path, so callers must run the scan first.
bool Continuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

// A path as one shell word: as it is when it holds only characters no shell takes
// apart, otherwise in single quotes, each single quote written as '\''.
std::string ShellWord(const std::string& path) {
  // An empty path must be quoted as '', or the command would lose that argument.
  bool plain = !path.empty();
  for (const unsigned char c : path) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' ||
                      c == '@' || c == '%';
    if (!safe) plain = false;
  }
  if (plain) return path;
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool LooksLikeUtf8Thai(std::string_view bytes) {
  bool thai = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length;
    char32_t code;
    char32_t least;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Keeps bytes[i + k] below inside the input.
    if (bytes.size() - i < static_cast<std::size_t>(length)) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if (!Continuation(next)) return false;
      // E0 B8 81 gives 0, then 0x38, then 0xE01, a Thai letter.
      code = (code << 6) | (next & 0x3F);
    }
    // Lead bytes alone don't exclude these: E0 80 80 decodes to 0, below its least 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // No early return: a later bad byte must still refuse.
    if (code >= 0x0E00 && code <= 0x0E7F) thai = true;
    i += length;
  }
  return thai;
}

std::string Utf8Hint(const std::string& path) {
  return path + " looks like UTF-8, not TIS-620; to convert it: tisconv -f utf8 -t tis620 " + ShellWord(path) +
         " -o NEW.TXT";
}

}  // namespace tis
