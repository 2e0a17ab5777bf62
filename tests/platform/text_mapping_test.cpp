#include <gtest/gtest.h>

#include <random>

#include "convert/tables.h"
#include "platform/text_mapping.h"
#include "support/hex.h"

namespace {

using platform::AreaTextForCodes;
using platform::CodesForAreaText;

using test_support::Hex;

TEST(TextMapping, EveryCodeHasItsOwnCharacter) {
  std::u32string seen;
  for (int c = 0; c < 256; ++c) {
    const char32_t ch = platform::AreaCharForCode(static_cast<std::uint8_t>(c));
    EXPECT_EQ(seen.find(ch), std::u32string::npos) << "code " << c;
    seen.push_back(ch);
    EXPECT_EQ(platform::CodeForAreaChar(ch), c) << "code " << c;
  }
}

TEST(TextMapping, KeymappedCodesAreTheCharactersTheyStandFor) {
  EXPECT_EQ(platform::AreaCharForCode('d'), U'ก');
  // The ASCII marks that stand at other keys' codes are held at their fullwidth forms,
  // which the keymapped font draws as the ASCII marks (its own '"' draws ๑).
  EXPECT_EQ(platform::AreaCharForCode('W'), U'\uFF02');
  EXPECT_EQ(AreaTextForCodes("ZX{*2M!"), U"\uFF08\uFF09\uFF0C\uFF0E\uFF0F\uFF1F!");
  EXPECT_EQ(platform::AreaCharForCode('"'), U'๑');
  EXPECT_EQ(platform::AreaCharForCode(' '), U' ');
  EXPECT_EQ(platform::AreaCharForCode('\t'), U'\t');
  EXPECT_EQ(platform::AreaCharForCode(0), U'\u2400');
  EXPECT_EQ(platform::AreaCharForCode(127), U'\u2421');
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
      {"CR CR LF", "\r\r\n", U"\u240D\n"},
      {"LF CR", "\n\r", U"\u240A\u240D"},
      {"lone CR", "\r", U"\u240D"},
      {"lone LF", "\n", U"\u240A"},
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
}

TEST(TextMapping, TypedCharacters) {
  EXPECT_EQ(platform::AreaCharForTypedChar(U'd'), U'ก');
  EXPECT_EQ(platform::AreaCharForTypedChar(U'"'), U'๑');
  EXPECT_EQ(platform::AreaCharForTypedChar(U'W'), U'\uFF02');
  EXPECT_EQ(platform::AreaCharForTypedChar(U'ก'), U'ก');  // from a Thai keyboard layout
  EXPECT_EQ(platform::AreaCharForTypedChar(U'あ'), U'あ');
}

}  // namespace
