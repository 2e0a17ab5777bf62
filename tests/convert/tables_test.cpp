// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "convert/tables.h"
#include "convert/unicode.h"
#include "support/expected_tables.h"

namespace {

namespace expected = test_support::expected;
using tis::kTables;

std::string Hex(int c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

struct Pair {
  const char* name;
  std::uint8_t key;
  std::uint8_t tis;
};

// Entries that show the table is read the right way round, one per kind of entry.
constexpr Pair kPairs[] = {
    {"d is KO KAI", 0x64, 0xA1},
    {"space is itself", 0x20, 0x20},
    {"! is itself", 0x21, 0x21},
    {"W is the ASCII quotation mark", 0x57, 0x22},
    {"the keymapped quotation mark is THAI DIGIT ONE", 0x22, 0xF1},
    {"* is the ASCII full stop", 0x2A, 0x2E},
    {"the keymapped full stop is SARA AI MAIMUAN", 0x2E, 0xE3},
    {"commercial at is BO BAIMAI", 0x40, 0xBA},
    {"backslash is KHOMUT", 0x5C, 0xFB},
    {"~ is THAI DIGIT SEVEN", 0x7E, 0xF7},
    {"Z is the left parenthesis", 0x5A, 0x28},
    {"M is the question mark", 0x4D, 0x3F},
};

class TablePairs : public testing::TestWithParam<Pair> {};

TEST_P(TablePairs, BothDirections) {
  const Pair& p = GetParam();
  EXPECT_EQ(kTables.KeyToTIS(p.key), p.tis) << Hex(p.key);
  EXPECT_EQ(kTables.TISToKey(p.tis), p.key) << Hex(p.tis);
}
INSTANTIATE_TEST_SUITE_P(CharacterTables, TablePairs, testing::ValuesIn(kPairs),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (auto& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(CharacterTables, KeyToTISThenTISToKeyGivesEveryKeyBack) {
  for (int k = 32; k <= 126; ++k)
    EXPECT_EQ(kTables.TISToKey(kTables.KeyToTIS(k)), k) << Hex(k);
}

TEST(CharacterTables, TISToKeyThenKeyToTISGivesEveryMappedCodeBack) {
  int mapped = 0;
  for (int t = 33; t <= 255; ++t) {
    const int k = kTables.TISToKey(t);
    EXPECT_GE(k, 32) << Hex(t);
    EXPECT_LE(k, 126) << Hex(t);
    if (k == 0x20) continue;
    ++mapped;
    EXPECT_EQ(kTables.KeyToTIS(k), t) << Hex(t);
  }
  EXPECT_EQ(mapped, 94);  // eight ASCII codes and 86 Thai codes
}

TEST(CharacterTables, DELHasTheSpaceButTheSpaceIsNotDEL) {
  EXPECT_EQ(kTables.KeyToTIS(127), 0x20);
  EXPECT_EQ(kTables.TISToKey(0x20), 0x20);
}

// Every entry of both tables against the rows written out apart from the program.
TEST(CharacterTables, EveryKeyToTISEntryIsItsRow) {
  for (int k = 0x20; k <= 0x7F; ++k)
    EXPECT_EQ(Hex(kTables.KeyToTIS(k)), Hex(expected::KeyToTIS(k))) << "KeyToTIS of " << Hex(k);
}

TEST(CharacterTables, EveryTISToKeyEntryIsTheInverseOfTheRows) {
  for (int t = 0x20; t <= 0xFF; ++t)
    EXPECT_EQ(Hex(kTables.TISToKey(t)), Hex(expected::TISToKey(t))) << "TISToKey of " << Hex(t);
}

// Every code that must have no counterpart, written out as ranges independently of
// the table, so that a wrong entry anywhere shows.
TEST(CharacterTables, CodesWithoutCounterpart) {
  int none = 0;
  for (int t = 33; t <= 255; ++t) {
    EXPECT_EQ(kTables.TISToKey(t) == 0x20, expected::HasNoCounterpart(t)) << Hex(t);
    none += expected::HasNoCounterpart(t);
  }
  EXPECT_EQ(none, 129);
}

TEST(CharacterTables, ThaiCodesAreTheNamedRanges) {
  // 0xA1..0xDA and 0xDF..0xF9 and 0xFB have keymapped codes; so does ASCII 0x21 etc.
  for (int t = 0xA1; t <= 0xFB; ++t) {
    const bool expected = (t <= 0xDA || t >= 0xDF) && t != 0xFA;
    EXPECT_EQ(kTables.TISToKey(t) != 0x20, expected) << Hex(t);
  }
}

// TIS-620's characters, as the standard assigns them: ASCII below 0x80, the Thai block
// from U+0E01 at 0xA1..0xDA and from U+0E3F at 0xDF..0xFB, nothing at the other codes.
TEST(UnicodeTable, EveryCodeIsTheCharacterTheStandardGivesIt) {
  for (int t = 0; t <= 0xFF; ++t) {
    char32_t want = tis::kNoCharacter;
    if (t < 0x80) want = char32_t(t);
    else if (t >= 0xA1 && t <= 0xDA) want = 0x0E01 + char32_t(t - 0xA1);
    else if (t >= 0xDF && t <= 0xFB) want = 0x0E3F + char32_t(t - 0xDF);
    EXPECT_EQ(std::uint32_t(tis::UnicodeForTIS620(std::uint8_t(t))), std::uint32_t(want)) << Hex(t);
    EXPECT_EQ(tis::IsThaiTIS620(std::uint8_t(t)), t >= 0x80 && want != tis::kNoCharacter) << Hex(t);
  }
  EXPECT_EQ(std::uint32_t(tis::UnicodeForTIS620(0xDF)), 0x0E3Fu) << "THAI CURRENCY SYMBOL BAHT";
}

}  // namespace
