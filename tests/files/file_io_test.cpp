// SPDX-License-Identifier: MIT
// ReadFile and WriteFile on real files: what the user sees, in order, and what is on
// disk afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <random>

#include "app/startup.h"
#include "support/fake_desktop.h"
#include "support/child_process.h"
#include "files/file_io.h"
#include "support/files.h"
#include "support/expected_texts.h"
#include "support/traced_child.h"

namespace {

using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;
namespace fake = test_support::fake;

// Seen() and the child reports are compared as whole strings, so these must equal the entries the
// fake desktop logs, prefix included.
const std::string kBusy = "pointer: busy";
const std::string kDefault = "pointer: default";
const std::string kUnconvertible = "warning: " + test_support::expected::kUnconvertible;
const std::string kNoThai = "warning: " + test_support::expected::kNoThaiInFile;
const std::string kReadError = "warning: " + test_support::expected::kReadError;
const std::string kWriteError = "warning: " + test_support::expected::kWriteError;

// A function rather than a constant, because the message names the file and each test gets its
// path at run time.
std::string TooLarge(const std::string& path) { return "warning: " + test_support::expected::TooLarge(path); }

// TIS-620 Thai with line breaks, `n` bytes.
std::string ThaiFile(std::size_t n) {
  // The loop appends whole 10-byte lines (8 Thai codes, CR, LF) and may overshoot. For 32761 it
  // stops at 32770 and the resize cuts back to 32761, so the last byte is a lone \xA1. 32760 is a
  // multiple of 10 and ends on a full line break.
  std::string s;
  const std::string line = "\xA1\xD2\xB4\xE0\xE6\xE4\xD3\xBE\r\n";
  while (s.size() < n) s += line;
  s.resize(n);
  return s;
}

// A document that was loaded from elsewhere, with DataLost set, so that each outcome
// shows which fields it writes.
class FileIO : public testing::Test {
 protected:
  // The order matters. The document is set up first, and only then are the log and caption count
  // cleared and the change count taken, so that what a test sees comes from its own call.
  // ReadFailuresChangeNothingAndNeverBlock also calls this directly to start over for each path.
  void SetUp() override {
    tis::OnStartUp(d.editor, "");
    d.textArea.SetText("previous");
    fake::Load(d.editor, "/before/B.TXT", true);  // Modified: set by the text's change
    d.log.entries.clear();
    d.window.captionWrites = 0;
    changes = d.textArea.changes;
  }
  // What the user saw, without the progress captions.
  Lines Seen() const {
    // rfind with position 0 can match only at the start of the entry, so this is a prefix test.
    // The progress captions are checked apart, through captionWrites.
    Lines out;
    for (const auto& e : d.log.entries)
      if (e.rfind("caption: ", 0) != 0) out.push_back(e);
    return out;
  }
  // DataLost is left out on purpose, because the two kinds of refusal differ. A file that is too
  // large or has no Thai clears it, while a file that cannot be read leaves it set. Callers check
  // it themselves.
  void ExpectUnchanged() {
    EXPECT_EQ(d.textArea.text, "previous");
    EXPECT_EQ(d.state().FileName, "/before/B.TXT");
    EXPECT_TRUE(d.state().Modified);
  }

  fake::Desktop d;
  test_support::TempDir dir;
  // The text area's change count when SetUp ended; tests compare against it rather than against
  // zero, because SetUp itself changes the text.
  int changes = 0;
};

// ---------------------------------------------------------------------------------
// Reading

struct ReadRow {
  // Becomes the suffix of the generated test name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::string bytes;
  bool refused;
  Lines messages;  // shown while the pointer is busy, in order ("too large" names the path)
  // nullopt means loaded but not compared here. In refused rows the value is not looked at, since
  // ExpectUnchanged checks the old text instead.
  std::optional<std::string> text;  // the text area afterwards, when loaded and checked here
  // Compared in refused rows too. The fixture starts with DataLost true, so a false here shows
  // that the call cleared it.
  bool dataLost;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a dump
// of the struct's bytes.
void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }

class ReadOutcome : public FileIO, public testing::WithParamInterface<ReadRow> {};

TEST_P(ReadOutcome, StateMessagesAndPointer) {
  const ReadRow& row = GetParam();
  const std::string path = dir / "A.TXT";
  WriteBytes(path, row.bytes);
  // ReadFile returns true when the file was not loaded, so the result equals `refused` directly.
  EXPECT_EQ(tis::ReadFile(d.editor, path), row.refused);

  // Warnings about the content come between busy and default. Read failures are ordered the other
  // way, with their message after the pointer is back.
  Lines expected{kBusy};
  // The table is built before the temporary folder exists, so "too large" stands in for the
  // message until the path is known.
  for (const auto& m : row.messages) expected.push_back(m == "too large" ? TooLarge(path) : m);
  expected.push_back(kDefault);
  EXPECT_EQ(Seen(), expected);
  EXPECT_FALSE(d.window.busy);
  EXPECT_EQ(d.state().DataLost, row.dataLost);
  if (row.refused) {
    ExpectUnchanged();
  } else {
    if (row.text) {
      EXPECT_EQ(d.textArea.text, *row.text) << Hex(d.textArea.text);
    }
    EXPECT_EQ(d.state().FileName, path);
    EXPECT_TRUE(d.state().Modified) << "the change notification sets it; the caller clears it";
    // Emptying the text area first and filling it afterwards would count 2 and fail here.
    EXPECT_EQ(d.textArea.changes, changes + 1) << "one assignment for the load";
  }
}

// The control-code row passes a length of 7 because a plain literal would end at its NUL. "\xA1"
// "ab" is split because the hex escape would otherwise swallow the a and b. In that row \xA1 gives
// d, \xD2 gives k, and each of a, b and c gives a space; with the real space this makes "d  k  ",
// six characters for six bytes.
INSTANTIATE_TEST_SUITE_P(
    ReadFile, ReadOutcome,
    testing::Values(
        ReadRow{"EmptyFileEmptiesTheTextArea", "", false, {}, "", false},
        ReadRow{"ExactlyTheLimitIsLoaded", ThaiFile(32760), false, {}, std::nullopt, false},
        ReadRow{"OneByteOverTheLimitIsRefusedUnread", ThaiFile(32761), true, {"too large"}, "", false},
        ReadRow{"SpacesAndLineBreaksHaveNoThai", "  \r\n \r\n\t ", true, {kNoThai}, "", false},
        ReadRow{"LettersOnlyWarnThenHaveNoThai", "Hello world", true, {kUnconvertible, kNoThai}, "",
                false},
        ReadRow{"ThaiWithLettersWarnsOnceAndLosesData", "\xA1" "ab\xD2 c", false, {kUnconvertible},
                "d  k  ", true},
        ReadRow{"CtrlZAndNulDoNotEndTheFile", std::string("\xA1\x1A\xD2\0\xB4\r\n", 7),
                false, {}, std::string("d\x1Ak\0f\r\n", 7), false}),
    [](const testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// The 32760-byte row's text is long; check it on its own against the table.
TEST_F(FileIO, LoadOfTheLargestFileGivesEveryCodeBack) {
  const std::string path = dir / "MAX.TXT";
  const std::string bytes = ThaiFile(32760);
  WriteBytes(path, bytes);
  ASSERT_FALSE(tis::ReadFile(d.editor, path));
  // One character per byte, line breaks included. A mismatch stops the test here, before the long
  // comparison.
  ASSERT_EQ(d.textArea.text.size(), bytes.size());
  // Converting back with the test support's table checks the load without going through WriteFile.
  EXPECT_EQ(test_support::ToTISByTable(d.textArea.text), bytes);
  EXPECT_GT(d.window.captionWrites, 0) << "the conversion shows its progress";
}

TEST_F(FileIO, TooLargeFileChangesNoCaption) {
  const std::string path = dir / "BIG.TXT";
  WriteBytes(path, ThaiFile(40000));
  EXPECT_TRUE(tis::ReadFile(d.editor, path));
  // No caption at all means the size check refuses the file before any conversion starts.
  EXPECT_EQ(d.window.captionWrites, 0);
  EXPECT_EQ(d.log.With("warning"), Lines{TooLarge(path)});
}

// The largest file, grown by one byte after it was measured and before it is read: it
// is read to its new end, and too large.
TEST_F(FileIO, LargestFileThatGrowsAsItIsReadIsTooLarge) {
  const std::string path = dir / "MAX.TXT";
  WriteBytes(path, ThaiFile(32760));
  // Lives in the tracing process, where the callback below runs; it limits the growth to one byte
  // however many reads follow.
  bool grown = false;
  const auto run = test_support::RunTraced(
      [&] {
        // Runs in the traced child. Its verdict leaves only through the exit status, 0 for a
        // refusal with exactly the one warning, and _exit ends the child without running
        // destructors or the rest of the test there.
        const bool refused = tis::ReadFile(d.editor, path);
        ::_exit(refused && d.log.With("warning") == Lines{TooLarge(path)} ? 0 : 1);
      },
      [&](const test_support::SyscallStop& stop) {
        // Acts on entry to the first pread64, when the file has been measured but nothing has been
        // read. This ties the test to that system call: a reader that used another one would leave
        // `grown` false.
        if (grown || !stop.entering || stop.number != SYS_pread64) return false;
        grown = true;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // 32761 bytes long before the child is let go on.
        std::ofstream(path, std::ios::binary | std::ios::app) << "\xA1";
        return false;
      });
  if (!run) GTEST_SKIP() << "this machine does not let a process trace its child";
  // Tells a growth that never took place apart from a growth that was not noticed.
  EXPECT_TRUE(grown);
  EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0) << "not refused as too large";
}

TEST_F(FileIO, EmptyFileShowsNoProgress) {
  const std::string path = dir / "EMPTY.TXT";
  WriteBytes(path, "");
  EXPECT_FALSE(tis::ReadFile(d.editor, path));
  EXPECT_EQ(d.window.captionWrites, 0);
}

// Names that do not lead to a regular file: the read-failure message comes at once,
// after the pointer is back, and nothing of the document changes, DataLost included.
TEST_F(FileIO, ReadFailuresChangeNothingAndNeverBlock) {
  const std::string gone = dir / "GONE.TXT";
  WriteBytes(gone, "\xA1");
  ASSERT_EQ(::unlink(gone.c_str()), 0);  // deleted after it was chosen
  ASSERT_EQ(::mkdir((dir / "FOLDER").c_str(), 0755), 0);
  // Nobody opens the other end, so a plain blocking open of this FIFO for reading would wait for a
  // writer.
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0644), 0);
  WriteBytes(dir / "PLAIN", "\xA1");
  ASSERT_EQ(::symlink("NOWHERE", (dir / "DANGLING").c_str()), 0);
  // Besides the names made above: a device whose data never ends, a path that uses a regular file
  // as a folder, and an empty name.
  const std::string cases[] = {gone, dir / "FOLDER", dir / "FIFO", "/dev/zero", dir / "PLAIN/x",
                               dir / "DANGLING", ""};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // Resets the log and the document, so that each path is judged alone and not on the entries of
    // the one before.
    SetUp();
    ::alarm(20);  // a blocked open would end the test here rather than hang it
    EXPECT_TRUE(tis::ReadFile(d.editor, path));
    ::alarm(0);
    // The whole list is compared, so a second message or a message shown while the pointer is
    // still busy fails too.
    EXPECT_EQ(Seen(), (Lines{kBusy, kDefault, kReadError}));
    ExpectUnchanged();
    // Still true as SetUp left it; a read that never got the bytes has no finding about loss to
    // record.
    EXPECT_TRUE(d.state().DataLost);
    EXPECT_EQ(d.window.captionWrites, 0);
  }
}

TEST_F(FileIO, TextAreaRefusingTheTextIsAReadFailure) {
  const std::string path = dir / "A.TXT";
  WriteBytes(path, "\xA1\xD2");
  // The file itself is readable and has Thai, so the only thing that can fail is handing the
  // converted text to the text area.
  d.textArea.failSetText = true;
  EXPECT_TRUE(tis::ReadFile(d.editor, path));
  EXPECT_EQ(d.log.entries.back(), kReadError);
  // The old name must survive, or a later save would go to a file whose text was never shown.
  EXPECT_EQ(d.state().FileName, "/before/B.TXT");
  EXPECT_TRUE(d.state().DataLost);
  EXPECT_FALSE(d.window.busy);
}

TEST_F(FileIO, LoadWithoutLossClearsAnEarlierDataLost) {
  const std::string path = dir / "A.TXT";
  WriteBytes(path, "\xA1\xD2");
  // Guards the starting point: were the flag already false, the check after the load would prove
  // nothing.
  ASSERT_TRUE(d.state().DataLost);
  EXPECT_FALSE(tis::ReadFile(d.editor, path));
  EXPECT_FALSE(d.state().DataLost);
}

// ---------------------------------------------------------------------------------
// Writing

TEST_F(FileIO, WriteGivesTheConvertedTextAloneWithTheUsualMode) {
  const std::string path = dir / "NEW.TXT";
  // Length 7 keeps the NUL inside the text. Control codes pass through unchanged, while d, k and f
  // become \xA1, \xD2 and \xB4, which gives the seven bytes expected below.
  d.textArea.SetText(std::string("d\r\nk\x1A\0f", 7));
  d.log.entries.clear();
  EXPECT_FALSE(tis::WriteFile(d.editor, path));
  EXPECT_EQ(ReadBytes(path), std::string("\xA1\r\n\xD2\x1A\0\xB4", 7)) << Hex(ReadBytes(path));
  EXPECT_EQ(Seen(), (Lines{kBusy, kDefault}));
  EXPECT_EQ(d.state().FileName, path);
  // Saving clears Modified itself, whereas after a load that is left to the caller.
  EXPECT_FALSE(d.state().Modified);
  EXPECT_FALSE(d.state().DataLost);
  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022 this is 0644. A temporary file created with mode 0600 and renamed into
  // place without a change of mode would fail here.
  EXPECT_EQ(test_support::ModeOf(path), 0666 & ~mask);
  EXPECT_EQ(dir.Names(), Lines{"NEW.TXT"}) << "no temporary file is left";
}

TEST_F(FileIO, CodesAbove126AreWrittenAsSpacesAfterOneWarning) {
  const std::string path = dir / "A.TXT";
  // Three codes without a counterpart, 127, 128 and 255, must give three spaces but a single
  // warning.
  d.textArea.SetText("d\x7F\x80\xFFk");
  d.log.entries.clear();
  EXPECT_FALSE(tis::WriteFile(d.editor, path));
  EXPECT_EQ(ReadBytes(path), "\xA1   \xD2") << Hex(ReadBytes(path));
  EXPECT_EQ(Seen(), (Lines{kBusy, kUnconvertible, kDefault}));
  // The flag was true before the call, so the write clears it even though codes were replaced by
  // spaces.
  EXPECT_FALSE(d.state().DataLost);
}

struct WriteFailureRow {
  const char* name;
  // A function because the folder is made anew for each test; it may also create the folder or
  // FIFO that the path names.
  std::function<std::string(const test_support::TempDir&)> target;  // makes the case, gives the path
  std::size_t textLength;
  bool converted;  // whether the conversion ran (and showed progress) before the failure
};

void PrintTo(const WriteFailureRow& row, std::ostream* os) { *os << row.name; }

class WriteFailure : public FileIO, public testing::WithParamInterface<WriteFailureRow> {};

// A failed write keeps every field, shows its message after the pointer is back, and
// leaves the folder as it was: any old file byte for byte, no temporary file.
TEST_P(WriteFailure, KeepsStateAndOldFile) {
  const auto& row = GetParam();
  const std::string old = "\xA1\xD2 old content\r\n";
  WriteBytes(dir / "A.TXT", old);
  const std::string path = row.target(dir);
  // Taken after target() has run, since that may add SUB or FIFO to the folder.
  const auto namesBefore = dir.Names();
  d.textArea.SetText(test_support::ThaiKeymapped(row.textLength));
  d.log.entries.clear();
  d.window.captionWrites = 0;
  ::alarm(20);
  // The alarm around this call ends the test if opening the FIFO for writing waits for a reader.
  EXPECT_TRUE(tis::WriteFile(d.editor, path));
  ::alarm(0);
  EXPECT_EQ(Seen(), (Lines{kBusy, kDefault, kWriteError}));
  EXPECT_EQ(d.window.captionWrites > 0, row.converted);
  EXPECT_EQ(d.state().FileName, "/before/B.TXT");
  EXPECT_TRUE(d.state().Modified);
  EXPECT_TRUE(d.state().DataLost);
  // In the rows whose target is A.TXT this shows that the refused write did not touch it; in the
  // others, that no neighbouring file was hit.
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), old) << Hex(ReadBytes(dir / "A.TXT"));
  EXPECT_EQ(dir.Names(), namesBefore);
}

// These failures are found before conversion, so `converted` is false in each row. Failures that
// come after it, while the bytes are being written, are tested in the child-process cases further
// down. The two length rows, 32761 and 32768, aim at an existing, writable A.TXT, so the length
// alone is the reason.
INSTANTIATE_TEST_SUITE_P(
    WriteFile, WriteFailure,
    testing::Values(
        WriteFailureRow{"MissingFolder", [](const test_support::TempDir& t) { return t / "MISSING/A.TXT"; }, 10,
                        false},
        WriteFailureRow{"TargetIsAFolder",
                        [](const test_support::TempDir& t) {
                          ::mkdir((t / "SUB").c_str(), 0755);
                          return t / "SUB";
                        },
                        10, false},
        WriteFailureRow{"TargetIsAFifo",
                        [](const test_support::TempDir& t) {
                          ::mkfifo((t / "FIFO").c_str(), 0644);
                          return t / "FIFO";
                        },
                        10, false},
        WriteFailureRow{"NameEndsInASlash", [](const test_support::TempDir& t) { return t.path() + "/"; }, 10,
                        false},
        WriteFailureRow{"ContentOneOverTheLargestFileThatOpens",
                        [](const test_support::TempDir& t) { return t / "A.TXT"; }, 32761, false},
        WriteFailureRow{"ContentOverTheConverterLimit", [](const test_support::TempDir& t) { return t / "A.TXT"; },
                        32768, false}),
    [](const testing::TestParamInfo<WriteFailureRow>& info) { return std::string(info.param.name); });

// The largest content that is written makes the largest file that opens again.
TEST_F(FileIO, ContentOfTheLargestFileIsWrittenAndOpensAgain) {
  const std::string path = dir / "A.TXT";
  const std::string text = test_support::ThaiKeymapped(32760);
  d.textArea.SetText(text);
  EXPECT_FALSE(tis::WriteFile(d.editor, path));
  EXPECT_EQ(ReadBytes(path).size(), 32760u);
  // Replaces the text, so that the comparison below can pass only if the read brought it back.
  d.textArea.SetText("other");
  EXPECT_FALSE(tis::ReadFile(d.editor, path));
  EXPECT_EQ(d.textArea.text, text);
}

// A text one code too long is not written, and the diagnostics say why.
TEST_F(FileIO, ContentOneOverTheLargestFileTellsWhy) {
  d.textArea.SetText(test_support::ThaiKeymapped(32761));
  EXPECT_TRUE(tis::WriteFile(d.editor, dir / "A.TXT"));
  ASSERT_EQ(d.diagnostics.reports.size(), 1u);
  // The report must hold both the actual length and the limit.
  EXPECT_NE(d.diagnostics.reports[0].find("32761"), std::string::npos) << d.diagnostics.reports[0];
  EXPECT_NE(d.diagnostics.reports[0].find("32760"), std::string::npos) << d.diagnostics.reports[0];
}

// ---------------------------------------------------------------------------------
// A UTF-8 file is read as TIS-620 all the same, and only standard error says, once,
// what it looks like and how to convert it.

struct Utf8Row {
  const char* name;
  std::string bytes;
  bool hinted;
};

void PrintTo(const Utf8Row& row, std::ostream* os) { *os << row.name; }

class Utf8Hint : public FileIO, public testing::WithParamInterface<Utf8Row> {};

TEST_P(Utf8Hint, ToldOnceOnStandardErrorOnly) {
  const auto& row = GetParam();
  // The blank and the apostrophe make the suggested command depend on correct shell quoting.
  const std::string path = dir / "it's here.txt";
  WriteBytes(path, row.bytes);
  tis::ReadFile(d.editor, path);
  const Lines seen = Seen();

  // The same bytes under a plain name, for what the window shows without any hint.
  fake::Desktop plain;
  tis::OnStartUp(plain.editor, "");
  plain.log.entries.clear();
  WriteBytes(dir / "P", row.bytes);
  tis::ReadFile(plain.editor, dir / "P");
  Lines plainSeen;
  for (const auto& e : plain.log.entries)
    if (e.rfind("caption: ", 0) != 0) plainSeen.push_back(e);
  // The two files have the same bytes and different names, so equal logs mean that neither the
  // hint nor the path reached the window.
  EXPECT_EQ(seen, plainSeen);

  std::vector<std::string> hints;
  for (const auto& r : d.diagnostics.reports)
    if (r.find("UTF-8") != std::string::npos) hints.push_back(r);
  if (!row.hinted) {
    // hints[0] is evaluated only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(hints.empty()) << hints[0];
    return;
  }
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_NE(hints[0].find(path + " looks like UTF-8"), std::string::npos) << hints[0];
  // Inside single quotes the shell has no escape for an apostrophe, so the quoting closes, adds \'
  // and opens again: it's becomes 'it'\''s'.
  EXPECT_NE(hints[0].find("tisconv -f utf8 -t tis620 '" + dir.path() + "/it'\\''s here.txt'"), std::string::npos)
      << hints[0];
}

// A hint needs both Thai and well-formed UTF-8 throughout. The last four rows contain the valid
// Thai letter E0 B8 AA but also a broken sequence: a letter cut off after two bytes, E0 80 AF (a
// slash spelled in three bytes), ED A0 80 (the surrogate U+D800), and a continuation byte with no
// lead. In the mixed row the only Thai is the digit E0 B9 91.
INSTANTIATE_TEST_SUITE_P(
    ReadFile, Utf8Hint,
    testing::Values(
        // สวัสดี ครับ with a line break
        Utf8Row{"Utf8Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5 "
                            "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A\r\n",
                true},
        Utf8Row{"Utf8ThaiAmongLatinAndJapanese", "caf\xC3\xA9 \xE3\x81\x82 \xE0\xB9\x91 \xF0\x9F\x98\x80", true},
        Utf8Row{"Tis620Thai", ThaiFile(200), false},
        Utf8Row{"Utf8WithoutThai", "caf\xC3\xA9 \xE3\x81\x82", false},
        Utf8Row{"Utf8ThaiCutShortAtTheEnd", "\xE0\xB8\xAA\xE0\xB8", false},
        Utf8Row{"Utf8ThaiAfterAnOverlongForm", "\xE0\x80\xAF\xE0\xB8\xAA", false},
        Utf8Row{"Utf8ThaiAfterASurrogate", "\xED\xA0\x80\xE0\xB8\xAA", false},
        Utf8Row{"Utf8ThaiAfterALoneContinuationByte", "\xB8\xE0\xB8\xAA", false}),
    [](const testing::TestParamInfo<Utf8Row>& info) { return std::string(info.param.name); });

// A child process reports the outcome of one WriteFile as a line of text: what the user
// saw and what the diagnostics were told.
std::string WriteInChild(const std::string& path, const std::string& text) {
  // The child builds its own desktop, because it may run as another user or under other limits and
  // can hand back only a string.
  fake::Desktop child;
  tis::OnStartUp(child.editor, "");
  child.textArea.SetText(text);
  // A name other than `path`, so that FileName in the report shows whether the write took over the
  // new name.
  child.editor.Named("/before/B.TXT");
  child.log.entries.clear();
  child.window.captionWrites = 0;
  const bool failed = tis::WriteFile(child.editor, path);
  std::string out = failed ? "failed" : "written";
  for (const auto& e : child.log.entries)
    if (e.rfind("caption: ", 0) != 0) out += " | " + e;
  // Captions are reduced to whether there were any, which tells a refusal before conversion from a
  // failure after it.
  out += child.window.captionWrites > 0 ? " | converted" : " | not converted";
  out += " | FileName=" + child.state().FileName;
  for (const auto& report : child.diagnostics.reports) out += " | told: " + report;
  return out;
}

// The exact report of WriteInChild for a refused target; the order and separators of the parts
// there must stay in step with this.
std::string RefusedBeforeConverting(const std::string& path) {
  return "failed | " + kBusy + " | " + kDefault + " | " + kWriteError +
         " | not converted | FileName=/before/B.TXT | told: cannot write " + path + ": Permission denied";
}

// The write asks the system whether this user may write, so a read-only file is
// refused before anything is converted, whatever its folder allows. As root every mode
// bit is writable, so the cases run as the unprivileged user "nobody".
TEST(WriteFileAsUser, ReadOnlyTargetIsRefusedBeforeConverting) {
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(test_support::NobodyIds(uid, gid));
  const bool root = ::geteuid() == 0;
  struct Row {
    const char* name;
    mode_t fileMode, folderMode;
    bool written;
  };
  // The writable row shows that the user reaches the folder, so the others fail for
  // the reason they name.
  for (const Row row : {Row{"writable", 0644, 0755, true}, Row{"read-only file", 0444, 0755, false},
                        Row{"read-only file in a folder that cannot be written", 0444, 0555, false},
                        Row{"read-only file in a folder open to all", 0444, 0777, false}}) {
    SCOPED_TRACE(row.name);
    test_support::TempDir dir;
    const std::string path = dir / "A.TXT";
    WriteBytes(path, "OLD\xA1");
    if (root) {
      // The file must belong to the user the child becomes, so that the owner bits of each mode
      // are the ones that decide.
      ASSERT_EQ(::chown(dir.path().c_str(), uid, gid), 0);
      ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    }
    // The mode is set after the content is written, as a 0444 file would refuse an ordinary user's
    // WriteBytes.
    ASSERT_EQ(::chmod(path.c_str(), row.fileMode), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), row.folderMode), 0);
    // The first function prepares the child and the second does the work there; this process keeps
    // its own rights, so it can read the result and go on to the next row.
    const auto out = test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); },
                                       [&] { return WriteInChild(path, "dk"); });
    ASSERT_TRUE(out.has_value());
    if (row.written) {
      EXPECT_EQ(out->substr(0, 7), "written") << *out;
      EXPECT_EQ(ReadBytes(path), "\xA1\xD2");
    } else {
      // The row with folder mode 0777 is the telling one: the folder would allow a new file to be
      // renamed over the old, so the refusal has to come from the file's own mode.
      EXPECT_EQ(*out, RefusedBeforeConverting(path));
      EXPECT_EQ(ReadBytes(path), "OLD\xA1");
    }
    EXPECT_EQ(test_support::ModeOf(path), row.fileMode);
    EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
  }
}

// A file this user may not read gives the read-failure message, as "nobody" under root.
TEST(ReadFileAsUser, FileWithoutReadPermissionIsAReadFailure) {
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(test_support::NobodyIds(uid, gid));
  // 0644 is the control showing that the child can reach the file; 0200 lets the owner write but
  // not read.
  for (const mode_t mode : {mode_t(0644), mode_t(0200)}) {
    SCOPED_TRACE(mode);
    test_support::TempDir dir;
    const std::string path = dir / "A.TXT";
    WriteBytes(path, "\xA1\xD2");
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(dir.path().c_str(), uid, gid), 0);
      ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const auto out = test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); },
                                       [&] {
                                         fake::Desktop child;
                                         tis::OnStartUp(child.editor, "");
                                         child.log.entries.clear();
                                         std::string out = tis::ReadFile(child.editor, path) ? "failed" : "loaded";
                                         for (const auto& e : child.log.entries)
                                           if (e.rfind("caption: ", 0) != 0) out += " | " + e;
                                         return out + " | FileName=" + child.state().FileName;
                                       });
    ASSERT_TRUE(out.has_value());
    // The child never opens or names a document before the read, so after a failure FileName is
    // still what start-up gave it.
    EXPECT_EQ(*out, mode == 0644 ? "loaded | " + kBusy + " | " + kDefault + " | FileName=" + path
                                 : "failed | " + kBusy + " | " + kDefault + " | " + kReadError +
                                       " | FileName=(無題)");
  }
}

// What the system allows the superuser it allows the program too: a mode-0444 file is
// written by root, and keeps its mode.
TEST(WriteFileAsUser, SuperuserWritesAModeReadOnlyFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  test_support::TempDir dir;
  const std::string path = dir / "A.TXT";
  WriteBytes(path, "OLD");
  ::chmod(path.c_str(), 0444);
  // The setup drops nothing, so the child writes as root.
  const auto out = test_support::InChild([] { return true; }, [&] { return WriteInChild(path, "dk"); });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->substr(0, 7), "written");
  EXPECT_EQ(ReadBytes(path), "\xA1\xD2");
  EXPECT_EQ(test_support::ModeOf(path), 0444);
}

// A write that fails part way, as on a full disk, keeps the old file byte for byte.
TEST(WriteFileFull, FileSizeLimitKeepsTheOldFile) {
  test_support::TempDir dir;
  const std::string path = dir / "A.TXT";
  // The old file's 300 bytes fit under the limit of 1000 set below, and the new content's 5000 do
  // not, so the write fails on the way.
  const std::string old = ThaiFile(300);
  WriteBytes(path, old);
  const auto out = test_support::InChild(
      [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // process. The limit applies to the child alone.
        const rlimit limit{1000, 1000};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&] { return WriteInChild(path, test_support::ThaiKeymapped(5000)); });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "failed | " + kBusy + " | " + kDefault + " | " + kWriteError +
                      " | converted | FileName=/before/B.TXT | told: cannot write " + path + ": File too large");
  EXPECT_EQ(ReadBytes(path), old) << Hex(ReadBytes(path));
  EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
}

// The same on a really full file system: a small tmpfs of the child's own.
TEST(WriteFileFull, FullFileSystemKeepsTheOldFile) {
  test_support::TempDir dir;
  const std::string mount = dir / "MNT";
  ASSERT_EQ(::mkdir(mount.c_str(), 0755), 0);
  const std::string path = mount + "/A.TXT";
  const std::string old = ThaiFile(3000);
  const auto out = test_support::InChild(
      [&] {
        // The mounts are made private first, so that the tmpfs stays within the child's own
        // namespace and goes away with it.
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") == 0;
      },
      [&] {
        // Written and checked in the child, because this process does not see the tmpfs. The old
        // 3000 bytes fit in 16k; the new 32000 do not.
        WriteBytes(path, old);
        std::string out = WriteInChild(path, test_support::ThaiKeymapped(32000));
        // Problems are appended to the report, so that the exact comparison below fails and shows
        // them.
        if (ReadBytes(path) != old) out += " | OLD FILE CHANGED: " + Hex(ReadBytes(path));
        for (const auto& e : std::filesystem::directory_iterator(mount))
          if (e.path() != path) out += " | LEFT: " + e.path().filename().string();
        return out;
      });
  ASSERT_TRUE(out.has_value());
  if (*out == "setup failed") GTEST_SKIP() << "no mount namespace here; the file size limit case covers it";
  EXPECT_EQ(*out, "failed | " + kBusy + " | " + kDefault + " | " + kWriteError +
                      " | converted | FileName=/before/B.TXT | told: cannot write " + path +
                      ": No space left on device");
}

TEST_F(FileIO, ExistingFileKeepsItsPermissionBits) {
  for (const mode_t mode : {0600, 0640, 0604, 0755}) {
    const std::string path = dir / "A.TXT";
    WriteBytes(path, "OLD");
    // An explicit chmod is not reduced by the umask, so modes such as 0604 cannot come about by
    // chance from the creation defaults.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    d.textArea.SetText("dk");
    EXPECT_FALSE(tis::WriteFile(d.editor, path));
    EXPECT_EQ(ReadBytes(path), "\xA1\xD2");
    EXPECT_EQ(test_support::ModeOf(path), mode) << std::oct << mode;
  }
}

// A link stays a link: the file it points to gets the new content.
TEST_F(FileIO, SymbolicLinksAreWrittenThrough) {
  ASSERT_EQ(::mkdir((dir / "REAL").c_str(), 0755), 0);
  WriteBytes(dir / "REAL/A.TXT", "OLD");
  ::chmod((dir / "REAL/A.TXT").c_str(), 0640);
  // A relative link is resolved from the folder that holds it, not from the working directory, so
  // the write must do the same.
  ASSERT_EQ(::symlink("REAL/A.TXT", (dir / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "LINK.TXT").c_str(), (dir / "CHAIN.TXT").c_str()), 0);
  // REAL/NEW.TXT does not exist yet; writing through the link has to create it.
  ASSERT_EQ(::symlink("REAL/NEW.TXT", (dir / "DANGLING.TXT").c_str()), 0);
  struct Row {
    const char* link;
    const char* target;
  };
  for (const Row row : {Row{"LINK.TXT", "REAL/A.TXT"}, Row{"CHAIN.TXT", "REAL/A.TXT"},
                        Row{"DANGLING.TXT", "REAL/NEW.TXT"}}) {
    SCOPED_TRACE(row.link);
    // The length comes from the link's name, 8, 9 and 12 characters, so the CHAIN row cannot pass
    // on what the LINK row left in the same A.TXT.
    const std::string text = test_support::ThaiKeymapped(std::strlen(row.link));
    d.textArea.SetText(text);
    EXPECT_FALSE(tis::WriteFile(d.editor, dir / row.link));
    // The document keeps the name the user chose, not the resolved target.
    EXPECT_EQ(d.state().FileName, dir / row.link);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and hide a link that had been replaced
    // by a plain file.
    ASSERT_EQ(::lstat((dir / row.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(dir / row.target), test_support::ToTISByTable(text));
  }
  EXPECT_EQ(test_support::ModeOf(dir / "REAL/A.TXT"), 0640);
  EXPECT_EQ(dir.Names(), (Lines{"CHAIN.TXT", "DANGLING.TXT", "LINK.TXT", "REAL"}));
}

// ---------------------------------------------------------------------------------
// Round trips: whatever has a counterpart throughout comes back unchanged.

std::string RandomText(std::mt19937& rng, const std::vector<unsigned char>& codes,
                       const std::vector<unsigned char>& thai, std::size_t length) {
  // `length` must be at least 1 and neither list empty, as each is used as a divisor. The Thai
  // code overwrites a random position, so the length stays the same and the text is not refused
  // for having no Thai.
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s += char(codes[rng() % codes.size()]);
  s[rng() % length] = char(thai[rng() % thai.size()]);  // at least one code above 160
  return s;
}

std::vector<std::size_t> Lengths(std::mt19937& rng) {
  // Fixed edge lengths, up to the largest file that opens, then 60 random ones from 1 to 2000;
  // adding 1 keeps out 0, which RandomText cannot take.
  std::vector<std::size_t> lengths{1, 2, 100, 101, 32760};
  for (int i = 0; i < 60; ++i) lengths.push_back(1 + rng() % 2000);
  return lengths;
}

TEST_F(FileIO, OpenThenSaveGivesTheSameFile) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(4);
  // Only codes with a counterpart are drawn, since the others would be loaded as spaces and could
  // not come back.
  const auto codes = test_support::TISWithCounterpart(false);
  const auto thai = test_support::TISWithCounterpart(true);
  const std::string path = dir / "A.TXT";
  for (const std::size_t length : Lengths(rng)) {
    const std::string bytes = RandomText(rng, codes, thai, length);
    WriteBytes(path, bytes);
    ASSERT_FALSE(tis::ReadFile(d.editor, path)) << Hex(bytes);
    ASSERT_FALSE(tis::WriteFile(d.editor, path));
    ASSERT_EQ(ReadBytes(path), bytes) << "file was " << Hex(bytes) << "\nnow " << Hex(ReadBytes(path));
    ASSERT_FALSE(d.state().DataLost);
  }
}

TEST_F(FileIO, SaveThenReopenGivesTheSameText) {
  std::mt19937 rng(5);
  std::vector<unsigned char> keys, thaiKeys;
  // Stops at 126, because higher codes are written as spaces and the text would not survive the
  // trip.
  for (int c = 0; c <= 126; ++c) {
    keys.push_back(static_cast<unsigned char>(c));
    // Control codes are skipped before the table is asked; of the rest, the keys whose TIS-620
    // code is above 160 count as Thai.
    if (c >= 32 && tis::kTables.KeyToTIS(std::uint8_t(c)) > 160) thaiKeys.push_back(static_cast<unsigned char>(c));
  }
  const std::string path = dir / "A.TXT";
  for (const std::size_t length : Lengths(rng)) {
    const std::string text = RandomText(rng, keys, thaiKeys, length);
    d.textArea.SetText(text);
    ASSERT_FALSE(tis::WriteFile(d.editor, path));
    // Without this, a read that changed nothing would still leave the expected text in place.
    d.textArea.SetText("other");
    ASSERT_FALSE(tis::ReadFile(d.editor, path));
    ASSERT_EQ(d.textArea.text, text) << "text was " << Hex(text) << "\nnow " << Hex(d.textArea.text);
  }
}

}  // namespace
