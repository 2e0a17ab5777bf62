// SPDX-License-Identifier: MIT
// Prints the README's keyboard table, made from the character table, so that the user
// guide says what the keys really type.
//
//   tispad_keyboard_table                 prints the table (Markdown)
//   tispad_keyboard_table --check FILE    exit 0 when FILE holds exactly that table
//                                         between the markers, 1 (with a message) otherwise
//   tispad_keyboard_table --update FILE   writes the table between the markers of FILE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/tables.h"
#include "convert/unicode.h"

namespace {

constexpr std::string_view kBegin =
    "<!-- keyboard-table: generated from the character table by resources/generators/keyboard_table.cpp;"
    " rewrite with: cmake --build build --target update_keyboard_table -->\n";
constexpr std::string_view kEnd = "<!-- /keyboard-table -->";

// The keys of a US keyboard, row by row, as pairs: the key alone, the key with Shift.
constexpr std::string_view kKeyRows[] = {
    "`~1!2@3#4$5%6^7&8*9(0)-_=+",
    "qQwWeErRtTyYuUiIoOpP[{]}\\|",
    "aAsSdDfFgGhHjJkKlL;:'\"",
    "zZxXcCvVbBnNmM,<.>/?",
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Thai vowel and tone marks that sit above or below a consonant.
bool IsThaiMark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// A Markdown code span for one ASCII character, safe inside a table cell.
std::string CodeSpan(char c) {
  if (c == '`') return "`` ` ``";
  if (c == '|') return "`\\|`";
  return std::string("`") + c + "`";
}

// The character keymapped code k stands for, by its TIS-620 code: an ASCII character as a
// code span; a Thai character, a mark on a dotted circle.
std::string Shows(std::uint8_t k) {
  const std::uint8_t t = tis::kTables.KeyToTIS(k);
  if (t < 0x80) return t == ' ' ? "space" : CodeSpan(static_cast<char>(t));
  const char32_t c = tis::UnicodeForTIS620(t);
  std::string out;
  if (IsThaiMark(c)) AppendUtf8(out, U'\u25CC');
  AppendUtf8(out, c);
  return out;
}

std::string Cells(char key) {
  const auto k = static_cast<std::uint8_t>(key);
  char tis[8];
  std::snprintf(tis, sizeof tis, "0x%02X", tis::kTables.KeyToTIS(k));
  std::string cells = " ";
  cells += CodeSpan(key);
  cells += " | ";
  cells += Shows(k);
  cells += " | ";
  cells += tis;
  cells += " |";
  return cells;
}

// True when the key rows and the space name every keymapped code exactly once.
bool CoversEveryCode() {
  int seen[128] = {};
  ++seen[' '];
  for (std::string_view row : kKeyRows)
    for (char key : row) ++seen[static_cast<unsigned char>(key)];
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k)
    if (seen[k] != 1) return false;
  return true;
}

std::string Table() {
  std::string out = "| Key | Types | TIS-620 | Shift+Key | Types | TIS-620 |\n|---|---|---|---|---|---|\n";
  for (std::string_view row : kKeyRows)
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
      out += '|';
      out += Cells(row[i]);
      out += Cells(row[i + 1]);
      out += '\n';
    }
  out += "| Space | space | 0x20 | | | |\n";
  return out;
}

bool ReadWhole(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Finds the text between the markers: [start, end). False when the markers are missing.
bool FindSection(const std::string& text, std::size_t& start, std::size_t& end) {
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string::npos) return false;
  start = begin + kBegin.size();
  end = text.find(kEnd, start);
  return end != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (!CoversEveryCode()) {
    std::fprintf(stderr, "%s: the key rows do not name every keymapped code once\n", argv[0]);
    return 1;
  }
  const std::string table = Table();
  if (argc == 1) {
    std::fputs(table.c_str(), stdout);
    return 0;
  }
  const std::string_view mode = argv[1];
  if (argc != 3 || (mode != "--check" && mode != "--update")) {
    std::fprintf(stderr, "usage: %s [--check FILE | --update FILE]\n", argv[0]);
    return 2;
  }
  std::string text;
  std::size_t start = 0, end = 0;
  if (!ReadWhole(argv[2], text)) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
    return 1;
  }
  if (!FindSection(text, start, end)) {
    std::fprintf(stderr, "%s: %s has no keyboard table markers:\n%s...\n%s\n", argv[0], argv[2],
                 std::string(kBegin).c_str(), std::string(kEnd).c_str());
    return 1;
  }
  if (mode == "--check") {
    if (text.compare(start, end - start, table) == 0) return 0;
    std::fprintf(stderr, "%s: the keyboard table in %s differs from the character table.\n"
                 "Expected:\n%s", argv[0], argv[2], table.c_str());
    return 1;
  }
  text.replace(start, end - start, table);
  const std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: cannot replace %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
