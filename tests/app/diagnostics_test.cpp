// SPDX-License-Identifier: MIT
// What a failure tells the diagnostics (standard error, in the program), beside the one
// fixed message the user sees: why it failed, once, and nothing for a cancelled dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/startup.h"
#include "edit/clipboard_commands.h"
#include "support/fake_desktop.h"
#include "files/file_io.h"
#include "support/files.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"

namespace {

namespace expected = test_support::expected;
using Lines = std::vector<std::string>;
namespace fake = test_support::fake;

struct Case {
  const char* name;
  // Sets the case up in `dir` and runs it; gives the path the case is about.
  std::function<std::string(fake::Desktop&, const std::string& dir)> run;
  std::string message;  // the one warning the user sees
  std::string told;     // what the diagnostics hear, "<path>" standing for the path
};

const Case kCases[] = {
    {"WriteIntoAMissingFolder",
     [](fake::Desktop& d, const std::string& dir) {
       d.textArea.SetText("dk");
       tis::WriteFile(d.editor, dir + "/MISSING/A.TXT");
       return dir + "/MISSING/A.TXT";
     },
     expected::kWriteError, "cannot write <path>: No such file or directory"},
    {"WriteOverAFolder",
     [](fake::Desktop& d, const std::string& dir) {
       d.textArea.SetText("dk");
       tis::WriteFile(d.editor, dir);
       return dir;
     },
     expected::kWriteError, "cannot write <path>: Is a directory"},
    {"WriteATextLongerThanTheLargestFileThatOpens",
     [](fake::Desktop& d, const std::string& dir) {
       d.textArea.SetText(std::string(32761, 'd'));
       tis::WriteFile(d.editor, dir + "/A.TXT");
       return dir + "/A.TXT";
     },
     expected::kWriteError,
     "cannot write <path>: the text has 32761 codes, more than the 32760 bytes of the largest file that opens"},
    {"ReadAMissingFile",
     [](fake::Desktop& d, const std::string& dir) {
       tis::ReadFile(d.editor, dir + "/GONE.TXT");
       return dir + "/GONE.TXT";
     },
     expected::kReadError, "cannot read <path>: No such file or directory"},
    {"ReadAFolder",
     [](fake::Desktop& d, const std::string& dir) {
       tis::ReadFile(d.editor, dir);
       return dir;
     },
     expected::kReadError, "cannot read <path>: Is a directory"},
    {"PasteTISFromAClipboardThatFails",
     [](fake::Desktop& d, const std::string&) {
       d.clipboard.fail = true;
       tis::PasteTIS(d.editor);
       return std::string();
     },
     expected::kClipboardTooLarge, "cannot paste TIS: clipboard"},
    {"CopyAsTISOfATextTooLong",
     [](fake::Desktop& d, const std::string&) {
       d.textArea.SetText(std::string(expected::kLongestText + 1, 'd'));
       tis::CopyAsTIS(d.editor);
       return std::string();
     },
     expected::kTextTooLarge, "cannot copy as TIS: text longer than 32767 codes"},
};

class Told : public testing::TestWithParam<Case> {};

TEST_P(Told, TheReasonOnceBesideTheOneMessage) {
  test_support::TempDir dir;
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  d.log.entries.clear();
  const std::string path = GetParam().run(d, dir.path());
  std::string told = GetParam().told;
  if (const auto at = told.find("<path>"); at != std::string::npos) told.replace(at, 6, path);
  EXPECT_EQ(d.diagnostics.reports, Lines{told});
  EXPECT_EQ(d.log.With("warning: "), Lines{"warning: " + GetParam().message});
}
INSTANTIATE_TEST_SUITE_P(Failures, Told, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed save run from the menu is told once, by the write that failed, and not again by
// the command or its dispatch; a failure no command traps is told by the dispatch.
TEST(Told, OnceWhateverCatchesIt) {
  test_support::TempDir dir;
  fake::Desktop d;
  tis::OnStartUp(d.editor, dir / "MISSING/A.TXT");
  d.textArea.ReplaceAllUndoable("dk");
  tis::RunCommand(d.editor, tis::Command::FileSave);
  EXPECT_EQ(d.diagnostics.reports, Lines{"cannot write " + (dir / "MISSING/A.TXT") + ": No such file or directory"});

  d.diagnostics.reports.clear();
  d.textArea.failSetText = true;
  d.messages.answers = {platform::Answer::No};
  tis::RunCommand(d.editor, tis::Command::FileNew);
  EXPECT_EQ(d.diagnostics.reports, Lines{"text area"});
}

// Cancelling a dialog is the user's choice, not a failure.
TEST(Told, NothingForACancelledDialog) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  d.dialog.choices = {std::nullopt, std::nullopt};
  tis::RunCommand(d.editor, tis::Command::FileOpen);
  tis::RunCommand(d.editor, tis::Command::FileSaveAs);
  EXPECT_EQ(d.log.With("dialog").size(), 2u);
  EXPECT_EQ(d.diagnostics.reports, Lines{});
}

}  // namespace
