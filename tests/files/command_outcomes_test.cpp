// The effects of Open, Save, Save As and the command-line file, one case per outcome:
// the text area, FileName, Modified, DataLost and the caption afterwards, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/commands.h"
#include "app/startup.h"
#include "fake/fake_desktop.h"
#include "files/file_test_util.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"

namespace {

namespace expected = test_support::expected;
using platform::Answer;
using testutil::Hex;
using testutil::ReadBytes;
using testutil::WriteBytes;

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
  kFresh,             // as after start-up
  kUntitledModified,  // typed into after start-up
  kLossyModified,     // loaded from OLD.TXT (which lost data), then typed into
  kCleanModified,     // loaded from OLD.TXT (which lost nothing), then typed into
  kUnwritable,        // named on the command line in a missing folder, then typed into
  kProgramStart,      // nothing yet: the command is the start-up with a command line
};

enum class Command { kOpen, kSave, kSaveAs, kCommandLine };

// What a column holds afterwards. kLoaded: the chosen file, converted. kChosen: the
// path the dialog or the command line gave.
enum class Text { kSameText, kLoaded, kEmpty };
enum class Name { kSameName, kChosen, kUntitled };
enum class Flag { kSame, kFalse, kTrue };
// kUntouched: not written at all. kNamesFile: written, and showing the title of FileName
// afterwards (so "(無題)" after New, the old title after a failed save).
enum class Caption { kUntouched, kNamesFile };

struct Outcome {
  const char* name;
  Start start;
  Command command;
  std::vector<Answer> answers;                    // to the questions, in order
  std::vector<std::optional<std::string>> choices;  // dialog choices in the folder; nullopt cancels
  std::string commandLine;                        // in the folder, for kCommandLine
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
    {"Open_QuerySaveCancelled", kLossyModified, kOpen, {Answer::Cancel}, {}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"Open_QuerySaveYesButSaveAsCancelled", kLossyModified, kOpen, {Answer::Yes}, {std::nullopt}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"Open_DialogCancelled", kLossyModified, kOpen, {Answer::No}, {std::nullopt}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"Open_FileLoaded", kLossyModified, kOpen, {Answer::No}, {"CLEAN.TXT"}, "",
     kLoaded, kChosen, kFalse, kFalse, kNamesFile},
    {"Open_FileThatLosesDataLoaded", kFresh, kOpen, {}, {"LOSSY.TXT"}, "",
     kLoaded, kChosen, kFalse, kTrue, kNamesFile},
    {"Open_FileOfTheLargestSizeLoaded", kFresh, kOpen, {}, {"LARGEST.TXT"}, "",
     kLoaded, kChosen, kFalse, kFalse, kNamesFile},
    {"Open_FileTooLarge", kLossyModified, kOpen, {Answer::No}, {"BIG.TXT"}, "",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    {"Open_FileWithoutThai", kLossyModified, kOpen, {Answer::No}, {"NOTHAI.TXT"}, "",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    {"Open_FileUnreadable", kLossyModified, kOpen, {Answer::No}, {"GONE.TXT"}, "",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    // Save
    {"Save_UntitledNotModified", kFresh, kSave, {}, {}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"Save_UntitledModifiedIsSaveAs", kUntitledModified, kSave, {}, {"SAVED.TXT"}, "",
     kSameText, kChosen, kFalse, kFalse, kNamesFile, "SAVED.TXT"},
    {"Save_UntitledModifiedIsSaveAsCancelled", kUntitledModified, kSave, {}, {std::nullopt}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"Save_FileWritten", kCleanModified, kSave, {}, {}, "",
     kSameText, kSameName, kFalse, kFalse, kNamesFile, "OLD.TXT"},
    {"Save_DataLostAnswerYesWritten", kLossyModified, kSave, {Answer::Yes}, {}, "",
     kSameText, kSameName, kFalse, kFalse, kNamesFile, "OLD.TXT"},
    {"Save_WriteFailure", kUnwritable, kSave, {}, {}, "",
     kSameText, kSameName, kSame, kSame, kNamesFile},
    {"Save_DataLostAnswerNoIsSaveAs", kLossyModified, kSave, {Answer::No}, {"SAVED.TXT"}, "",
     kSameText, kChosen, kFalse, kFalse, kNamesFile, "SAVED.TXT"},
    {"Save_DataLostAnswerNoSaveAsCancelled", kLossyModified, kSave, {Answer::No}, {std::nullopt}, "",
     kSameText, kSameName, kSame, kSame, kNamesFile},
    {"Save_DataLostAnswerCancel", kLossyModified, kSave, {Answer::Cancel}, {}, "",
     kSameText, kSameName, kSame, kTrue, kNamesFile},
    // Save As
    {"SaveAs_DialogCancelled", kLossyModified, kSaveAs, {}, {std::nullopt}, "",
     kSameText, kSameName, kSame, kSame, kUntouched},
    {"SaveAs_FileWritten", kLossyModified, kSaveAs, {}, {"SAVED.TXT"}, "",
     kSameText, kChosen, kFalse, kFalse, kNamesFile, "SAVED.TXT"},
    {"SaveAs_OverItsOwnSourceWithoutTheDataLostQuestion", kLossyModified, kSaveAs, {}, {"OLD.TXT"}, "",
     kSameText, kChosen, kFalse, kFalse, kNamesFile, "OLD.TXT"},
    {"SaveAs_WriteFailure", kLossyModified, kSaveAs, {}, {"MISSING/B.TXT"}, "",
     kSameText, kSameName, kSame, kSame, kNamesFile},
    // The file named on the command line
    {"CommandLine_FileLoaded", kProgramStart, kCommandLine, {}, {}, "CLEAN.TXT",
     kLoaded, kChosen, kFalse, kFalse, kNamesFile},
    {"CommandLine_FileThatLosesDataLoaded", kProgramStart, kCommandLine, {}, {}, "LOSSY.TXT",
     kLoaded, kChosen, kFalse, kTrue, kNamesFile},
    {"CommandLine_FileTooLarge", kProgramStart, kCommandLine, {}, {}, "BIG.TXT",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    {"CommandLine_FileWithoutThai", kProgramStart, kCommandLine, {}, {}, "NOTHAI.TXT",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    {"CommandLine_FileUnreadable", kProgramStart, kCommandLine, {}, {}, "FOLDER",
     kEmpty, kUntitled, kFalse, kFalse, kNamesFile},
    {"CommandLine_NoSuchFile", kProgramStart, kCommandLine, {}, {}, "NEW FILE.TXT",
     kEmpty, kChosen, kFalse, kFalse, kNamesFile},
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
    if (start == kProgramStart) return;
    tis::OnStartUp(d.editor, "");
    switch (start) {
      case kLossyModified:
      case kCleanModified:
        WriteBytes(dir / "OLD.TXT", start == kLossyModified ? kLossyBytes : kCleanBytes);
        tis::OnStartUp(d.editor, dir / "OLD.TXT");
        ASSERT_EQ(d.state().DataLost, start == kLossyModified);
        break;
      case kUnwritable:
        tis::OnStartUp(d.editor, dir / "MISSING/A.TXT");
        break;
      default:
        break;
    }
    if (start != kFresh) d.textArea.ReplaceAllUndoable(d.textArea.text + "j");
    ASSERT_EQ(d.state().Modified, start != kFresh);
  }

  fake::Desktop d;
  testutil::TempDir dir;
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
    case kOpen: tis::RunCommand(d.editor, tis::Command::FileOpen); break;
    case kSave: tis::RunCommand(d.editor, tis::Command::FileSave); break;
    case kSaveAs: tis::RunCommand(d.editor, tis::Command::FileSaveAs); break;
    case kCommandLine: tis::OnStartUp(d.editor, dir / o.commandLine); break;
  }
  EXPECT_TRUE(d.messages.answers.empty()) << "a question the row answers was not asked";
  EXPECT_TRUE(d.dialog.choices.empty()) << "a dialog the row chooses in was not shown";
  EXPECT_TRUE(d.log.With("question unanswered").empty()) << "a question the row does not answer";

  const std::string chosen =
      o.command == kCommandLine ? dir / o.commandLine : o.choices.empty() || !o.choices.back() ? "" : dir / *o.choices.back();
  switch (o.text) {
    case kSameText: EXPECT_EQ(Hex(d.textArea.text), Hex(textBefore)) << "text area"; break;
    case kLoaded: EXPECT_EQ(Hex(d.textArea.text), Hex(KeymappedOf(ReadBytes(chosen)))) << "text area"; break;
    case kEmpty: EXPECT_EQ(Hex(d.textArea.text), "") << "text area"; break;
  }
  switch (o.fileName) {
    case kSameName: EXPECT_EQ(d.state().FileName, nameBefore); break;
    case kChosen: EXPECT_EQ(d.state().FileName, chosen); break;
    case kUntitled: EXPECT_EQ(d.state().FileName, expected::kUntitled); break;
  }
  const auto expectFlag = [](Flag flag, bool now, bool before, const char* what) {
    EXPECT_EQ(now, flag == kSame ? before : flag == kTrue) << what;
  };
  expectFlag(o.modified, d.state().Modified, modifiedBefore, "Modified");
  expectFlag(o.dataLost, d.state().DataLost, dataLostBefore, "DataLost");
  if (o.caption == kUntouched) {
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
