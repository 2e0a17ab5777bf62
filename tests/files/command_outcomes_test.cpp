// SPDX-License-Identifier: MIT
// The effects of Open, Save, Save As and the command-line file, one case per outcome:
// the text area, FileName, Modified, DataLost and the caption afterwards, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/commands.h"
#include "app/startup.h"
#include "support/fake_desktop.h"
#include "support/files.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"

namespace {

namespace expected = test_support::expected;
using platform::Answer;
using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;
namespace fake = test_support::fake;

// The files every case finds in its folder. The names the cases choose that are not
// here (GONE.TXT, SAVED.TXT, MISSING/...) name nothing.
const std::string kCleanBytes = "\xA1\xD2\xB4\r\n\xE0";  // Thai with a line break
const std::string kLossyBytes = "\xA1x\xD2";              // a Latin letter is lost
std::string ThaiBytes(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "\xA1\xD2\xB4\xE0\r\n";
  s.resize(n);
  return s;
}

// TIS-620 to keymapped codes by the tables' rows, and back.
std::string KeymappedOf(const std::string& tis620) {
  std::string out;
  for (unsigned char c : tis620) out += c <= 0x20 ? char(c) : char(expected::TISToKey(c));
  return out;
}
std::string TISOf(const std::string& keymapped) {
  std::string out;
  for (unsigned char c : keymapped) out += c < 0x20 ? char(c) : char(expected::KeyToTIS(c));
  return out;
}

std::string TitleOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// How the document stands before the command.
enum class Start {
  Fresh,             // as after start-up
  UntitledModified,  // typed into after start-up
  LossyModified,     // loaded from OLD.TXT (which lost data), then typed into
  CleanModified,     // loaded from OLD.TXT (which lost nothing), then typed into
  Unwritable,        // named on the command line in a missing folder, then typed into
  ProgramStart,      // nothing yet: the command is the start-up with a command line
};

enum class Command { Open, Save, SaveAs, CommandLine };

// What a column holds afterwards. Loaded: the chosen file, converted. Chosen: the
// path the dialog or the command line gave.
enum class Text { SameText, Loaded, Empty };
enum class Name { SameName, Chosen, Untitled };
enum class Flag { Same, False, True };
// Untouched: not written at all. NamesFile: written, and showing the title of FileName
// afterwards (so "(無題)" after New, the old title after a failed save).
enum class Caption { Untouched, NamesFile };

struct Outcome {
  const char* name;
  Start start;
  Command command;
  std::vector<Answer> answers;                    // to the questions, in order
  std::vector<std::optional<std::string>> choices;  // dialog choices in the folder; nullopt cancels
  std::string commandLine;                        // in the folder, for CommandLine
  Text text;
  Name fileName;
  Flag modified, dataLost;
  Caption caption;
  const char* writtenTo = nullptr;  // the file that holds the document afterwards, if any
  friend void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }
};

using enum Start;
using enum Command;
using enum Text;
using enum Name;
using enum Flag;
using enum Caption;

const Outcome kOutcomes[] = {
    // Open
    {"Open_QuerySaveCancelled", LossyModified, Open, {Answer::Cancel}, {}, "",
     SameText, SameName, Same, Same, Untouched},
    {"Open_QuerySaveYesButSaveAsCancelled", LossyModified, Open, {Answer::Yes}, {std::nullopt}, "",
     SameText, SameName, Same, Same, Untouched},
    {"Open_DialogCancelled", LossyModified, Open, {Answer::No}, {std::nullopt}, "",
     SameText, SameName, Same, Same, Untouched},
    {"Open_FileLoaded", LossyModified, Open, {Answer::No}, {"CLEAN.TXT"}, "",
     Loaded, Chosen, False, False, NamesFile},
    {"Open_FileThatLosesDataLoaded", Fresh, Open, {}, {"LOSSY.TXT"}, "",
     Loaded, Chosen, False, True, NamesFile},
    {"Open_FileOfTheLargestSizeLoaded", Fresh, Open, {}, {"LARGEST.TXT"}, "",
     Loaded, Chosen, False, False, NamesFile},
    {"Open_FileTooLarge", LossyModified, Open, {Answer::No}, {"BIG.TXT"}, "",
     Empty, Untitled, False, False, NamesFile},
    {"Open_FileWithoutThai", LossyModified, Open, {Answer::No}, {"NOTHAI.TXT"}, "",
     Empty, Untitled, False, False, NamesFile},
    {"Open_FileUnreadable", LossyModified, Open, {Answer::No}, {"GONE.TXT"}, "",
     Empty, Untitled, False, False, NamesFile},
    // Save
    {"Save_UntitledNotModified", Fresh, Save, {}, {}, "",
     SameText, SameName, Same, Same, Untouched},
    {"Save_UntitledModifiedIsSaveAs", UntitledModified, Save, {}, {"SAVED.TXT"}, "",
     SameText, Chosen, False, False, NamesFile, "SAVED.TXT"},
    {"Save_UntitledModifiedIsSaveAsCancelled", UntitledModified, Save, {}, {std::nullopt}, "",
     SameText, SameName, Same, Same, Untouched},
    {"Save_FileWritten", CleanModified, Save, {}, {}, "",
     SameText, SameName, False, False, NamesFile, "OLD.TXT"},
    {"Save_DataLostAnswerYesWritten", LossyModified, Save, {Answer::Yes}, {}, "",
     SameText, SameName, False, False, NamesFile, "OLD.TXT"},
    {"Save_WriteFailure", Unwritable, Save, {}, {}, "",
     SameText, SameName, Same, Same, NamesFile},
    {"Save_DataLostAnswerNoIsSaveAs", LossyModified, Save, {Answer::No}, {"SAVED.TXT"}, "",
     SameText, Chosen, False, False, NamesFile, "SAVED.TXT"},
    {"Save_DataLostAnswerNoSaveAsCancelled", LossyModified, Save, {Answer::No}, {std::nullopt}, "",
     SameText, SameName, Same, Same, NamesFile},
    {"Save_DataLostAnswerCancel", LossyModified, Save, {Answer::Cancel}, {}, "",
     SameText, SameName, Same, True, NamesFile},
    // Save As
    {"SaveAs_DialogCancelled", LossyModified, SaveAs, {}, {std::nullopt}, "",
     SameText, SameName, Same, Same, Untouched},
    {"SaveAs_FileWritten", LossyModified, SaveAs, {}, {"SAVED.TXT"}, "",
     SameText, Chosen, False, False, NamesFile, "SAVED.TXT"},
    {"SaveAs_OverItsOwnSourceWithoutTheDataLostQuestion", LossyModified, SaveAs, {}, {"OLD.TXT"}, "",
     SameText, Chosen, False, False, NamesFile, "OLD.TXT"},
    {"SaveAs_WriteFailure", LossyModified, SaveAs, {}, {"MISSING/B.TXT"}, "",
     SameText, SameName, Same, Same, NamesFile},
    // The file named on the command line
    {"CommandLine_FileLoaded", ProgramStart, CommandLine, {}, {}, "CLEAN.TXT",
     Loaded, Chosen, False, False, NamesFile},
    {"CommandLine_FileThatLosesDataLoaded", ProgramStart, CommandLine, {}, {}, "LOSSY.TXT",
     Loaded, Chosen, False, True, NamesFile},
    {"CommandLine_FileTooLarge", ProgramStart, CommandLine, {}, {}, "BIG.TXT",
     Empty, Untitled, False, False, NamesFile},
    {"CommandLine_FileWithoutThai", ProgramStart, CommandLine, {}, {}, "NOTHAI.TXT",
     Empty, Untitled, False, False, NamesFile},
    {"CommandLine_FileUnreadable", ProgramStart, CommandLine, {}, {}, "FOLDER",
     Empty, Untitled, False, False, NamesFile},
    {"CommandLine_NoSuchFile", ProgramStart, CommandLine, {}, {}, "NEW FILE.TXT",
     Empty, Chosen, False, False, NamesFile},
};

class CommandOutcome : public testing::TestWithParam<Outcome> {
 protected:
  void SetUp() override {
    WriteBytes(dir / "CLEAN.TXT", kCleanBytes);
    WriteBytes(dir / "LOSSY.TXT", kLossyBytes);
    WriteBytes(dir / "LARGEST.TXT", ThaiBytes(expected::kLargestFile));
    WriteBytes(dir / "BIG.TXT", ThaiBytes(expected::kLargestFile + 1));
    WriteBytes(dir / "NOTHAI.TXT", "  \r\n");
    ASSERT_EQ(::mkdir((dir / "FOLDER").c_str(), 0755), 0);
  }

  // Brings the document to `start`; the typing is one code more after the load.
  void Begin(Start start) {
    if (start == ProgramStart) return;
    tis::OnStartUp(d.editor, "");
    switch (start) {
      case LossyModified:
      case CleanModified:
        WriteBytes(dir / "OLD.TXT", start == LossyModified ? kLossyBytes : kCleanBytes);
        tis::OnStartUp(d.editor, dir / "OLD.TXT");
        ASSERT_EQ(d.state().DataLost, start == LossyModified);
        break;
      case Unwritable:
        tis::OnStartUp(d.editor, dir / "MISSING/A.TXT");
        break;
      default:
        break;
    }
    if (start != Fresh) d.textArea.ReplaceAllUndoable(d.textArea.text + "j");
    ASSERT_EQ(d.state().Modified, start != Fresh);
  }

  fake::Desktop d;
  test_support::TempDir dir;
};

TEST_P(CommandOutcome, LeavesTheDocumentAsItsRowSays) {
  const Outcome& o = GetParam();
  ASSERT_NO_FATAL_FAILURE(Begin(o.start));
  const std::string textBefore = d.textArea.text, nameBefore = d.state().FileName;
  const bool modifiedBefore = d.state().Modified, dataLostBefore = d.state().DataLost;
  const int captionWrites = d.window.captionWrites;
  const std::string oldBytes = ReadBytes(dir / "OLD.TXT");

  d.messages.answers.assign(o.answers.begin(), o.answers.end());
  for (const auto& choice : o.choices)
    d.dialog.choices.push_back(choice ? std::optional<std::string>(dir / *choice) : std::nullopt);
  switch (o.command) {
    case Open: tis::RunCommand(d.editor, tis::Command::FileOpen); break;
    case Save: tis::RunCommand(d.editor, tis::Command::FileSave); break;
    case SaveAs: tis::RunCommand(d.editor, tis::Command::FileSaveAs); break;
    case CommandLine: tis::OnStartUp(d.editor, dir / o.commandLine); break;
  }
  EXPECT_TRUE(d.messages.answers.empty()) << "a question the row answers was not asked";
  EXPECT_TRUE(d.dialog.choices.empty()) << "a dialog the row chooses in was not shown";
  EXPECT_TRUE(d.log.With("question unanswered").empty()) << "a question the row does not answer";

  const std::string chosen =
      o.command == CommandLine ? dir / o.commandLine : o.choices.empty() || !o.choices.back() ? "" : dir / *o.choices.back();
  switch (o.text) {
    case SameText: EXPECT_EQ(Hex(d.textArea.text), Hex(textBefore)) << "text area"; break;
    case Loaded: EXPECT_EQ(Hex(d.textArea.text), Hex(KeymappedOf(ReadBytes(chosen)))) << "text area"; break;
    case Empty: EXPECT_EQ(Hex(d.textArea.text), "") << "text area"; break;
  }
  switch (o.fileName) {
    case SameName: EXPECT_EQ(d.state().FileName, nameBefore); break;
    case Chosen: EXPECT_EQ(d.state().FileName, chosen); break;
    case Untitled: EXPECT_EQ(d.state().FileName, expected::kUntitled); break;
  }
  const auto expectFlag = [](Flag flag, bool now, bool before, const char* what) {
    EXPECT_EQ(now, flag == Same ? before : flag == True) << what;
  };
  expectFlag(o.modified, d.state().Modified, modifiedBefore, "Modified");
  expectFlag(o.dataLost, d.state().DataLost, dataLostBefore, "DataLost");
  if (o.caption == Untouched) {
    EXPECT_EQ(d.window.captionWrites, captionWrites) << "the caption was written: " << d.window.caption;
  } else {
    EXPECT_GT(d.window.captionWrites, captionWrites) << "the caption was not written";
    EXPECT_EQ(d.window.caption, expected::Caption(TitleOf(d.state().FileName)));
  }

  // What is on disk: the document where the row writes it, and nothing anywhere else.
  if (o.writtenTo) {
    EXPECT_EQ(Hex(ReadBytes(dir / o.writtenTo)), Hex(TISOf(textBefore))) << o.writtenTo;
  }
  if (!o.writtenTo || std::string(o.writtenTo) != "OLD.TXT") {
    EXPECT_EQ(Hex(ReadBytes(dir / "OLD.TXT")), Hex(oldBytes)) << "OLD.TXT";
  }
  if (!o.writtenTo || std::string(o.writtenTo) != "SAVED.TXT") {
    EXPECT_FALSE(std::filesystem::exists(dir / "SAVED.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(FileCommands, CommandOutcome, testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
