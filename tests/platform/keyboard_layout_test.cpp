// SPDX-License-Identifier: MIT
// Which layouts type the keymapped font's keys, and by which key a press reaches the menus.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard_layout.h"

namespace {

using platform::IsLatinLayout;
using platform::LayoutKey;
using platform::MenuCharForKey;

// The letter keys' characters without Shift, Q..P, A..L, Z..M on a US keyboard.
constexpr std::u32string_view kUS = U"qwertyuiopasdfghjklzxcvbnm";
constexpr std::u32string_view kFrench = U"azertyuiopqsdfghjklmwxcvbn";
constexpr std::u32string_view kThai = U"ๆไำพะัีรนยฟหกดเ้่าสวผปแอิื";
constexpr std::u32string_view kRussian = U"йцукенгшщзфывапролджячсмить";

TEST(KeyboardLayout, LatinLayoutsAreThoseThatTypeLatinLetters) {
  EXPECT_TRUE(IsLatinLayout(kUS));  // also the Japanese layout's letter keys
  EXPECT_TRUE(IsLatinLayout(kFrench));
  EXPECT_FALSE(IsLatinLayout(kThai));
  EXPECT_FALSE(IsLatinLayout(kRussian));
  // A few Latin letters among a layout's keys do not make it a Latin one.
  EXPECT_FALSE(IsLatinLayout(U"йцукенгшщзфывапролджячсмqw"));
  EXPECT_FALSE(IsLatinLayout(U""));
}

TEST(KeyboardLayout, MenusMatchTheKeyInTheFirstLatinLayoutElseOnAUSKeyboard) {
  struct Row {
    const char* name;
    std::vector<LayoutKey> layouts;
    std::size_t active;
    char32_t onUs;
    char32_t expected;
  };
  const LayoutKey usS{U's', true}, thaiS{U'ห', false}, frA{U'a', true}, ruS{U'ы', false};
  const Row rows[] = {
      {"US", {usS}, 0, U's', U'S'},
      {"Thai alone: the US position", {thaiS}, 0, U's', U'S'},
      {"us,th with Thai active", {usS, thaiS}, 1, U's', U'S'},
      {"th,us with Thai active", {thaiS, usS}, 0, U's', U'S'},
      {"ru,fr: the French key, not the US position", {ruS, frA}, 0, U'q', U'A'},
      {"fr active: its own key", {frA, usS}, 0, U'q', U'A'},
      {"us,fr with French active: the French key", {{U'q', true}, frA}, 1, U'q', U'A'},
      {"the last letter", {{U'z', true}}, 0, U'z', U'Z'},
      {"Thai alone at the last letter's place", {{U'ผ', false}}, 0, U'z', U'Z'},
      {"a digit", {{U'1', true}}, 0, U'1', U'1'},
      {"no character", {{0, false}}, 0, 0, 0},
      {"a non-ASCII Latin key", {{U'é', true}}, 0, U'2', 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MenuCharForKey(row.layouts, row.active, row.onUs), row.expected) << row.name;
}

}  // namespace
