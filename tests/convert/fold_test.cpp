// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "convert/converters.h"
#include "support/recording_observer.h"
#include "support/expected_tables.h"

namespace {

using test_support::Code;
using test_support::Hex;
using test_support::RecordingObserver;

// Checks the clipboard fold against a separately written table, first one code at a time and then
// over all 256 codes in one string. Further tests pass folded text on to FromTIS, since the fold
// matters only for what the conversion then makes of it. A RecordingObserver per test or per code
// collects captions and warnings, so counts from one code don't leak into the next.
int ExpectedFold(int c) { return test_support::expected::Fold(c); }

// Code 0 is included: appending char by char keeps the NUL, at which a C string would end.
std::string AllCodes() {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  return all;
}

TEST(FoldClipboard, EveryCodeFoldsAsItsTableSays) {
  std::string expected;
  for (int c = 0; c < 256; ++c) {
    RecordingObserver observer;
    const std::string out = tis::FoldClipboard(std::string(1, static_cast<char>(c)), observer);
    EXPECT_EQ(Hex(out), Hex(std::string(1, static_cast<char>(ExpectedFold(c))))) << Code(c);
    expected += static_cast<char>(ExpectedFold(c));
  }
  RecordingObserver observer;
  // The whole string must give the single results joined, so a code's neighbours don't affect its
  // fold.
  EXPECT_EQ(Hex(tis::FoldClipboard(AllCodes(), observer)), Hex(expected));
  EXPECT_EQ(observer.warnings, 0);
  // Captions come at codes 1, 101, 201 and the last, with the percentage rounded down: 101 * 100 /
  // 256 gives 39.
  EXPECT_EQ(observer.captions,
            (std::vector<std::string>{"クリップボードの内容をチェック中... 0%", "クリップボードの内容をチェック中... 39%",
                                      "クリップボードの内容をチェック中... 78%", "クリップボードの内容をチェック中... 100%"}));
}

TEST(FoldClipboard, EmptyTextGivesEmptyAndNoCaption) {
  RecordingObserver observer;
  EXPECT_EQ(tis::FoldClipboard("", observer), "");
  EXPECT_TRUE(observer.events.empty());
}

TEST(FoldClipboard, FoldingTwiceChangesNothing) {
  RecordingObserver observer;
  const std::string once = tis::FoldClipboard(AllCodes(), observer);
  EXPECT_EQ(Hex(tis::FoldClipboard(once, observer)), Hex(once));
}

// A folded text converts without a warning: every folded code is Thai with a counterpart.
TEST(FoldClipboard, FoldedCodesHaveCounterparts) {
  for (const auto& [code, folded] : test_support::expected::kFolded) {
    RecordingObserver observer;
    // Starts as true, so the check below fails unless the conversion clears it.
    bool unconvertible = true;
    const std::string out = tis::FromTIS(tis::FoldClipboard(std::string(1, static_cast<char>(code)), observer),
                                         observer, unconvertible);
    EXPECT_EQ(observer.warnings, 0) << Code(code);
    EXPECT_FALSE(unconvertible) << Code(code);
    // An empty result would pass the comparison with a space below, so the size is settled first.
    ASSERT_EQ(out.size(), 1u) << Code(code);
    EXPECT_NE(out[0], ' ') << Code(code) << " folded to " << Code(folded);
  }
}

// The high codes that pass unchanged keep having no counterpart: Paste TIS warns.
TEST(FoldClipboard, PassedHighCodesStayUnconvertible) {
  for (int code : {0x85, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xA0, 0xFF}) {
    RecordingObserver observer;
    bool unconvertible = false;
    std::string text = "\xA1";
    text += static_cast<char>(code);
    const std::string out = tis::FromTIS(tis::FoldClipboard(text, observer), observer, unconvertible);
    EXPECT_EQ(Hex(out), Hex("d ")) << Code(code);
    EXPECT_EQ(observer.warnings, 1) << Code(code);
  }
}

}  // namespace
