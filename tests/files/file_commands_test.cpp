// SPDX-License-Identifier: MIT
// Open, Save, Save As and the command-line file against the fake desktop, on real
// files: each outcome's state and caption, and the order of what the user sees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/commands.h"
#include "app/startup.h"
#include "support/fake_desktop.h"
#include "files/file_commands.h"
#include "files/new_document.h"
#include "support/files.h"
#include "support/expected_texts.h"

namespace {

using platform::Answer;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;
namespace expected = test_support::expected;
namespace fake = test_support::fake;

// The tests lean on these byte pairs: A1 is "d", D2 is "k", B4 is "f", E0 is "g", and the line
// break passes through. So typing "dk" and saving must give the bytes A1 D2.
const std::string kThai = "\xA1\xD2\xB4\r\n\xE0";  // loads as "dkf\r\ng"
const std::string kThaiKeys = "dkf\r\ng";
// The lost letter becomes a blank, so saving this document back gives A1 20 D2 and not the source
// bytes. That difference lets a test tell a written file from an untouched one.
const std::string kThaiWithLetter = "\xA1x\xD2";    // loads as "d k", data lost
// The name the dialog offers follows the bar in the log line. The constant alone therefore expects
// an empty offered name, and tests append a path where one is due.
const std::string kOpenDialog = "dialog open: " + expected::kOpenTitle + "|";
const std::string kSaveDialog = "dialog save: " + expected::kSaveAsTitle + "|";
const std::string kDataLostQuestion = std::string("question: ") + expected::kDataLostQuestion;
const std::string kWriteError = std::string("warning: ") + expected::kWriteError;
const std::string kReadError = std::string("warning: ") + expected::kReadError;

// Takes the whole FileName, folder included, whereas Caption below takes just the title.
std::string QuerySaveQuestion(const std::string& name) { return "question: " + expected::QuerySave(name); }

std::string Caption(const std::string& title) { return expected::Caption(title); }

class FileCommands : public testing::Test {
 protected:
  // An empty command line gives the untitled, unmodified document that the tests start from. The
  // command-line tests build a second Desktop instead, so that their start-up is the first thing
  // that happens to it.
  void SetUp() override { tis::OnStartUp(d.editor, ""); }

  // A document loaded from `path` (created with `bytes`), optionally then typed into.
  void Loaded(const std::string& path, const std::string& bytes, bool typed = false) {
    WriteBytes(path, bytes);
    // Loading by the command-line route needs no queued dialog choice, so the queues stay free for
    // the command under test.
    tis::OpenCommandLineFile(d.editor, path);
    ASSERT_EQ(d.state().FileName, path);
    // Sets Modified and adds one code at the end: "dkf\r\ng" becomes "dkf\r\ngd", which a save
    // writes as kThai plus A1.
    if (typed) d.textArea.ReplaceAllUndoable(d.textArea.text + "d");
    // Comes last so that the warnings and captions of the load stay out of Seen() and the snapshot
    // includes the typed text.
    Mark();
  }
  // Starts a new stretch of the log and remembers the document to compare with.
  void Mark() {
    // Clears the log alone. Queued answers, queued choices and the name held by the dialog carry
    // over.
    d.log.entries.clear();
    writes = d.window.captionWrites;
    // Filled by position, so the order must be that of Snapshot's fields. Swapping text and
    // fileName, or the two flags, would still compile.
    before = {d.textArea.text, d.state().FileName, d.state().Modified, d.state().DataLost, d.window.caption};
  }
  // What the user saw since Mark, without the progress captions and pointer changes.
  Lines Seen() const {
    // The order of entries is kept, so comparing with a list checks the sequence of questions,
    // dialogs and warnings as well as their wording. Tests that care about captions look at the
    // log's last entry or at captionWrites.
    Lines out;
    for (const auto& e : d.log.entries)
      if (e.rfind("caption: ", 0) != 0 && e.rfind("pointer: ", 0) != 0) out.push_back(e);
    return out;
  }
  // With captionToo the caption must not have been written since Mark. Without it, a rewrite is
  // allowed as long as the same text results. The count is needed because rewriting an equal
  // caption leaves no trace in the text.
  void ExpectUnchanged(bool captionToo) {
    EXPECT_EQ(d.textArea.text, before.text);
    EXPECT_EQ(d.state().FileName, before.fileName);
    EXPECT_EQ(d.state().Modified, before.modified);
    EXPECT_EQ(d.state().DataLost, before.dataLost);
    if (captionToo) {
      EXPECT_EQ(d.window.captionWrites, writes) << "caption is untouched";
    }
    EXPECT_EQ(d.window.caption, before.caption);
  }
  void ExpectUntitledEmpty() {
    EXPECT_EQ(d.textArea.text, "");
    // An untitled document holds this placeholder in FileName itself; the name is not empty.
    EXPECT_EQ(d.state().FileName, "(無題)");
    EXPECT_FALSE(d.state().Modified);
    EXPECT_FALSE(d.state().DataLost);
    EXPECT_EQ(d.window.caption, Caption("(無題)"));
  }

  // Field order matters to Mark, which assigns a braced list.
  struct Snapshot {
    std::string text, fileName;
    bool modified = false, dataLost = false;
    std::string caption;
  };
  fake::Desktop d;
  test_support::TempDir dir;
  Snapshot before;
  // The number of caption writes at the last Mark.
  int writes = 0;
};

// ---------------------------------------------------------------------------------
// Open

TEST_F(FileCommands, OpenCancelledAtTheQuestionShowsNoDialog) {
  // Replacing the text marks the document modified, which is what makes Open ask before going on.
  d.textArea.ReplaceAllUndoable("dk");
  Mark();
  d.messages.answers = {Answer::Cancel};
  tis::OpenDocument(d.editor);
  EXPECT_EQ(Seen(), Lines{QuerySaveQuestion("(無題)")});
  ExpectUnchanged(true);
}

TEST_F(FileCommands, OpenDialogCancelledAfterNoKeepsTheChangedText) {
  d.textArea.ReplaceAllUndoable("dk");
  Mark();
  d.messages.answers = {Answer::No};
  // An empty optional stands for cancelling the dialog.
  d.dialog.choices = {std::nullopt};
  tis::OpenDocument(d.editor);
  // Nothing follows the bar: this dialog has not held a name yet.
  EXPECT_EQ(Seen(), (Lines{QuerySaveQuestion("(無題)"), kOpenDialog}));
  ExpectUnchanged(true);
  EXPECT_TRUE(d.state().Modified);
  EXPECT_EQ(d.dialog.flags, expected::kOpenFlags);
}

TEST_F(FileCommands, OpenLoadsTheFileAndNamesIt) {
  struct Row {
    std::string bytes, text;
    bool dataLost;
    Lines warnings;
  };
  for (const Row& row : {Row{kThai, kThaiKeys, false, {}},
                         Row{kThaiWithLetter, "d k", true, {std::string("warning: ") + expected::kUnconvertible}}}) {
    const std::string path = dir / "ก ข.TXT";
    WriteBytes(path, row.bytes);
    Mark();
    // Open offers the name left from the dialog's previous use: nothing in the first row, the path
    // chosen there in the second. It has to be read before the command replaces it.
    const std::string offered = d.dialog.fileName;
    d.dialog.choices = {path};
    tis::OpenDocument(d.editor);
    EXPECT_EQ(d.textArea.text, row.text);
    EXPECT_EQ(d.state().FileName, path);
    EXPECT_FALSE(d.state().Modified);
    EXPECT_EQ(d.state().DataLost, row.dataLost);
    EXPECT_EQ(d.window.caption, Caption("ก ข.TXT"));
    // The warning about lost data belongs after the dialog, since it arises while the chosen file
    // is converted.
    Lines expected{kOpenDialog + offered};
    expected.insert(expected.end(), row.warnings.begin(), row.warnings.end());
    EXPECT_EQ(Seen(), expected);
    // The caption naming the file must be the very last event, after any warning.
    EXPECT_EQ(d.log.entries.back(), "caption: " + Caption("ก ข.TXT"));
  }
}

// Too large, no Thai, or gone: after ReadFile's message the window holds an empty
// untitled document, and no question is asked on the way.
TEST_F(FileCommands, OpenOfARefusedOrUnreadableFileLeavesAnUntitledDocument) {
  struct Row {
    const char* name;
    std::string bytes;  // empty: no such file
    std::string message;
  };
  const std::string path = dir / "A.TXT";
  // The oversized file consists of Thai bytes alone, so its size is the one reason left to refuse
  // it.
  for (const Row& row :
       {Row{"too large", std::string(32761, '\xA1'),
            "warning: " + expected::TooLarge(path)},
        Row{"no Thai", "\r\n  ", std::string("warning: ") + expected::kNoThaiInFile},
        Row{"deleted after it was chosen", "", kReadError}}) {
    SCOPED_TRACE(row.name);
    // The previous document has lost data, so the check for an untitled document also proves that
    // DataLost is reset. It is not typed into, so no question is due.
    Loaded(dir / "PREVIOUS.TXT", kThaiWithLetter);
    ::unlink(path.c_str());
    // For the row with no bytes the path stays deleted, and the dialog hands over a name that can
    // no longer be read.
    if (!row.bytes.empty()) WriteBytes(path, row.bytes);
    const std::string offered = d.dialog.fileName;
    d.dialog.choices = {path};
    tis::OpenDocument(d.editor);
    EXPECT_EQ(Seen(), (Lines{kOpenDialog + offered, row.message}));
    ExpectUntitledEmpty();
  }
}

// One command runs two dialogs. Yes saves A.TXT's text under the name chosen first, and then the
// Open dialog takes the second choice.
TEST_F(FileCommands, OpenAsksFirstAndYesRunsTheRealSaveAs) {
  Loaded(dir / "A.TXT", kThai, true);
  const std::string saved = dir / "SAVED.TXT";
  WriteBytes(dir / "B.TXT", "\xD2");
  d.messages.answers = {Answer::Yes};
  d.dialog.choices = {saved, dir / "B.TXT"};
  tis::OpenDocument(d.editor);
  // Save As offers the document's current name, while Open offers the name that Save As left in
  // the dialog.
  EXPECT_EQ(Seen(), (Lines{QuerySaveQuestion(dir / "A.TXT"), kSaveDialog + dir / "A.TXT",
                           kOpenDialog + saved}));
  // The file holds the typed text, A1 being the added "d", so the save ran before B.TXT replaced
  // the document.
  EXPECT_EQ(ReadBytes(saved), kThai + "\xA1");
  EXPECT_EQ(d.state().FileName, dir / "B.TXT");
  EXPECT_EQ(d.textArea.text, "k");
}

TEST_F(FileCommands, OpenAfterAFailedSaveAsIsAbandoned) {
  d.textArea.ReplaceAllUndoable("dk");
  Mark();
  d.messages.answers = {Answer::Yes};
  // The folder does not exist, so the write fails. Just one choice is queued, because no Open
  // dialog may follow.
  d.dialog.choices = {dir / "MISSING/A.TXT"};
  tis::OpenDocument(d.editor);
  EXPECT_EQ(Seen(), (Lines{QuerySaveQuestion("(無題)"), kSaveDialog, kWriteError}));
  EXPECT_TRUE(d.state().Modified);
  EXPECT_EQ(d.textArea.text, "dk");
}

// A dropped file goes the way of a file chosen in the Open dialog: the question first,
// then the load or, for a refused or unreadable file, its message and an empty document.
TEST_F(FileCommands, ADroppedFileOpensAsOpenOpensAChosenOne) {
  const std::string path = dir / "DROPPED ก.TXT";
  struct Row {
    const char* name;
    bool modified;
    std::vector<Answer> answers;
    std::string bytes;  // empty: no such file
    Lines seen;
    std::string text, fileName;
  };
  // No row expects a dialog line, as the path is already known. The oversized and unreadable rows
  // end with empty text, but Cancel keeps "dk".
  const Row rows[] = {
      {"unchanged document: no question", false, {}, kThai, {}, kThaiKeys, path},
      {"changed, No", true, {Answer::No}, kThai, {QuerySaveQuestion("(無題)")}, kThaiKeys, path},
      {"changed, Cancel: nothing read", true, {Answer::Cancel}, kThai, {QuerySaveQuestion("(無題)")}, "dk", "(無題)"},
      {"too large", false, {}, std::string(32761, '\xA1'),
       {"warning: ファイル " + path + " は大きすぎて\nTisPadでは扱えません。"}, "", "(無題)"},
      {"unreadable", true, {Answer::No}, "", {QuerySaveQuestion("(無題)"), kReadError}, "", "(無題)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    d.editor.LoadSettled();
    // Rows share one desktop, and the Cancel row leaves a modified document behind. Starting anew
    // keeps that from raising a question in the next row.
    tis::NewDocument(d.editor);
    if (row.modified) d.textArea.ReplaceAllUndoable("dk");
    ::unlink(path.c_str());
    if (!row.bytes.empty()) WriteBytes(path, row.bytes);
    Mark();
    d.messages.answers.assign(row.answers.begin(), row.answers.end());
    tis::OpenDroppedFile(d.editor, path);
    EXPECT_EQ(Seen(), row.seen);
    EXPECT_EQ(d.textArea.text, row.text);
    EXPECT_EQ(d.state().FileName, row.fileName);
    // Cancel alone leaves the document modified; a load and a refusal both end with the flag
    // cleared.
    EXPECT_EQ(d.state().Modified, row.answers == std::vector<Answer>{Answer::Cancel});
    EXPECT_EQ(d.window.caption, Caption(row.fileName == path ? "DROPPED ก.TXT" : "(無題)"));
  }
}

// ---------------------------------------------------------------------------------
// Save

TEST_F(FileCommands, SaveOfAnUntitledUnchangedDocumentDoesNothing) {
  Mark();
  tis::SaveDocument(d.editor);
  // Stricter than Seen(): a caption write or a pointer change would fail this too.
  EXPECT_TRUE(d.log.entries.empty());
  ExpectUnchanged(true);
}

TEST_F(FileCommands, SaveOfAnUntitledChangedDocumentIsSaveAs) {
  d.textArea.ReplaceAllUndoable("dk");
  Mark();
  d.dialog.choices = {dir / "NEW.TXT"};
  tis::SaveDocument(d.editor);
  // The offered name is empty and not the "(無題)" placeholder.
  EXPECT_EQ(Seen(), Lines{kSaveDialog});
  EXPECT_EQ(ReadBytes(dir / "NEW.TXT"), "\xA1\xD2");
  EXPECT_EQ(d.state().FileName, dir / "NEW.TXT");
  EXPECT_FALSE(d.state().Modified);
  EXPECT_EQ(d.window.caption, Caption("NEW.TXT"));
}

TEST_F(FileCommands, SaveWritesATitledDocumentWithoutAskingEvenUnchanged) {
  Loaded(dir / "A.TXT", kThai);
  // Changing the file behind the document's back makes the write visible: the loaded bytes can
  // return to disk just by a real save, even though Modified is false.
  WriteBytes(dir / "A.TXT", "changed on disk");
  tis::SaveDocument(d.editor);
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), kThai);
  EXPECT_EQ(d.log.entries.back(), "caption: " + Caption("A.TXT"));
  EXPECT_GT(d.window.captionWrites, writes);
}

TEST_F(FileCommands, SaveOfADocumentThatLostDataAsksFirst) {
  const std::string path = dir / "A.TXT";
  // Yes writes, clears DataLost, and the next Save asks nothing.
  Loaded(path, kThaiWithLetter, true);
  d.messages.answers = {Answer::Yes};
  tis::SaveDocument(d.editor);
  EXPECT_EQ(Seen(), Lines{kDataLostQuestion});
  // The text was "d kd": the blank stays where the letter was lost, and the last A1 is the typed
  // code.
  EXPECT_EQ(ReadBytes(path), "\xA1 \xD2\xA1");
  EXPECT_FALSE(d.state().DataLost);
  EXPECT_FALSE(d.state().Modified);
  Mark();
  // No answer is queued here. DataLost was cleared by the write, so the save goes straight
  // through.
  tis::SaveDocument(d.editor);
  EXPECT_TRUE(Seen().empty());

  // Cancel writes nothing, keeps DataLost, rewrites the caption.
  Loaded(path, kThaiWithLetter, true);
  d.messages.answers = {Answer::Cancel};
  tis::SaveDocument(d.editor);
  EXPECT_EQ(Seen(), Lines{kDataLostQuestion});
  EXPECT_EQ(ReadBytes(path), kThaiWithLetter);
  ExpectUnchanged(false);
  EXPECT_TRUE(d.state().DataLost);
  // Exactly one write, with the same text as before, which ExpectUnchanged(false) has just
  // confirmed.
  EXPECT_EQ(d.window.captionWrites, writes + 1);

  // No shows Save As with the current path; cancelled, the caption is still rewritten.
  Loaded(path, kThaiWithLetter, true);
  d.messages.answers = {Answer::No};
  d.dialog.choices = {std::nullopt};
  tis::SaveDocument(d.editor);
  EXPECT_EQ(Seen(), (Lines{kDataLostQuestion, kSaveDialog + path}));
  ExpectUnchanged(false);
  EXPECT_EQ(d.window.captionWrites, writes + 1);

  // No, then a new name: that file is written and the document takes its name.
  d.messages.answers = {Answer::No};
  d.dialog.choices = {dir / "COPY.TXT"};
  tis::SaveDocument(d.editor);
  EXPECT_EQ(ReadBytes(dir / "COPY.TXT"), "\xA1 \xD2\xA1");
  // The source keeps its Latin letter; the lossy text went to the copy alone.
  EXPECT_EQ(ReadBytes(path), kThaiWithLetter);
  EXPECT_EQ(d.state().FileName, dir / "COPY.TXT");
  EXPECT_FALSE(d.state().DataLost);
  EXPECT_FALSE(d.state().Modified);
  EXPECT_EQ(d.window.caption, Caption("COPY.TXT"));
}

TEST_F(FileCommands, SaveThatFailsKeepsTheDocumentAndRewritesTheCaption) {
  // A name in a missing folder becomes the document's name without anything being loaded. Save
  // then has a titled document whose write must fail.
  tis::OpenCommandLineFile(d.editor, dir / "MISSING/A.TXT");
  d.textArea.ReplaceAllUndoable("dk");
  Mark();
  tis::SaveDocument(d.editor);
  EXPECT_EQ(Seen(), Lines{kWriteError});
  ExpectUnchanged(false);
  // The caption is written after the warning, so the title is back once the message has been
  // dismissed.
  EXPECT_EQ(d.log.entries.back(), "caption: " + Caption("A.TXT"));
}

// ---------------------------------------------------------------------------------
// Save As

TEST_F(FileCommands, SaveAsCancelledChangesNothingNotEvenTheCaption) {
  Loaded(dir / "A.TXT", kThaiWithLetter, true);
  d.dialog.choices = {std::nullopt};
  tis::SaveDocumentAs(d.editor);
  EXPECT_EQ(Seen(), Lines{kSaveDialog + dir / "A.TXT"});
  // Unlike Save with the answer No, a cancelled Save As must not even rewrite the same caption.
  ExpectUnchanged(true);
}

TEST_F(FileCommands, SaveAsWritesTheNewFileWithoutTheDataLostQuestion) {
  Loaded(dir / "A.TXT", kThaiWithLetter, true);
  d.dialog.choices = {dir / "A.TXT"};  // over its own source: only the dialog asks
  tis::SaveDocumentAs(d.editor);
  EXPECT_EQ(Seen(), Lines{kSaveDialog + dir / "A.TXT"});
  EXPECT_EQ(d.dialog.title, expected::kSaveAsTitle);
  EXPECT_EQ(d.dialog.flags, expected::kSaveAsFlags);
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), "\xA1 \xD2\xA1");
  EXPECT_FALSE(d.state().DataLost);
  EXPECT_FALSE(d.state().Modified);
  EXPECT_EQ(d.window.caption, Caption("A.TXT"));
}

TEST_F(FileCommands, SaveAsThatFailsShowsTheOldTitleAgain) {
  Loaded(dir / "A.TXT", kThaiWithLetter, true);
  d.dialog.choices = {dir / "MISSING/B.TXT"};
  tis::SaveDocumentAs(d.editor);
  EXPECT_EQ(Seen(), (Lines{kSaveDialog + dir / "A.TXT", kWriteError}));
  ExpectUnchanged(false);
  // The single write restores A.TXT's title; the name that failed never reaches FileName.
  EXPECT_EQ(d.window.captionWrites, writes + 1);
}

TEST_F(FileCommands, TheNextOpenOffersTheNameTheLastDialogLeft) {
  d.textArea.ReplaceAllUndoable("dk");
  d.dialog.choices = {dir / "SAVED.TXT"};
  tis::SaveDocumentAs(d.editor);
  Mark();
  d.dialog.choices = {std::nullopt};
  tis::OpenDocument(d.editor);
  // Save As and Open share one dialog, so the name chosen for saving turns up in the next Open.
  EXPECT_EQ(Seen(), Lines{kOpenDialog + dir / "SAVED.TXT"});
  EXPECT_EQ(d.dialog.title, expected::kOpenTitle);
}

// ---------------------------------------------------------------------------------
// The command line

TEST_F(FileCommands, CommandLineFileIsLoaded) {
  const std::string path = dir / "A.TXT";
  WriteBytes(path, kThaiWithLetter);
  fake::Desktop s;
  tis::OnStartUp(s.editor, path);
  EXPECT_EQ(s.textArea.text, "d k");
  EXPECT_EQ(s.state().FileName, path);
  EXPECT_FALSE(s.state().Modified);
  EXPECT_TRUE(s.state().DataLost);
  EXPECT_EQ(s.window.caption, Caption("A.TXT"));
}

TEST_F(FileCommands, CommandLineFileRefusedOrUnreadableLeavesAnUntitledDocument) {
  WriteBytes(dir / "BIG.TXT", std::string(32761, '\xA1'));
  ::mkfifo((dir / "FIFO").c_str(), 0644);
  ::mkdir((dir / "FOLDER").c_str(), 0755);
  struct Row {
    std::string path, message;
  };
  for (const Row& row : {Row{dir / "BIG.TXT", "warning: " + expected::TooLarge(dir / "BIG.TXT")},
                         Row{dir / "FIFO", kReadError}, Row{dir / "FOLDER", kReadError}}) {
    SCOPED_TRACE(row.path);
    // A new desktop for each row, so every start-up begins without an earlier document.
    fake::Desktop s;
    ::alarm(20);
    // Opening a FIFO that has no writer can block for good. The alarm set around this call then
    // ends the test process after 20 seconds instead of letting it hang.
    tis::OnStartUp(s.editor, row.path);
    ::alarm(0);
    EXPECT_EQ(s.log.With("warning"), Lines{row.message});
    EXPECT_TRUE(s.log.With("question").empty());
    EXPECT_EQ(s.textArea.text, "");
    EXPECT_EQ(s.state().FileName, "(無題)");
    EXPECT_FALSE(s.state().Modified);
    EXPECT_FALSE(s.state().DataLost);
    EXPECT_EQ(s.window.caption, Caption("(無題)"));
  }
}

TEST_F(FileCommands, CommandLineNameOfNoFileBecomesTheDocumentsNameAndSaveCreatesIt) {
  const std::string path = dir / "NEW FILE.TXT";
  fake::Desktop s;
  tis::OnStartUp(s.editor, path);
  // A name that matches no file is not an error here, unlike a file that exists but cannot be
  // read.
  EXPECT_TRUE(s.log.With("warning").empty());
  EXPECT_EQ(s.textArea.text, "");
  EXPECT_EQ(s.state().FileName, path);
  EXPECT_FALSE(s.state().Modified);
  EXPECT_EQ(s.window.caption, Caption("NEW FILE.TXT"));
  s.textArea.ReplaceAllUndoable("dk");
  tis::RunCommand(s.editor, tis::Command::FileSave);
  // The document already has a name, so Save creates the file directly without showing Save As.
  EXPECT_TRUE(s.log.With("dialog").empty());
  EXPECT_EQ(ReadBytes(path), "\xA1\xD2");
}

TEST_F(FileCommands, CommandLineNameBeginningWithAParenthesisCountsAsUntitled) {
  fake::Desktop s;
  tis::OnStartUp(s.editor, "(A).TXT");
  // The caption still shows the given name, although Save below treats the document as untitled.
  EXPECT_EQ(s.window.caption, Caption("(A).TXT"));
  s.textArea.ReplaceAllUndoable("dk");
  // Cancelling also keeps the test from writing anything, as the name has no folder of its own.
  s.dialog.choices = {std::nullopt};
  tis::SaveDocument(s.editor);
  EXPECT_EQ(s.log.With("dialog"), Lines{kSaveDialog}) << "untitled: Save As with an empty name";
}

TEST_F(FileCommands, EmptyCommandLineIsAsNew) {
  tis::OpenCommandLineFile(d.editor, "");
  ExpectUntitledEmpty();
  // Blanks alone name no file: the document must not be left with an empty name,
  // which Save would then try to write.
  tis::OpenCommandLineFile(d.editor, "  \t ");
  ExpectUntitledEmpty();
}

// A Linux name is bytes: one that is not UTF-8 is opened and saved back under itself.
TEST_F(FileCommands, NonUtf8NameIsOpenedAndSavedBack) {
  // The byte FF cannot occur in UTF-8, so any conversion of the path to text and back would change
  // the name.
  const std::string path = dir / "\xA1\xD2\xFF.txt";
  WriteBytes(path, kThai);
  fake::Desktop s;
  tis::OnStartUp(s.editor, path);
  EXPECT_EQ(s.state().FileName, path);
  EXPECT_EQ(s.textArea.text, kThaiKeys);
  s.textArea.ReplaceAllUndoable(s.textArea.text + "d");
  tis::SaveDocument(s.editor);
  EXPECT_EQ(ReadBytes(path), kThai + "\xA1");
  // One entry in the folder proves that the save reused the original name and did not create a
  // second, re-encoded one.
  EXPECT_EQ(dir.Names(), Lines{"\xA1\xD2\xFF.txt"});
  EXPECT_EQ(s.window.caption, Caption("\xA1\xD2\xFF.txt"));
}

// ---------------------------------------------------------------------------------
// NormalisePath

TEST_F(FileCommands, NormalisePathKeepsCaseAndDropsBlanksOnlyWhereTheyNameNothing) {
  WriteBytes(dir / "Mixed.Txt", "x");
  // This file's own name begins and ends with a blank, so trimming it would point at a different
  // file.
  WriteBytes(dir / " padded ", "x");
  struct Row {
    std::string in, out;
  };
  // The slash binds tighter than the plus, so the second row's leading blanks come before the
  // whole path and not before the file name.
  for (const Row& row : {
           Row{dir / "Mixed.Txt", dir / "Mixed.Txt"},
           Row{"  " + dir / "Mixed.Txt \t", dir / "Mixed.Txt"},
           Row{dir / " padded ", dir / " padded "},   // the blanks are part of the name
           Row{dir / "new.txt  ", dir / "new.txt"},   // no such name with the blanks
           Row{dir / "Mixed.Txt/new.txt ", dir / "Mixed.Txt/new.txt"},  // under a file: names nothing
           Row{dir / "a b.txt", dir / "a b.txt"},
           Row{"   ", ""},
           Row{"", ""},
       }) {
    // The brackets make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(tis::NormalisePath(row.in), row.out) << "[" << row.in << "]";
  }
}

TEST_F(FileCommands, CommandLineWithSurroundingBlanksOpensTheFile) {
  WriteBytes(dir / "A.TXT", kThai);
  fake::Desktop s;
  // With the blanks left on, the string names no file. The document must therefore take the
  // trimmed path as its name as well as load its text.
  const std::string padded = std::string(" ").append(dir / "A.TXT").append(" ");
  tis::OnStartUp(s.editor, padded);
  EXPECT_EQ(s.state().FileName, dir / "A.TXT");
  EXPECT_EQ(s.textArea.text, kThaiKeys);
}

}  // namespace
