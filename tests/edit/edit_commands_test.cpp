// SPDX-License-Identifier: MIT
// Undo, Cut, Copy, Paste, Select All and About against the fake desktop.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "edit/edit_commands.h"
#include "support/fake_desktop.h"
#include "support/expected_texts.h"
#include "support/hex.h"

namespace {

using test_support::Hex;
namespace expected = test_support::expected;
namespace fake = test_support::fake;

// Splits at each "\n" and drops it. A "\r" before it stays at the end of the line, a final "\n"
// adds no empty line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SelectAll, SelectsTheWholeContentWithoutAMessage) {
  fake::Desktop d;
  // The last text is six bytes, since the line break counts as two codes, so the length expected
  // for it is 6.
  for (const std::string text : {"", "d", "dj\r\nk\x80"}) {
    d.textArea.text = text;
    // Cleared on each round, so that the selection left by the text before cannot satisfy the
    // checks.
    d.textArea.selStart = 0;
    d.textArea.selLength = 0;
    tis::SelectAll(d.editor);
    EXPECT_EQ(d.textArea.selStart, 0u) << Hex(text);
    EXPECT_EQ(d.textArea.selLength, text.size()) << Hex(text);
  }
  EXPECT_TRUE(d.log.entries.empty());
  EXPECT_FALSE(d.state().Modified);
}

TEST(SelectAll, AFailureShowsTheTooLargeMessageAndChangesNothing) {
  fake::Desktop d;
  d.textArea.text = "djk";
  d.textArea.selStart = 1;
  d.textArea.failSetSelection = true;
  tis::SelectAll(d.editor);
  // The whole log is compared: a second message, or one of another kind, fails too.
  EXPECT_EQ(d.log.entries, std::vector<std::string>{"warning: " + expected::kTextTooLarge});
  EXPECT_EQ(d.textArea.selStart, 1u);
  EXPECT_EQ(d.textArea.selLength, 0u);
  EXPECT_EQ(d.textArea.text, "djk");
}

TEST(About, ShowsTheEightLinesInAPlainNotice) {
  fake::Desktop d;
  tis::ShowAbout(d.editor);
  ASSERT_EQ(d.log.entries.size(), 1u);
  const std::string prefix = "notice: " + expected::kAboutTitle + "|";
  // `rfind` with position 0 can match only at the start, so this tests for a prefix.
  ASSERT_EQ(d.log.entries[0].rfind(prefix, 0), 0u) << d.log.entries[0];
  const auto lines = Lines(d.log.entries[0].substr(prefix.size()));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected::kAboutFirstLines);
  // Credits: the indentation, then words of the program's own.
  for (int i = 0; i < 3; ++i) {
    const std::string& line = lines[5 + i];
    // The index of the first character that is not a space is the width of the indentation. A
    // blank line gives `npos` and fails.
    EXPECT_EQ(line.find_first_not_of(' '), expected::kAboutCreditIndents[i]) << "line " << 6 + i << ": '" << line << "'";
  }
  EXPECT_FALSE(d.state().Modified);
}

// Which commands change the content, and so set Modified through the change notification.
struct ModifiedCase {
  const char* name;
  std::function<void(tis::Editor&)> command;
  bool modifies;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const ModifiedCase& c, std::ostream* os) { *os << c.name; }
};

class SetsModified : public testing::TestWithParam<ModifiedCase> {};

// One selected code and a filled clipboard give both Cut and Paste something to work on. The text
// is assigned straight to the field, which leaves Modified false until the command runs.
TEST_P(SetsModified, OnlyWhenTheContentChanges) {
  fake::Desktop d;
  d.textArea.text = "djk";
  d.textArea.selStart = 1;
  d.textArea.selLength = 1;
  d.clipboard.text = "l;";
  GetParam().command(d.editor);
  EXPECT_EQ(d.state().Modified, GetParam().modifies) << Hex(d.textArea.text);
  EXPECT_TRUE(d.log.With("warning").empty());
}

// The generator's names become part of the test names, so each must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    EditCommands, SetsModified,
    testing::Values(ModifiedCase{"Cut", tis::EditCut, true}, ModifiedCase{"Paste", tis::EditPaste, true},
                    ModifiedCase{"Copy", tis::EditCopy, false},
                    ModifiedCase{"SelectAll", tis::SelectAll, false},
                    ModifiedCase{"About", tis::ShowAbout, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditCommands, CopyThenPasteMoveTheKeymappedCodesUnchanged) {
  fake::Desktop d;
  const std::string codes = "dj\r\n\x80\xFF~ ";
  d.textArea.text = codes;
  tis::SelectAll(d.editor);
  tis::EditCopy(d.editor);
  EXPECT_EQ(d.clipboard.text, codes);
  // Drops the selection SelectAll made and puts the caret at the end, so that Paste appends: 8
  // codes become 16. With the selection kept, Paste would have replaced the text by itself.
  d.textArea.selStart = codes.size();
  d.textArea.selLength = 0;
  tis::EditPaste(d.editor);
  EXPECT_EQ(d.textArea.text, codes + codes) << Hex(d.textArea.text);
  EXPECT_TRUE(d.log.entries.empty());  // no conversion, so no warning
}

TEST(EditCommands, UndoTakesBackACut) {
  fake::Desktop d;
  d.textArea.text = "djk";
  d.textArea.selStart = 0;
  d.textArea.selLength = 2;
  tis::EditCut(d.editor);
  EXPECT_EQ(d.textArea.text, "k");
  EXPECT_EQ(d.clipboard.text, "dj");
  // Only the text is checked after Undo, not the selection or the clipboard.
  tis::EditUndo(d.editor);
  EXPECT_EQ(d.textArea.text, "djk");
}

}  // namespace
