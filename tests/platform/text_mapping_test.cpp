// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "convert/tables.h"
#include "platform/text_mapping.h"
#include "support/hex.h"

namespace {

using platform::AreaTextForCodes;
using platform::CodesForAreaText;

using test_support::Hex;

// The area character of the one code c.
char32_t AreaChar(int c) { return AreaTextForCodes(std::string(1, static_cast<char>(c))).at(0); }

TEST(TextMapping, EveryCodeHasItsOwnCharacter) {
  std::u32string seen;
  for (int c = 0; c < 256; ++c) {
    const char32_t ch = AreaChar(c);
    EXPECT_EQ(seen.find(ch), std::u32string::npos) << "code " << c;
    seen.push_back(ch);
    EXPECT_EQ(platform::CodeForAreaChar(ch), c) << "code " << c;
  }
}

TEST(TextMapping, KeymappedCodesAreTheCharactersTheyStandFor) {
  EXPECT_EQ(AreaChar('d'), U'ก');
  // The ASCII marks that stand at other keys' codes are held at their fullwidth forms,
  // which the keymapped font draws as the ASCII marks (its own '"' draws ๑).
  EXPECT_EQ(AreaChar('W'), U'\uFF02');
  EXPECT_EQ(AreaTextForCodes("ZX{*2M!"), U"\uFF08\uFF09\uFF0C\uFF0E\uFF0F\uFF1F!");
  EXPECT_EQ(AreaChar('"'), U'๑');
  EXPECT_EQ(AreaChar(' '), U' ');
  EXPECT_EQ(AreaChar('\t'), U'\t');
  EXPECT_EQ(AreaChar(0), U'\u2400');
  EXPECT_EQ(AreaChar(127), U'\u2421');
  EXPECT_EQ(AreaTextForCodes("muj"), U"ที่");
}

TEST(TextMapping, LineBreaksAndLoneControlCodes) {
  struct Row {
    const char* name;
    std::string codes;
    std::u32string area;
  };
  const Row rows[] = {
      {"CR LF at the end", "d\r\n", U"ก\n"},
      // A lone line end breaks the line inside a block: LF as U+2028, CR as the
      // noncharacter that the widget holds as a marked U+2028.
      {"CR CR LF", "\r\r\n", U"\uFDD0\n"},
      {"LF CR", "\n\r", U"\u2028\uFDD0"},
      {"lone CR", "\r", U"\uFDD0"},
      {"lone LF", "\n", U"\u2028"},
      {"CR LF LF CR", "\r\n\n\r", U"\n\u2028\uFDD0"},
      {"NUL", std::string(1, '\0'), U"\u2400"},
      {"tab", "\t", U"\t"},
      {"DEL", "\x7F", U"\u2421"},
      {"high codes", "\x80\xA1\xFF", U"\uF780\uF7A1\uF7FF"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(AreaTextForCodes(row.codes), row.area) << row.name;
    EXPECT_EQ(CodesForAreaText(row.area), row.codes) << row.name;
  }
}

TEST(TextMapping, RandomByteStringsRoundTrip) {
  std::mt19937 rng(20261220);
  std::uniform_int_distribution<int> len(0, 40), byte(0, 255), pick(0, 3);
  for (int n = 0; n < 100000; ++n) {
    std::string codes(len(rng), '\0');
    // Bias towards line-break codes so that every CR/LF arrangement turns up.
    for (auto& c : codes) c = static_cast<char>(pick(rng) == 0 ? "\r\n"[byte(rng) & 1] : byte(rng));
    ASSERT_EQ(CodesForAreaText(AreaTextForCodes(codes)), codes) << Hex(codes);
  }
}

TEST(TextMapping, OtherCharactersReadAsOneForeignCode) {
  EXPECT_EQ(CodesForAreaText(U"あ"), "\x7F");
  EXPECT_EQ(CodesForAreaText(U"a\U0001F600"), "\x7F\x7F");
  EXPECT_EQ(CodesForAreaText(U"\u0E5A"), "\x7F");  // ANGKHANKHU has no keymapped code
  EXPECT_EQ(CodesForAreaText(U"\"?\uFF01"), "\x7F\x7F\x7F");  // the font draws them as other characters
  EXPECT_EQ(CodesForAreaText(U"\u2029"), "\r\n");
  // The control pictures of LF and CR are no codes' characters: the line ends have theirs.
  EXPECT_EQ(CodesForAreaText(U"\u240A\u240D"), "\x7F\x7F");
}

// What typing inserts, with a layout whose keys the keymapped font stands for (US,
// Japanese) and with any other (Thai): the codes are those of the keymapped keyboard.
TEST(TextMapping, TypedCharacters) {
  struct Row {
    const char* name;
    std::u32string typed;
    bool keymappedLayout;
    std::string codes;
  };
  const Row rows[] = {
      {"US keys are keymapped keys", U"dW\"., (?)", true, "dW\"., (?)"},
      {"Thai letters and marks from a Thai layout", U"ดกู", false, "fd&"},
      // The seven ASCII marks, the space and '!' that keymapped codes draw.
      {"Thai-layout punctuation", U"\".(),/? !", false, "W*ZX{2M !"},
      {"fault: Thai sentence", U"พ.ศ. (ค.ศ.) ๑/๒ \"ถูก\" ไหม?", false, "r*L* Z8*L*X \"2# W5&dW ws,M"},
      {"ASCII without a keymapped code", U"-1a", false, "\x7F\x7F\x7F"},
      {"a Thai letter on a US layout", U"ก", true, "d"},
      {"other scripts", U"あЖ", true, "\x7F\x7F"},
      {"other scripts, Thai layout", U"あЖ", false, "\x7F\x7F"},
      {"typed line separators", U"\u2028\u2029", false, "\x7F\x7F"},
  };
  for (const Row& row : rows) {
    std::u32string area;
    for (const char32_t ch : row.typed) area.push_back(platform::AreaCharForTypedChar(ch, row.keymappedLayout));
    EXPECT_EQ(CodesForAreaText(area), row.codes) << row.name << ": " << Hex(CodesForAreaText(area));
  }
  // A character without a keymapped code stays visible as itself or its fullwidth form,
  // never as an ASCII code point, which the keymapped font draws as Thai.
  EXPECT_EQ(platform::AreaCharForTypedChar(U'-', false), U'\uFF0D');
  EXPECT_EQ(platform::AreaCharForTypedChar(U'あ', false), U'あ');
  EXPECT_EQ(platform::AreaCharForTypedChar(U'\t', false), U'\t');
}

}  // namespace
