// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/startup.h"
#include "support/fake_desktop.h"
#include "files/new_document.h"
#include "support/expected_texts.h"
#include "support/files.h"

namespace {

using platform::Answer;
namespace fake = test_support::fake;

// The whole log entry that an untitled document's question leaves: the prefix "question: ", then
// the message with the untitled marker in place of the file name. Tests compare it in full, so a
// change of wording or of the line feed shows here.
const std::string kQuestionUntitled =
    "question: ファイル (無題) の内容は変更されています。\n保存しますか?";

struct TitleCase {
  const char* path;
  const char* title;
};

class FileTitle : public testing::TestWithParam<TitleCase> {};
// The title is found from the text alone, with no look at the disk: a name without a slash comes
// back whole, so the untitled marker passes through unchanged, and a path that ends in a slash
// gives an empty title.
TEST_P(FileTitle, IsThePartAfterTheLastSlash) {
  EXPECT_EQ(tis::GetFileTitle(GetParam().path), GetParam().title);
}
INSTANTIATE_TEST_SUITE_P(
    GetFileTitle, FileTitle,
    testing::Values(TitleCase{"(無題)", "(無題)"}, TitleCase{"/home/user/thai/A.TXT", "A.TXT"},
                    TitleCase{"A.TXT", "A.TXT"}, TitleCase{"/home/user/", ""},
                    TitleCase{"/", ""}, TitleCase{"", ""},
                    // A backslash is an ordinary character of a Linux file name.
                    TitleCase{"/tmp/C:\\THAI\\A.TXT", "C:\\THAI\\A.TXT"},
                    TitleCase{"dir/sub/ชื่อ.txt", "ชื่อ.txt"}));

TEST(Document, StartUpWithoutAFileIsAnUntitledUnmodifiedDocument) {
  fake::Desktop d;
  // Set directly in the field, so that the empty text checked below can only come from the
  // start-up itself.
  d.textArea.text = "leftover";
  tis::OnStartUp(d.editor, "");
  EXPECT_EQ(d.window.caption, "TisPad - (無題)");
  EXPECT_EQ(d.state().FileName, "(無題)");
  EXPECT_FALSE(d.state().Modified);
  EXPECT_FALSE(d.state().DataLost);
  EXPECT_EQ(d.textArea.text, "");
  // Exit asks nothing and closes.
  tis::ExitProgram(d.editor);
  EXPECT_TRUE(d.window.closed);
  EXPECT_TRUE(d.log.With("question").empty());
}

TEST(Document, TypingSetsModifiedAndNewThenAsks) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  // Stands for typing: the change sets Modified, which is what makes the next command ask.
  d.textArea.ReplaceAllUndoable("d");
  EXPECT_TRUE(d.state().Modified);
  // Answers are laid out before the command runs, since the question is asked and answered inside
  // the call.
  d.messages.answers = {Answer::Cancel};
  tis::NewDocument(d.editor);
  EXPECT_EQ(d.log.With("question"), std::vector<std::string>{kQuestionUntitled});
  EXPECT_EQ(d.textArea.text, "d");
  EXPECT_TRUE(d.state().Modified);

  d.messages.answers = {Answer::No};
  tis::NewDocument(d.editor);
  EXPECT_EQ(d.textArea.text, "");
  EXPECT_FALSE(d.state().Modified);
  EXPECT_EQ(d.window.caption, "TisPad - (無題)");
}

TEST(Document, NewClearsDataLostAndNamesTheQuestionWithTheFullPath) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  fake::Load(d.editor, "/home/user/thai/A.TXT", true);
  // Without this edit the loaded document would be unmodified and New would ask nothing, leaving
  // no question to look at.
  d.textArea.ReplaceAllUndoable("d");
  d.messages.answers = {Answer::No};
  tis::NewDocument(d.editor);
  EXPECT_EQ(d.log.With("question").at(0),
            "question: ファイル /home/user/thai/A.TXT の内容は変更されています。\n保存しますか?");
  EXPECT_FALSE(d.state().DataLost);
  EXPECT_EQ(d.state().FileName, "(無題)");
}

// A name is shown as it is, whatever it holds: braces too.
TEST(Document, NamesWithBracesShowAsTheyAre) {
  fake::Desktop d;
  // The name holds the very placeholders that the caption and the question are built from. Were
  // the filled-in text scanned again, "{app}" in the name would turn into "TisPad".
  tis::OnStartUp(d.editor, "/tmp/{app} {file}.TXT");
  EXPECT_EQ(d.window.caption, test_support::expected::Caption("{app} {file}.TXT"));
  d.textArea.ReplaceAllUndoable("d");
  d.messages.answers = {Answer::Cancel};
  tis::NewDocument(d.editor);
  EXPECT_EQ(d.log.With("question"),
            std::vector<std::string>{"question: " + test_support::expected::QuerySave("/tmp/{app} {file}.TXT")});
}

TEST(Document, QuerySaveWithoutChangesAsksNothing) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  // The result tells whether to abandon the pending action: false lets it go on, true stops it.
  EXPECT_FALSE(tis::QuerySave(d.editor));
  EXPECT_TRUE(d.log.With("question").empty());
}

// Yes runs Save As with its dialog, even for a titled document, and gives back the
// value of Modified afterwards: a cancelled dialog abandons the pending action.
TEST(Document, QuerySaveYesRunsSaveAsAndReturnsModified) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  d.textArea.ReplaceAllUndoable("d");
  d.messages.answers = {Answer::Yes};
  // An empty choice is a cancelled dialog. Nothing gets saved, so Modified stays true and
  // QuerySave returns true.
  d.dialog.choices = {std::nullopt};
  EXPECT_TRUE(tis::QuerySave(d.editor));
  EXPECT_EQ(d.log.With("dialog"), std::vector<std::string>{"dialog save: TIS ファイルとして保存する|"});
  EXPECT_TRUE(d.state().Modified);
  EXPECT_EQ(d.textArea.text, "d");

  // Only the name changes here. The edit above is still unsaved, so QuerySave asks again, and the
  // dialog now starts from the full path where it had nothing after the "|" before.
  d.editor.Named("/tmp/x/A.TXT");
  d.messages.answers = {Answer::Yes};
  d.dialog.choices = {std::nullopt};
  EXPECT_TRUE(tis::QuerySave(d.editor));
  EXPECT_EQ(d.log.With("dialog").back(), "dialog save: TIS ファイルとして保存する|/tmp/x/A.TXT");

  // A save that completes clears Modified, so the pending action goes on; here the close.
  test_support::TempDir dir;
  d.messages.answers = {Answer::Yes};
  d.dialog.choices = {dir / "B.TXT"};
  tis::ExitProgram(d.editor);
  EXPECT_TRUE(d.window.closed);
  EXPECT_FALSE(d.state().Modified);
  // The file gets TIS-620 codes, not the keymapped ones the area holds: "d" is 0x64, whose entry
  // is 0xA1.
  EXPECT_EQ(test_support::ReadBytes(dir / "B.TXT"), "\xA1");
}

TEST(Document, QuerySaveAnswers) {
  struct Row {
    Answer answer;
    bool abandon;
  };
  // Each answer gets a fresh desktop, so neither the log nor Modified carries over from the row
  // before.
  for (const Row row : {Row{Answer::No, false}, Row{Answer::Cancel, true}}) {
    fake::Desktop d;
    tis::OnStartUp(d.editor, "");
    d.textArea.ReplaceAllUndoable("d");
    d.messages.answers = {row.answer};
    EXPECT_EQ(tis::QuerySave(d.editor), row.abandon);
    EXPECT_TRUE(d.log.With("dialog").empty());
  }
}

TEST(Document, CloseWithChangesAsksAndCancelKeepsTheWindow) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  d.textArea.ReplaceAllUndoable("dk");
  d.messages.answers = {Answer::Cancel};
  tis::ExitProgram(d.editor);
  EXPECT_FALSE(d.window.closed);
  EXPECT_EQ(d.textArea.text, "dk");
  d.messages.answers = {Answer::Yes};
  d.dialog.choices = {std::nullopt};
  // The window's own close request goes through the same question: Yes followed by a cancelled
  // dialog refuses it, just as Cancel stopped ExitProgram above.
  EXPECT_FALSE(d.window.RequestClose());
  d.messages.answers = {Answer::No};
  tis::RunCommand(d.editor, tis::Command::FileExit);
  EXPECT_TRUE(d.window.closed);
}

TEST(Document, UntitledMeansTheFirstCharacterIsAParenthesis) {
  tis::DocumentState s;
  for (const char* name : {"(無題)", "(A).TXT", "("}) {
    // Only the first character counts, so a bare "(A).TXT" is untitled too, while a full path
    // begins with a slash and is not. The empty name has no first character and must give false.
    s.FileName = name;
    EXPECT_TRUE(tis::IsUntitled(s)) << name;
  }
  for (const char* name : {"/tmp/(A).TXT", "A(.TXT", ""}) {
    s.FileName = name;
    EXPECT_FALSE(tis::IsUntitled(s)) << name;
  }
}

TEST(MenuTable, EntriesInOrderWithTheirShortcuts) {
  std::string names;
  for (const auto& e : tis::kMenuTable) names += std::string(e.name) + " ";
  EXPECT_EQ(names,
            "mnFile mnFileNew mnFileOpen mnFileSave mnFileSaveAs mnDummy1 mnFileExit "
            "mnEdit mnEditUndo mnDummy2 mnEditCut mnEditCopy mnEditPaste mnDummy3 "
            "mnEditCopyTIS mnEditPasteTIS mnDummy4 mnEditSelectAll mnHelp mnHelpAbout ");
  for (const auto& e : tis::kMenuTable) {
    const bool separator = std::string(e.caption) == "-";
    // rfind from position 0 is a prefix test: the mnDummy names and the "-" captions must mark the
    // same entries.
    EXPECT_EQ(separator, std::string(e.name).rfind("mnDummy", 0) == 0) << e.name;
    // Separators and the menu bar's own entries carry no command; every other entry must have one.
    EXPECT_EQ(e.command == tis::Command::None, separator || e.onMenuBar) << e.name;
  }
}

}  // namespace
