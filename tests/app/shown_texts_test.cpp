// SPDX-License-Identifier: MIT
// Every message box, driven by the command that shows it, against the expected texts:
// once through the fake desktop (the boxes in order, with their texts), and once through
// the real Qt message boxes (icon, buttons, title and text of each box really shown).
// Then the captions with their progress labels, and the file dialog's titles and filter
// as the real Qt dialog shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <sstream>

#include "app/commands.h"
#include "app/startup.h"
#include "app/window.h"
#include "support/fake_desktop.h"
#include "support/files.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_boxes.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"

namespace {

namespace expected = test_support::expected;
using platform::Answer;
namespace fake = test_support::fake;

// The fake desktop's parts, with message boxes and file dialog of the caller's choice
// (the fake's by default), wired as the program wires them.
struct Rig {
  // A null argument picks the rig's own fake for that part, so a test can put one real Qt part in
  // and keep the rest fake.
  explicit Rig(platform::Messages* messages = nullptr, platform::FileDialog* fileDialog = nullptr)
      : desktop{window, textArea, messages ? *messages : fakeMessages, fileDialog ? *fileDialog : dialog,
                clipboard, diagnostics} {
    // Connected before OnStartUp runs, so text changes made during start-up already reach the
    // handlers. The lambda holds this, so a rig must stay where it was built and not be copied.
    textArea.onChanged = [this] { handlers.OnTextChanged(); };
    textArea.plainClipboard = &clipboard.text;
    // A rig has already been through start-up once when a case begins. Cases about a command line
    // file call OnStartUp again on the same editor, and tests that read the log clear what this
    // first call wrote.
    tis::OnStartUp(editor, "");
  }
  void Run(tis::Command command) { tis::RunCommand(editor, command); }

  // The order of these members matters, because they are initialised from top to bottom: the log
  // comes before the fakes that write to it, the fakes before desktop, and desktop before the
  // editor and the handlers.
  fake::Log log;
  fake::Window window{log};
  fake::TextArea textArea;
  fake::Messages fakeMessages{log};
  fake::FileDialog dialog{log};
  fake::Clipboard clipboard;
  fake::Diagnostics diagnostics;
  platform::Desktop desktop;
  tis::Editor editor{desktop};
  tis::WindowHandlers handlers{window, editor};
  test_support::TempDir dir;
};

// Other stands for a real box whose icon and buttons fit none of the three forms. No scenario
// expects it, so such a box fails the comparison of kinds.
enum class Kind { Warning, Question, Notice, Other };

// An expected box. In `text`, "<dir>" stands for the folder of the case.
struct Box {
  Kind kind;
  std::string title;
  std::string text;
  bool about = false;  // the text is the About text, checked by IsTheAboutText
};

std::ostream& operator<<(std::ostream& os, Kind kind) {
  // Indexed by the value of the enumerator, so the names must stay in the order of Kind.
  const char* names[] = {"warning", "question", "notice", "other"};
  return os << names[static_cast<int>(kind)];
}

Box Warning(const std::string& text) { return {Kind::Warning, expected::kAppTitle, text}; }
Box Question(const std::string& text) { return {Kind::Question, expected::kAppTitle, text}; }

// The About text: its first five lines as written, then three credit lines with their
// indentation before words of the program's own.
MATCHER(IsTheAboutText, "") {
  std::vector<std::string> lines;
  std::istringstream in(arg);
  // getline gives the same lines with or without a final line break, which is why the last
  // character is checked separately at the end.
  for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
  if (lines.size() != 8) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (lines[i] != expected::kAboutFirstLines[i]) return false;
  // The position of the first character that is not a space equals the width of the indentation.
  // The words after it are left unchecked.
  for (std::size_t i = 0; i < 3; ++i)
    if (lines[5 + i].find_first_not_of(' ') != expected::kAboutCreditIndents[i]) return false;
  // With eight lines read the text cannot be empty, so back() is valid here.
  return arg.back() != '\n';
}

struct Scenario {
  const char* name;
  std::function<void(Rig&)> run;  // sets the case up and runs the command
  std::vector<Box> boxes;         // in the order they are shown; every question is cancelled
  // GoogleTest finds this by argument lookup and prints the scenario's name in its messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
};

// Changes the document as an edit would, through the text area's own replace function. Cases that
// assign textArea.text directly only set up its contents; those that need a document with unsaved
// changes call this.
void Typed(Rig& r) { r.textArea.ReplaceAllUndoable(r.textArea.text + "d"); }

// Both ShownTexts tests run these same rows, so a row must hold for the fake boxes and the real Qt
// ones alike. The strings from expected are what is compared, with nothing taken from the program.
const Scenario kScenarios[] = {
    {"CopyAsTISOfACodeAbove126",
     [](Rig& r) {
       // The letter d has a TIS-620 counterpart, while 0x80 lies above 126 and has none, so the
       // copy warns.
       r.textArea.text = "d\x80";
       r.Run(tis::Command::EditCopyTIS);
     },
     {Warning(expected::kUnconvertible)}},
    {"NewWithChangesOfAnUntitledDocument",
     [](Rig& r) {
       Typed(r);
       r.Run(tis::Command::FileNew);
     },
     {Question(expected::QuerySave(expected::kUntitled))}},
    {"ExitWithChangesNamesTheFullPath",
     [](Rig& r) {
       // The file is never created, yet the only box expected is the question on exit: opening a
       // missing file at start-up must show nothing and still give the document its path.
       tis::OnStartUp(r.editor, r.dir / "NEW FILE.TXT");
       Typed(r);
       r.Run(tis::Command::FileExit);
     },
     {Question(expected::QuerySave("<dir>/NEW FILE.TXT"))}},
    {"CommandLineFileTooLarge",
     [](Rig& r) {
       // One byte over the limit, and filled with a valid Thai code so that the size is the only
       // reason to refuse the file.
       test_support::WriteBytes(r.dir / "BIG FILE.TXT", std::string(expected::kLargestFile + 1, '\xA1'));
       tis::OnStartUp(r.editor, r.dir / "BIG FILE.TXT");
     },
     {Warning(expected::TooLarge("<dir>/BIG FILE.TXT"))}},
    {"CommandLineFileWithoutThai",
     [](Rig& r) {
       // Spaces and line breaks convert without loss, so the warning about unconvertible codes
       // must not appear; only the one about missing Thai does.
       test_support::WriteBytes(r.dir / "A.TXT", "  \r\n");
       tis::OnStartUp(r.editor, r.dir / "A.TXT");
     },
     {Warning(expected::kNoThaiInFile)}},
    {"OpenOfAFileThatIsGone",
     [](Rig& r) {
       // The dialog hands back a path that was never written, so choosing succeeds and reading is
       // what fails.
       r.dialog.choices = {r.dir / "GONE.TXT"};
       r.Run(tis::Command::FileOpen);
     },
     {Warning(expected::kReadError)}},
    {"SaveAsIntoAMissingFolder",
     [](Rig& r) {
       Typed(r);
       // The folder is not created either, so the write fails after the dialog has returned
       // normally.
       r.dialog.choices = {r.dir / "MISSING/A.TXT"};
       r.Run(tis::Command::FileSaveAs);
     },
     {Warning(expected::kWriteError)}},
    {"SaveOfADocumentThatLostData",
     [](Rig& r) {
       // 0xA1 converts but the letter x has no counterpart. Start-up therefore warns and the
       // document remembers the loss, and Save then asks before overwriting the file.
       test_support::WriteBytes(r.dir / "A.TXT", "\xA1x");
       tis::OnStartUp(r.editor, r.dir / "A.TXT");
       r.Run(tis::Command::FileSave);
     },
     {Warning(expected::kUnconvertible), Question(expected::kDataLostQuestion)}},
    {"SelectAllThatFails",
     [](Rig& r) {
       r.textArea.text = "d";
       r.textArea.failSetSelection = true;
       r.Run(tis::Command::EditSelectAll);
     },
     {Warning(expected::kTextTooLarge)}},
    {"PasteTISOfSpacesAndLineBreaks",
     [](Rig& r) {
       r.clipboard.text = "  \r\n";
       r.Run(tis::Command::EditPasteTIS);
     },
     {Warning(expected::kNoThaiOnClipboard)}},
    {"PasteTISOfLettersOnly",
     [](Rig& r) {
       // Two boxes, in this order: the letters are unconvertible, which warns during the
       // conversion, and the result then turns out to hold no Thai.
       r.clipboard.text = "Hello";
       r.Run(tis::Command::EditPasteTIS);
     },
     {Warning(expected::kUnconvertible), Warning(expected::kNoThaiOnClipboard)}},
    {"PasteTISOfTheLongestTextAndOneMore",
     [](Rig& r) {
       // The longest text must paste without a box. The single warning expected belongs to the
       // second paste, which is one code longer.
       r.clipboard.text = std::string(expected::kLongestText, '\xA1');
       r.Run(tis::Command::EditPasteTIS);
       r.clipboard.text = std::string(expected::kLongestText + 1, '\xA1');
       r.Run(tis::Command::EditPasteTIS);
     },
     {Warning(expected::kClipboardTooLarge)}},
    {"About", [](Rig& r) { r.Run(tis::Command::HelpAbout); },
     {{Kind::Notice, expected::kAboutTitle, "", true}}},
};

struct SeenBox {
  Kind kind;
  std::string title;  // empty through the fake, which has none for warnings and questions
  std::string text;
};

// The size is asserted first because the loop indexes both lists. With titles false, only the
// titles of notices are compared, as the fake records no others.
void ExpectBoxes(const std::vector<SeenBox>& seen, const std::vector<Box>& boxes, const Rig& r, bool titles) {
  ASSERT_EQ(seen.size(), boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i + 1));
    EXPECT_EQ(seen[i].kind, boxes[i].kind);
    if (titles || boxes[i].kind == Kind::Notice) {
      EXPECT_EQ(seen[i].title, boxes[i].title);
    }
    if (boxes[i].about) {
      EXPECT_THAT(seen[i].text, IsTheAboutText());
    } else {
      std::string text = boxes[i].text;
      // The folder is known only once the rig exists, so the placeholder is filled in here. The 5
      // is the length of "<dir>", and just the first occurrence is replaced.
      if (const auto at = text.find("<dir>"); at != std::string::npos) text.replace(at, 5, r.dir.path());
      EXPECT_EQ(seen[i].text, text);
    }
  }
}

class ShownTexts : public testing::TestWithParam<Scenario> {};

TEST_P(ShownTexts, ThroughTheFakeDesktop) {
  Rig r;
  // Drops what start-up in the rig's constructor logged, leaving only the entries of the scenario.
  r.log.entries.clear();
  // Two answers are enough, since no scenario shows more than one question.
  r.fakeMessages.answers = {Answer::Cancel, Answer::Cancel};
  GetParam().run(r);
  std::vector<SeenBox> seen;
  for (const std::string& e : r.log.entries) {
    // Strips the prefix that names the type of entry. Entries with other prefixes, such as
    // captions, match none of the tests below and are skipped.
    const auto after = [&](const std::string& prefix) { return e.substr(prefix.size()); };
    if (e.rfind("warning: ", 0) == 0) seen.push_back({Kind::Warning, "", after("warning: ")});
    if (e.rfind("question: ", 0) == 0) seen.push_back({Kind::Question, "", after("question: ")});
    if (e.rfind("notice: ", 0) == 0) {
      const std::string rest = after("notice: ");
      // A notice is logged as title, bar, text. Splitting at the first bar keeps later bars in the
      // text.
      const auto bar = rest.find('|');
      seen.push_back({Kind::Notice, rest.substr(0, bar), rest.substr(bar + 1)});
    }
  }
  ExpectBoxes(seen, GetParam().boxes, r, false);
}

// Records each Qt message box as it comes up, then closes it: OK, or Cancel for a question.
class BoxWatcher {
 public:
  // A modal box blocks the command that opened it but runs an event loop of its own, in which this
  // timer keeps firing. The watcher must therefore exist before the command runs, or nothing would
  // close the box.
  BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(5);
  }
  std::vector<SeenBox> seen;

 private:
  void Look() {
    // The cast gives null when there is no modal widget or it is not a message box; the next tick
    // then looks again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    const auto buttons = box->standardButtons();
    Kind kind = Kind::Other;
    // Warnings and questions share the same icon, so only the set of buttons tells them apart.
    if (box->icon() == QMessageBox::Warning && buttons == QMessageBox::Ok) kind = Kind::Warning;
    if (box->icon() == QMessageBox::Warning && buttons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel))
      kind = Kind::Question;
    if (box->icon() == QMessageBox::NoIcon && buttons == QMessageBox::Ok) kind = Kind::Notice;
    // Recorded before the click below, which closes the box and lets the command go on to its next
    // one.
    seen.push_back({kind, box->windowTitle().toStdString(), box->text().toStdString()});
    // Cancel is tried first, so questions are cancelled as the scenarios require. The final reject
    // closes a box with neither button, which would otherwise keep the test waiting.
    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
      cancel->click();
    else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
      ok->click();
    else
      box->reject();
  }
  QTimer timer_;
};

TEST_P(ShownTexts, ThroughQtMessageBoxes) {
  // The parent and the boxes are declared before the rig, so they are destroyed after it and the
  // editor never outlives them.
  QWidget parent;
  platform::qt::MessageBoxes boxes(&parent);
  Rig r(&boxes);
  BoxWatcher watcher;
  GetParam().run(r);
  ExpectBoxes(watcher.seen, GetParam().boxes, r, true);
}

// The scenario names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MessageBoxes, ShownTexts, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// Captions and progress labels

TEST(Captions, NameTheFileAndShowEachConversionsProgress) {
  Rig r;
  EXPECT_EQ(r.window.caption, expected::Caption(expected::kUntitled));
  r.log.entries.clear();
  test_support::WriteBytes(r.dir / "A.TXT", "\xA1");
  tis::OnStartUp(r.editor, r.dir / "A.TXT");
  // 250 codes: the captions come before the codes 1, 101, 201 and 250.
  r.clipboard.text = std::string(250, '\xA1');
  r.Run(tis::Command::EditPasteTIS);
  r.Run(tis::Command::EditCopyTIS);

  const auto progress = [](const std::string& label) {
    std::vector<std::string> captions;
    // With 250 codes the whole-number percentages are 100*1/250 = 0, 100*101/250 = 40, 100*201/250
    // = 80 and 100.
    for (int percent : {0, 40, 80, 100}) captions.push_back(expected::Progress(label, percent));
    return captions;
  };
  // The file holds a single code, which is both the first and the last, so its conversion shows
  // one caption at 100% before the file name appears.
  std::vector<std::string> wanted = {expected::Caption(expected::kUntitled),  // New at start-up
                                     expected::Progress(expected::kConvertingLabel, 100),
                                     expected::Caption("A.TXT")};
  // Paste reports two passes, checking the clipboard and converting, while Copy reports only the
  // conversion. Both must put the file's caption back afterwards.
  for (const auto& part : {progress(expected::kCheckingClipboardLabel), progress(expected::kConvertingLabel),
                           std::vector<std::string>{expected::Caption("A.TXT")},
                           progress(expected::kConvertingLabel),
                           std::vector<std::string>{expected::Caption("A.TXT")}})
    wanted.insert(wanted.end(), part.begin(), part.end());
  std::vector<std::string> captions;
  // 9 is the length of the prefix "caption: ".
  for (const std::string& e : r.log.With("caption: ")) captions.push_back(e.substr(9));
  EXPECT_EQ(captions, wanted);
}

// ---------------------------------------------------------------------------------
// The file dialog, through the real Qt dialog

struct SeenDialog {
  std::string title;
  std::vector<std::string> filters;
  std::string selectedFilter;
};

TEST(FileDialog, OpenAndSaveAsShowTheirTitlesAndTheFilterList) {
  platform::qt::FileDialog dialog(nullptr);
  Rig r(nullptr, &dialog);
  std::vector<SeenDialog> seen;
  QTimer timer;
  // Works as BoxWatcher does: the timer fires inside the dialog's own event loop, records what is
  // shown and rejects the dialog, so the blocked command returns as if the user had cancelled.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible()) return;
    SeenDialog s{shown->windowTitle().toStdString(), {}, shown->selectedNameFilter().toStdString()};
    for (const QString& f : shown->nameFilters()) s.filters.push_back(f.toStdString());
    seen.push_back(s);
    shown->reject();
  });
  timer.start(5);
  r.Run(tis::Command::FileOpen);
  Typed(r);
  r.Run(tis::Command::FileSaveAs);
  // Guards the indexing below, and shows that each of the two commands brought up exactly one
  // dialog.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, expected::kOpenTitle);
  EXPECT_EQ(seen[1].title, expected::kSaveAsTitle);
  for (const SeenDialog& s : seen) {
    EXPECT_EQ(s.filters, expected::kFilterDescriptions);
    EXPECT_EQ(s.selectedFilter, expected::kFilterDescriptions.at(0));
  }
}

// The flags each command sets, through the fake dialog, which keeps them.
TEST(FileDialog, OpenAndSaveAsSetTheirFlags) {
  Rig r;
  // An empty optional is a cancelled dialog, so no file is touched. The flags are read right after
  // each command because the next one replaces them.
  r.dialog.choices = {std::nullopt};
  r.Run(tis::Command::FileOpen);
  EXPECT_EQ(r.dialog.flags, expected::kOpenFlags);
  r.dialog.choices = {std::nullopt};
  r.Run(tis::Command::FileSaveAs);
  EXPECT_EQ(r.dialog.flags, expected::kSaveAsFlags);
}

}  // namespace
