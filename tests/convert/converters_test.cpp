// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "support/recording_observer.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"

namespace {

using test_support::Code;
using test_support::Hex;
using test_support::RecordingObserver;
namespace expected = test_support::expected;

enum class Converter { ToTIS, FromTIS };

// Gives both converters one signature so the same test body can run either. The flag is passed on
// by reference, and the tests check what the call leaves in it.
std::string Convert(Converter converter, std::string_view text, RecordingObserver& observer, bool& unconvertible) {
  return converter == Converter::ToTIS ? tis::ToTIS(text, observer, unconvertible)
                                        : tis::FromTIS(text, observer, unconvertible);
}

// The expectations below follow the conversion rules written out here, reading only
// the tables' rows as the tests write them out, never the program's tables or maps.

// ToTIS of one code: control codes pass, 32..126 through the entries, the rest has none.
struct Expected {
  int code;
  bool unconvertible;
};
// For example, 'd' gives 0xA1 through the table, while 0x7F and everything above it give a space
// and count as unconvertible.
Expected ExpectedToTIS(int c) {
  if (c < 32) return {c, false};
  if (c <= 126) return {expected::KeyToTIS(c), false};
  return {0x20, true};
}

// FromTIS of one code: up to the space pass, else the keymapped code whose entry it is.
Expected ExpectedFromTIS(int c) {
  if (c <= 32) return {c, false};
  // For example, 0x22 gives 'W'. A Latin letter such as 'x' has no counterpart and gives a space.
  return {expected::TISToKey(c), expected::HasNoCounterpart(c)};
}

struct Case {
  const char* name;
  Converter converter;
  std::string input;
  std::string expected;
  // 0 or 1, since a call warns at most once however many codes fail. The test also derives the
  // expected flag from it.
  int warnings;
};

// FromTIS gives an empty text unless some code above 160 is present, even after a warning. For
// example, A1 a b A2 9 Z becomes d, two spaces, a hyphen and two spaces, with one warning for four
// bad codes. Some literals are split because a hex escape would otherwise swallow a following
// letter or digit that is itself a hex digit.
const Case kCases[] = {
    {"ToTIS_Empty", Converter::ToTIS, "", "", 0},
    {"FromTIS_Empty", Converter::FromTIS, "", "", 0},
    {"ToTIS_LineBreakUnchanged", Converter::ToTIS, "\r\n", "\r\n", 0},
    {"FromTIS_LineBreakGivesEmpty", Converter::FromTIS, "\r\n", "", 0},
    {"FromTIS_SpacesAndControlsGiveEmpty", Converter::FromTIS, " \t \r\n \x01 ", "", 0},
    {"ToTIS_KoKaiSpaceDigitSeven", Converter::ToTIS, "d ~", "\xA1 \xF7", 0},
    {"ToTIS_ControlsPassInThai", Converter::ToTIS, "d\r\n\td", "\xA1\r\n\t\xA1", 0},
    {"ToTIS_DELIsUnconvertible", Converter::ToTIS, "\x7F", " ", 1},
    {"ToTIS_FiveHighCodesWarnOnce", Converter::ToTIS, "d\x80\x7F" "d\xFF\xA0\xC8", "\xA1  \xA1   ", 1},
    {"FromTIS_KoKai", Converter::FromTIS, "\xA1", "d", 0},
    {"FromTIS_ControlsAndSpacePassInThai", Converter::FromTIS, "\xA1\r\n\t \xA1", "d\r\n\t d", 0},
    {"FromTIS_ASCIIWithCounterparts", Converter::FromTIS, "\xA1\x22\x28\x29\x2C\x2E\x2F\x3F\x21",
     "dWZX{*2M!", 0},
    {"FromTIS_LatinLettersAndDigitsBecomeSpaces", Converter::FromTIS, "\xA1" "ab\xA2" "9Z", "d  -  ", 1},
    {"FromTIS_LettersOnlyWarnThenGiveEmpty", Converter::FromTIS, "Hello", "", 1},
    {"FromTIS_A0AloneIsNotThai", Converter::FromTIS, "\xA0", "", 1},
    {"FromTIS_FAAloneIsThaiWithoutCounterpart", Converter::FromTIS, "\xFA", " ", 1},
    {"FromTIS_FFAloneIsThaiWithoutCounterpart", Converter::FromTIS, "\xFF", " ", 1},
    {"FromTIS_UnassignedThaiCodes", Converter::FromTIS, "\xDB\xDC\xDD\xDE\xA1", "    d", 1},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConverterCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConverterCases, GiveTheExpectedCodesAndWarnings) {
  const Case& c = GetParam();
  bool unconvertible = c.warnings == 0;  // the opposite of what the call must leave
  // The observer gets the flag's address so that it can look at it while the warning is open. That
  // tells something only when the flag starts out false, which it does in the cases that warn.
  RecordingObserver observer(&unconvertible);
  const std::string out = Convert(c.converter, c.input, observer, unconvertible);
  // Compared as hex so that control codes and codes above 126 can be read in a failure message.
  EXPECT_EQ(Hex(out), Hex(c.expected)) << "input " << Hex(c.input);
  EXPECT_EQ(observer.warnings, c.warnings) << "input " << Hex(c.input);
  EXPECT_EQ(unconvertible, c.warnings > 0) << "input " << Hex(c.input);
  // The order is part of the contract: the warning has to close before the flag is set.
  EXPECT_FALSE(observer.flagSetBeforeWarningClosed);
  if (c.input.empty()) {
    EXPECT_TRUE(observer.captions.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Converters, ConverterCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToTIS, EveryCodeAlone) {
  for (int c = 0; c < 256; ++c) {
    bool unconvertible = false;
    RecordingObserver observer;
    // Built with a length of 1, so code 0 is tested too; a plain string literal would end at it.
    const std::string out = tis::ToTIS(std::string(1, static_cast<char>(c)), observer, unconvertible);
    const Expected e = ExpectedToTIS(c);
    EXPECT_EQ(Hex(out), Hex(std::string(1, static_cast<char>(e.code)))) << Code(c);
    EXPECT_EQ(observer.warnings, e.unconvertible ? 1 : 0) << Code(c);
    EXPECT_EQ(unconvertible, e.unconvertible) << Code(c);
  }
}

TEST(FromTIS, EveryCodeAloneAndAfterThai) {
  for (int c = 0; c < 256; ++c) {
    const Expected e = ExpectedFromTIS(c);
    const std::string code(1, static_cast<char>(c));
    {
      // Alone, a code gives the empty text unless it counts as Thai.
      bool unconvertible = false;
      RecordingObserver observer;
      const std::string out = tis::FromTIS(code, observer, unconvertible);
      // 161 is the first code that counts as Thai, so 160 alone still gives the empty text.
      EXPECT_EQ(Hex(out), c > 160 ? Hex(std::string(1, static_cast<char>(e.code))) : Hex("")) << Code(c);
      // The warning is independent of the result: 'x' alone gives an empty text and still warns.
      EXPECT_EQ(observer.warnings, e.unconvertible ? 1 : 0) << Code(c);
      EXPECT_EQ(unconvertible, e.unconvertible) << Code(c);
    }
    {
      bool unconvertible = false;
      RecordingObserver observer;
      // The leading Thai code keeps the result from being emptied, so the mapping of control
      // codes, spaces and letters becomes visible as well.
      const std::string out = tis::FromTIS("\xA1" + code, observer, unconvertible);
      EXPECT_EQ(Hex(out), Hex("d" + std::string(1, static_cast<char>(e.code)))) << Code(c);
      EXPECT_EQ(observer.warnings, e.unconvertible ? 1 : 0) << Code(c);
    }
  }
}

TEST(Converters, AllCodesInOneTextWarnOnce) {
  std::string all;
  std::string toTIS;
  std::string fromTIS;
  for (int c = 0; c < 256; ++c) {
    // The text contains codes above 160, so FromTIS does not fall back to the empty text and its
    // whole output can be compared.
    all += static_cast<char>(c);
    toTIS += static_cast<char>(ExpectedToTIS(c).code);
    fromTIS += static_cast<char>(ExpectedFromTIS(c).code);
  }
  for (Converter converter : {Converter::ToTIS, Converter::FromTIS}) {
    bool unconvertible = false;
    RecordingObserver observer(&unconvertible);
    const std::string out = Convert(converter, all, observer, unconvertible);
    EXPECT_EQ(Hex(out), Hex(converter == Converter::ToTIS ? toTIS : fromTIS));
    EXPECT_EQ(observer.warnings, 1);
    EXPECT_TRUE(unconvertible);
    EXPECT_FALSE(observer.flagSetBeforeWarningClosed);
  }
}

TEST(Converters, EachCallWarnsOnceAndClearsTheFlag) {
  bool unconvertible = false;
  RecordingObserver observer;
  tis::ToTIS("\x80", observer, unconvertible);
  EXPECT_TRUE(unconvertible);
  // The flag is still set from the call before, yet this call warns again: whether to warn is
  // decided within each call, not from the flag passed in.
  tis::FromTIS("\xA1" "a", observer, unconvertible);
  EXPECT_TRUE(unconvertible);
  tis::ToTIS("\x81\x82", observer, unconvertible);
  // Two bad codes in the last call add one warning, which makes three for three calls.
  EXPECT_EQ(observer.warnings, 3);
  tis::FromTIS("\xA1", observer, unconvertible);
  EXPECT_FALSE(unconvertible) << "a clean conversion clears the flag";
  // Set by hand so that ToTIS is shown to clear the flag as well, as FromTIS did above.
  unconvertible = true;
  tis::ToTIS("d", observer, unconvertible);
  EXPECT_FALSE(unconvertible);
  EXPECT_EQ(observer.warnings, 3);
}

// Where the warning comes among the captions: at the first unconvertible code, after
// the caption shown before it and before the next one.
struct WarningPlace {
  const char* name;
  std::vector<int> badPositions;  // 1-based, in a text of 250 codes
  // This is also the index of the warning in the observer's list of events, which holds captions
  // and warnings in the order they came.
  std::size_t eventsBeforeWarning;  // captions before the codes 1, 101, 201, 250
};
// For example, with bad codes at 101 and 230 the captions before codes 1 and 101 come first, so
// the warning has index 2. The later bad code adds no event.
const WarningPlace kWarningPlaces[] = {
    {"FirstCode", {1}, 1},
    {"LastCodeOfFirstSpan", {100}, 1},
    {"FirstCodeOfSecondSpan", {101, 230}, 2},
    {"MiddleOfThirdSpan", {150, 160, 249}, 2},
    {"LastBeforeFinalCaption", {249}, 3},
    {"LastCode", {250}, 4},
};

void PrintTo(const WarningPlace& p, std::ostream* os) { *os << p.name; }

class WarningPlaces : public ::testing::TestWithParam<WarningPlace> {};

TEST_P(WarningPlaces, WarningComesBetweenTheRightCaptions) {
  for (Converter converter : {Converter::ToTIS, Converter::FromTIS}) {
    std::string text(250, converter == Converter::ToTIS ? 'd' : '\xA1');
    // Positions count from 1, hence the minus 1. 0x90 is above 126 and 'x' is a Latin letter, so
    // each is unconvertible for its own converter.
    for (int p : GetParam().badPositions) text[p - 1] = converter == Converter::ToTIS ? '\x90' : 'x';
    bool unconvertible = false;
    RecordingObserver observer;
    Convert(converter, text, observer, unconvertible);
    // Four captions and one warning. The assertion also protects the indexing below, where the
    // largest index is 4.
    ASSERT_EQ(observer.events.size(), 5u);
    EXPECT_EQ(observer.events[GetParam().eventsBeforeWarning], RecordingObserver::kWarning);
    EXPECT_EQ(observer.warnings, 1);
  }
}
INSTANTIATE_TEST_SUITE_P(Converters, WarningPlaces, ::testing::ValuesIn(kWarningPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// The progress rule written out code by code.
std::vector<std::string> ExpectedCaptions(std::string_view label, std::size_t n) {
  // The distance between captions is a hundredth of the text but at least 100 codes: 250 gives
  // 100, 20000 gives 200 and 32767 gives 327.
  const std::size_t step = std::max<std::size_t>(n / 100, 100);
  std::vector<std::string> captions;
  for (std::size_t i = 1; i <= n; ++i)
    if (i % step == 1 || i == n)
      captions.push_back(std::string(label) + " " + std::to_string(100 * i / n) + "%");
  // A last code that also starts a span gets one caption, not two, because both conditions share
  // one test. A length of 0 gives none.
  return captions;
}

enum class Operation { ToTIS, FromTIS, FoldClipboard };

std::vector<std::string> CaptionsOf(Operation operation, std::size_t n) {
  RecordingObserver observer;
  bool unconvertible = false;
  switch (operation) {
    // The texts for the two converters consist of a code that converts, so no warning mixes with
    // the progress.
    case Operation::ToTIS: tis::ToTIS(std::string(n, 'd'), observer, unconvertible); break;
    case Operation::FromTIS: tis::FromTIS(std::string(n, '\xA1'), observer, unconvertible); break;
    case Operation::FoldClipboard: tis::FoldClipboard(std::string(n, '\x86'), observer); break;
  }
  return observer.captions;
}

std::string_view LabelOf(Operation operation) {
  return operation == Operation::FoldClipboard ? expected::kCheckingClipboardLabel
                                                : expected::kConvertingLabel;
}

struct CaptionCase {
  std::size_t n;
  // These and the count do not depend on ExpectedCaptions, so a mistake in that function cannot go
  // unnoticed.
  std::vector<std::size_t> someExpectedPositions;  // written out by hand
  std::size_t count;
};
// For 32767 the step is 327, so spans start at 1, 328 and so on up to 32701, which makes 101
// captions; the last code adds one more. For 20000 the step is 200, giving 100 starts plus the
// last code.
const CaptionCase kCaptionCases[] = {
    {1, {1}, 1},
    {250, {1, 101, 201, 250}, 4},
    {20000, {1, 201, 401, 19801, 20000}, 101},
    {32767, {1, 328, 655, 32701, 32767}, 102},
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << "n = " << c.n; }
void PrintTo(Operation operation, std::ostream* os) {
  *os << (operation == Operation::ToTIS ? "ToTIS" : operation == Operation::FromTIS ? "FromTIS" : "FoldClipboard");
}

class CaptionPositions : public ::testing::TestWithParam<std::tuple<Operation, CaptionCase>> {};

TEST_P(CaptionPositions, FollowTheProgressRule) {
  const auto& [operation, c] = GetParam();
  const std::vector<std::string> captions = CaptionsOf(operation, c.n);
  EXPECT_EQ(captions, ExpectedCaptions(LabelOf(operation), c.n));
  EXPECT_EQ(captions.size(), c.count);
  for (std::size_t i : c.someExpectedPositions) {
    // Turns a position into its caption with whole-number division. For n = 250 and i = 101 that
    // is 10100/250 = 40.
    const std::string caption = std::string(LabelOf(operation)) + " " + std::to_string(100 * i / c.n) + "%";
    EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
  }
  EXPECT_EQ(captions.back(), std::string(LabelOf(operation)) + " 100%");
}
INSTANTIATE_TEST_SUITE_P(Progress, CaptionPositions,
                         ::testing::Combine(::testing::Values(Operation::ToTIS, Operation::FromTIS,
                                                              Operation::FoldClipboard),
                                            ::testing::ValuesIn(kCaptionCases)),
                         [](const auto& info) {
                           // Builds names such as ToTIS_250, which stay unique because each length
                           // occurs once per operation.
                           std::ostringstream name;
                           PrintTo(std::get<0>(info.param), &name);
                           name << "_" << std::get<1>(info.param).n;
                           return name.str();
                         });

TEST(Progress, CaptionTextsAreLabelSpacePercentage) {
  // The labels are spelled out here instead of taken from the expected texts, which fixes the
  // spacing before the percentage too.
  EXPECT_EQ(CaptionsOf(Operation::ToTIS, 250),
            (std::vector<std::string>{"コード変換中 ... 0%", "コード変換中 ... 40%", "コード変換中 ... 80%",
                                      "コード変換中 ... 100%"}));
  EXPECT_EQ(CaptionsOf(Operation::FoldClipboard, 1),
            (std::vector<std::string>{"クリップボードの内容をチェック中... 100%"}));
  // Three codes are fewer than one step, so only the first and the last report: 100*1/3 = 33, then
  // 100.
  EXPECT_EQ(CaptionsOf(Operation::FromTIS, 3),
            (std::vector<std::string>{"コード変換中 ... 33%", "コード変換中 ... 100%"}));
}

// Lengths around the changes of step, and a sweep over the whole range.
TEST(Progress, NeverMoreThan102CaptionsAndTheLastIs100) {
  // The step first grows at 10100, from 100 to 101. Just below, at 10099, there are 101 span
  // starts plus the last code, the maximum of 102. At 10101 the last code itself starts a span, so
  // there are 101.
  std::vector<std::size_t> lengths = {2, 99, 100, 101, 199, 200, 201, 9999, 10000, 10099, 10100, 10101,
                                      10199, 10200, 10201, 32700, 32766, 32767};
  // A stride of 97 shares no factor with 100, so the sweep meets many different remainders of the
  // length.
  for (std::size_t n = 3; n <= 32767; n += 97) lengths.push_back(n);
  for (std::size_t n : lengths) {
    const std::vector<std::string> captions = CaptionsOf(Operation::FoldClipboard, n);
    EXPECT_EQ(captions, ExpectedCaptions(expected::kCheckingClipboardLabel, n)) << "n = " << n;
    EXPECT_LE(captions.size(), 102u) << "n = " << n;
  }
}

TEST(TextLength, LongestTextConvertsAndOneMoreFailsBeforeReporting) {
  for (Operation operation : {Operation::ToTIS, Operation::FromTIS, Operation::FoldClipboard}) {
    // Texts full of unconvertible codes, so a call that ran would warn and set the flag.
    const char code = operation == Operation::ToTIS ? '\x80' : operation == Operation::FromTIS ? '\xFA' : '\x86';
    // Both starting values are tried, because a call that throws must leave the flag as it found
    // it, whether set or clear.
    for (bool before : {false, true}) {
      // The last length would wrap to 0 in 16 bits, so it would slip past a check made on a
      // shortened length.
      for (std::size_t n : {expected::kLongestText, expected::kLongestText + 1, std::size_t{65536}}) {
        const std::string text(n, code);
        bool unconvertible = before;
        RecordingObserver observer;
        auto run = [&] {
          switch (operation) {
            case Operation::ToTIS: return tis::ToTIS(text, observer, unconvertible);
            case Operation::FromTIS: return tis::FromTIS(text, observer, unconvertible);
            case Operation::FoldClipboard: return tis::FoldClipboard(text, observer);
          }
          // Not reached for the three operations; it gives the lambda a return value on the path
          // after the switch.
          return std::string();
        };
        if (n <= expected::kLongestText) {
          // Each bad code becomes one code, so the length stays the same. FromTIS keeps its result
          // here because 0xFA counts as Thai although it has no counterpart.
          EXPECT_EQ(run().size(), n);
          EXPECT_EQ(observer.captions.size(), 102u);
          continue;
        }
        EXPECT_THROW(run(), tis::TextTooLong) << "n = " << n;
        // No caption and no warning may come before the exception, so the length has to be checked
        // before any work starts.
        EXPECT_TRUE(observer.events.empty()) << "n = " << n;
        EXPECT_EQ(unconvertible, before) << "n = " << n;
      }
    }
  }
}

// Keymapped codes whose TIS-620 counterpart is Thai.
std::vector<char> ThaiKeys() {
  std::vector<char> keys;
  for (int k = 32; k <= 126; ++k)
    if (expected::KeyToTIS(k) >= 0xA1) keys.push_back(static_cast<char>(k));
  return keys;
}

TEST(RoundTrip, KeymappedTextWithThaiComesBack) {
  const std::vector<char> thai = ThaiKeys();
  // Besides checking the table, this makes sure the list is not empty before front(), back() and
  // the remainder by its size are used.
  ASSERT_EQ(thai.size(), 86u);
  // The fixed seed makes a failure repeatable. The values are reduced with a plain remainder
  // because the library's distributions may differ between implementations.
  std::mt19937 random(20240601);
  std::vector<std::string> texts;
  std::string every;  // every code 0..126 once, after a Thai one
  every += thai.front();
  for (int c = 0; c <= 126; ++c) every += static_cast<char>(c);
  texts.push_back(every);
  for (int t = 0; t < 400; ++t) {
    std::string text(1 + random() % 300, ' ');
    // Codes 0 to 126 only, as anything higher would be unconvertible and could not come back.
    for (char& c : text) c = static_cast<char>(random() % 127);
    // Puts in at least one Thai key. Without one, FromTIS would return an empty text and the
    // comparison would fail.
    text[random() % text.size()] = thai[random() % thai.size()];
    texts.push_back(text);
  }
  texts.push_back(std::string(expected::kLongestText, thai.back()));
  for (const std::string& text : texts) {
    // Starts out set, so the first check also shows that ToTIS clears it.
    bool unconvertible = true;
    RecordingObserver observer;
    const std::string tis620 = tis::ToTIS(text, observer, unconvertible);
    EXPECT_FALSE(unconvertible);
    const std::string back = tis::FromTIS(tis620, observer, unconvertible);
    EXPECT_FALSE(unconvertible);
    EXPECT_EQ(observer.warnings, 0);
    // Compared directly, with the hex form built only on failure, since the texts can be very
    // long.
    if (back != text) ADD_FAILURE() << "text " << Hex(text) << "\ncame back as " << Hex(back);
  }
}

}  // namespace
