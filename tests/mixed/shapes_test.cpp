// SPDX-License-Identifier: MIT
// The shapes that decide a run by themselves: the length of the format code that starts
// at a place, and the abbreviations, Thai (as their keys) and English.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "mixed/abbreviations.h"
#include "mixed/format_codes.h"

namespace {

struct CodeCase {
  std::string_view text;
  std::size_t at, length;  // 0: no format code starts there
};

TEST(FormatCodes, LengthOfTheCodeThatStartsThere) {
  const CodeCase cases[] = {
      // printf, with a numbered argument, wide strings, and %% for a percent sign.
      {"%1$S", 0, 4}, {"%2$d.", 0, 4}, {"%S", 0, 2}, {"%C", 0, 2}, {"%%", 0, 2}, {"%5.2f", 0, 5},
      // %NAME% before a printf conversion that starts it; strftime with its modifiers.
      {"%file%", 0, 6}, {"%f", 0, 2}, {"%Ey", 0, 3}, {"%EC", 0, 3}, {"%-d", 0, 3}, {"%H:%M", 0, 2}, {"%H:%M", 3, 2},
      // After the key of a Thai digit, only a code that goes on with a letter.
      {"#Q#%2", 3, 0}, {")%1", 1, 0}, {")%s", 1, 2}, {"#%-hv", 1, 0}, {"#%^y", 1, 0}, {"\"%1$S\"", 1, 4}, {"(%1)", 1, 2},
      // Tags and placeholders written with entities; an entity alone.
      {"&lt;b&gt;", 0, 9}, {"&lt;/b&gt;", 0, 10}, {"&lt;nick1&gt;:", 0, 13}, {"&lt;b", 0, 4}, {"&lt;", 0, 4},
      // Date and time patterns: fields of three to five of one letter, glued or not;
      // times; dates of three fields.
      {"EEEE", 0, 4}, {"EEEEE", 0, 5}, {"EEEEmuj", 0, 4}, {"MMM", 0, 3}, {"yyyy", 0, 4}, {"MM", 0, 0}, {"EEEEEE", 0, 0},
      {"H:mm", 0, 4}, {"HH:mm:ss", 0, 8}, {"h:mm a", 0, 4}, {"H:m", 0, 0}, {"dd/MM/yyyy", 0, 10},
      {"d/M/y", 0, 5}, {"y-MM-dd", 0, 7}, {"d/M", 0, 0}, {"dd.MM", 0, 0}, {"d/d/d", 0, 0},
      // Numbered placeholders: two digits, but one before a word glued to them ($1จาก
      // is typed $10kd); an amount's one letter keeps both.
      {"$1", 0, 2}, {"$12", 0, 3}, {"$12 ", 0, 3}, {"$10kd", 0, 2}, {"$186I", 0, 2}, {"$10k", 0, 3}, {"$0", 0, 0},
      // The cases of a message's choice.
      {"=1{", 0, 3}, {"}other{#", 0, 8}, {"}=0{", 0, 4}};
  for (const CodeCase& c : cases)
    EXPECT_EQ(mixed::FormatCodeAt(c.text, c.at), c.length) << '"' << c.text << "\" at " << c.at;
}

TEST(FormatCodes, FieldsOfADatePattern) {
  for (const char* field : {"d", "y", "G", "v", "dd", "MM", "a"}) EXPECT_TRUE(mixed::IsDateField(field)) << field;
  for (const char* other : {"x", "dy", "ddd", "q"}) EXPECT_FALSE(mixed::IsDateField(other)) << other;
}

TEST(FormatCodes, CountOfAChoice) {
  for (const char* count : {"#", "(#)", "(#", "#)", "(#)}}"}) EXPECT_TRUE(mixed::IsChoiceCount(count)) << count;
  for (const char* other : {"##", "(#1)", "#Q", ""}) EXPECT_FALSE(mixed::IsChoiceCount(other)) << other;
}

TEST(FormatCodes, KeyCombinations) {
  for (const char* keys : {"Ctrl+C", "Alt+F4", "Ctrl+Shift+Tab", "(Cmd+Q)", "Ctrl++", "Ctrl+F12,"})
    EXPECT_TRUE(mixed::IsKeyCombination(keys)) << keys;
  for (const char* other : {"Ctrl", "Ctrl+", "+C", "Ctrl+Click", "Alt+F444", "C+C", "Shift+8[bd"})
    EXPECT_FALSE(mixed::IsKeyCombination(other)) << other;
}

TEST(Abbreviations, ThaiAsTheirKeysAndEnglishWithTheirFullStops) {
  // พ. อา. ส. (days), ม.ค., ค.ศ. with ASCII full stops, กม./ชม. joined by the font's
  // solidus, a unit after it (/กม., /ม.), ล. at the key of a sign with an ASCII full
  // stop; a letter or a digit alone with one is an initial or a list's number.
  for (const char* thai : {"r*", "vk*", "l*", ",*8*", "8.L.", "d,*2^,*", "zL*fi*", "2d,*", "2,*", ",[*", "[."})
    EXPECT_TRUE(mixed::IsThaiAbbreviation(thai)) << thai;
  for (const char* other : {"r.", "L.", "9.", "0.", "2d,.", "22d,*", "d,*2", "sohk*", "r*2", "2*"})
    EXPECT_FALSE(mixed::IsThaiAbbreviation(other)) << other;
  for (const char* english : {"e.g.", "i.e.,", "(etc.)", "a.m.", "Mr.", "No."})
    EXPECT_TRUE(mixed::IsEnglishAbbreviation(english)) << english;
  for (const char* other : {"eg.", "i.e", "r*", "Mr", ".", "etc.."})
    EXPECT_FALSE(mixed::IsEnglishAbbreviation(other)) << other;
  // Letters that are an abbreviation of one letter (ศ. ส. พ. น. อ.), and others.
  for (const char key : {'L', 'l', 'r', 'o', 'v'}) EXPECT_TRUE(mixed::IsOneLetterAbbreviation(key)) << key;
  for (const char key : {'x', 'A', 'I', '9', ',', '*'}) EXPECT_FALSE(mixed::IsOneLetterAbbreviation(key)) << key;
}

}  // namespace
