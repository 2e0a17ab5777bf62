// SPDX-License-Identifier: MIT
// tisconv -o on real files, run as a user runs it: closed standard streams, read-only
// targets and other users' files, links, the files written in place, and a kill at
// every moment of a run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/traced_child.h"

namespace {

using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string err;
};

// Sets up the child's standard streams: input from `in`, output and errors to files
// in `streams`, those in `closed` closed; then becomes nobody when asked.
bool PrepareStreams(const test_support::TempDir& streams, const std::string& input, const std::set<int>& closed, bool asNobody) {
  WriteBytes(streams / "in", input);
  const std::string files[] = {streams / "in", streams / "out", streams / "err"};
  for (int fd = 0; fd <= 2; ++fd) {
    ::close(fd);
    if (closed.count(fd)) continue;
    const int opened = ::open(files[fd].c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened < 0) return false;
    if (opened != fd && (::dup2(opened, fd) != fd || ::close(opened) != 0)) return false;
  }
  uid_t uid = 0;
  gid_t gid = 0;
  return !asNobody || (test_support::NobodyIds(uid, gid) && test_support::DropPrivileges(uid, gid));
}

// The program as nobody runs it: a copy in a temporary folder that every user may enter,
// since the build folder may lie where only its owner can (a clone in /root, say).
const std::string& ProgramForNobody() {
  static test_support::TempDir folder;
  static const std::string program = [] {
    const std::string copy = folder / "tisconv";
    std::filesystem::copy_file(TISCONV_PROGRAM, copy);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(copy.c_str(), 0755);
    return copy;
  }();
  return program;
}

void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

RunResult Tisconv(const std::vector<std::string>& args, const std::string& input, const std::set<int>& closed = {},
            bool asNobody = false) {
  test_support::TempDir streams;
  if (asNobody) ::chmod(streams.path().c_str(), 0777);
  const std::string program = asNobody ? ProgramForNobody() : std::string(TISCONV_PROGRAM);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!PrepareStreams(streams, input, closed, asNobody)) ::_exit(126);
    Exec(program, args);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(streams / "err")};
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

const std::vector<std::string> kToTIS = {"-f", "keymap", "-t", "tis620"};

std::vector<std::string> Args(std::vector<std::string> more) {
  std::vector<std::string> args = kToTIS;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// ---------------------------------------------------------------------------------

struct StreamRow {
  const char* name;
  std::set<int> closed;
  bool toFile;    // -o OUT, else standard output
  bool fromFile;  // the input is the file IN, else standard input
  int status;
  std::string err;  // the whole of standard error, "IN" for the input's path
  std::string out;  // what OUT holds afterwards
};

const std::string kWarning = ": 1 code without counterpart became a space (the first at byte offset 1)\n";

// No file of the run takes the place of a closed standard stream: reading a closed
// standard input is an error that leaves OUT as it was, and a closed standard error
// never puts a message into OUT.
TEST(OutputWithClosedStreams, NoFileOfTheRunTakesTheirPlace) {
  const StreamRow rows[] = {
      {"standard input closed", {0}, true, false, 2, "tisconv: (standard input): read error: Bad file descriptor\n",
       "old"},
      {"standard input closed, a named input", {0}, true, true, 0, "tisconv: IN" + kWarning, "\xA1 "},
      {"standard error closed, a warning due", {2}, true, false, 0, "", "\xA1 "},
      {"standard output closed, -o", {1}, true, false, 0, "tisconv: (standard input)" + kWarning, "\xA1 "},
      {"standard output closed, written to", {1}, false, false, 2,
       "tisconv: (standard output): write error: Bad file descriptor\n", "old"},
      {"all three closed, a named input", {0, 1, 2}, true, true, 0, "", "\xA1 "},
  };
  for (const StreamRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempDir dir;
    WriteBytes(dir / "OUT", "old");
    WriteBytes(dir / "IN", "d\x80");
    std::vector<std::string> args = kToTIS;
    if (row.toFile) args.insert(args.end(), {"-o", dir / "OUT"});
    if (row.fromFile) args.push_back(dir / "IN");
    const RunResult r = Tisconv(args, "d\x80", row.closed);
    EXPECT_EQ(r.status, row.status) << r.err;
    std::string err = row.err;
    if (const auto at = err.find("IN"); at != std::string::npos) err.replace(at, 2, dir / "IN");
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(Hex(ReadBytes(dir / "OUT")), Hex(row.out));
    EXPECT_EQ(dir.Names(), (Lines{"IN", "OUT"}));
  }
}

// The same for the forms read line by line: a closed standard input is an error, and
// -o with every standard stream closed still replaces OUT alone.
TEST(OutputWithClosedStreams, HoldForMixedAndDetectedInput) {
  for (const char* form : {"keymap-mixed", "auto"}) {
    SCOPED_TRACE(form);
    test_support::TempDir dir;
    WriteBytes(dir / "OUT", "old");
    WriteBytes(dir / "IN", "dk Firefox\n");  // กา Firefox
    RunResult r = Tisconv({"-f", form, "-t", "tis620", "-o", dir / "OUT"}, "dk Firefox\n", {0});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tisconv: (standard input): read error: Bad file descriptor\n");
    EXPECT_EQ(ReadBytes(dir / "OUT"), "old");
    r = Tisconv({"-f", form, "-t", "tis620", "-o", dir / "OUT", dir / "IN"}, "", {0, 1, 2});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Hex(ReadBytes(dir / "OUT")), Hex("\xA1\xD2 Firefox\n"));
    EXPECT_EQ(dir.Names(), (Lines{"IN", "OUT"}));
  }
}

// ---------------------------------------------------------------------------------
// Other users' files

class OutputAsUsers : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases are set up by root";
    ASSERT_TRUE(test_support::NobodyIds(uid, gid));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // The temporary folder must be one nobody can enter, or nothing here can be tried.
    const auto reached = test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); },
                                               [&] { return std::string(::access(dir.path().c_str(), X_OK) == 0 ? "yes" : "no"); });
    if (reached != "yes")
      GTEST_SKIP() << "nobody cannot enter " << dir.path() << ": set TMPDIR to a folder every user may enter";
  }
  test_support::TempDir dir;
  uid_t uid = 0;
  gid_t gid = 0;
};

// A file the user may not write is refused before anything is converted; one in a
// folder the user cannot write is written in place.
TEST_F(OutputAsUsers, ReadOnlyFileIsRefusedAndAFileInAnUnwritableFolderWrittenInPlace) {
  struct Row {
    const char* name;
    mode_t mode, folderMode;
    int status;
  };
  for (const Row row : {Row{"read-only file", 0444, 0755, 2}, Row{"file in a folder the user cannot write", 0644, 0555, 0}}) {
    SCOPED_TRACE(row.name);
    const std::string folder = dir / (row.folderMode == 0555 ? "ro" : "rw");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string out = folder + "/OUT";
    WriteBytes(out, "old");
    ASSERT_EQ(::chown(out.c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(folder.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(out.c_str(), row.mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
    const ino_t inode = StatOf(out).st_ino;
    const RunResult r = Tisconv(Args({"-o", out}), "d", {}, true);
    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.status == 2) {
      EXPECT_EQ(r.err, "tisconv: " + out + ": cannot write: Permission denied\n");
      EXPECT_EQ(ReadBytes(out), "old");
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(Hex(ReadBytes(out)), Hex("\xA1"));
    }
    EXPECT_EQ(StatOf(out).st_ino, inode);
    EXPECT_EQ(StatOf(out).st_mode & 07777, row.mode);
    EXPECT_EQ(StatOf(out).st_uid, uid);
  }
}

// Root converting into a user's file leaves it that user's, with its group and mode.
TEST_F(OutputAsUsers, RootKeepsTheOwnerGroupAndModeOfTheFileItReplaces) {
  const std::string out = dir / "OUT";
  WriteBytes(out, "old");
  ASSERT_EQ(::chown(out.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  const RunResult r = Tisconv(Args({"-o", out}), "d");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(ReadBytes(out)), Hex("\xA1"));
  EXPECT_EQ(StatOf(out).st_uid, uid);
  EXPECT_EQ(StatOf(out).st_gid, gid);
  EXPECT_EQ(StatOf(out).st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), Lines{"OUT"});
}

// A link that another user put in a folder anyone may write is not followed by root's
// run when the kernel's rule for such links says so.
TEST_F(OutputAsUsers, LinkPlantedInAStickyFolderByAnotherUserIsNotFollowed) {
  test_support::ProtectedSymlinks rule;
  if (!rule.ok()) GTEST_SKIP() << "fs.protected_symlinks cannot be set to 1 on this machine";
  const std::string secret = dir / "secret";
  WriteBytes(secret, "SECRET");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string shared = dir / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const auto planted = test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); },
                                         [&] { return std::to_string(::symlink(secret.c_str(), (shared + "/doc").c_str())); });
  ASSERT_EQ(planted, "0");
  const RunResult r = Tisconv(Args({"-o", shared + "/doc"}), "d");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tisconv: " + shared + "/doc: cannot write: Permission denied\n");
  EXPECT_EQ(ReadBytes(secret), "SECRET");
  EXPECT_TRUE(S_ISLNK(StatOf(shared + "/doc").st_mode));
}

// A file or FIFO another user made in a sticky folder that anyone may write: root's run
// writes nothing into it (another user's reader waits at the FIFO), and keeps the
// other user's file as it was; the run's own text stays root's.
TEST_F(OutputAsUsers, FileOrFifoPlantedInAStickyFolderByAnotherUserIsRefused) {
  const std::string shared = dir / "sticky";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string report = shared + "/report.txt", fifo = shared + "/fifo";
  const auto planted = test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); }, [&] {
    ::umask(0);
    WriteBytes(report, "nobody's");
    return std::to_string(::mkfifo(fifo.c_str(), 0666));
  });
  ASSERT_EQ(planted, "0");
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const std::string& out : {report, fifo}) {
    SCOPED_TRACE(out);
    const RunResult r = Tisconv(Args({"-o", out}), "d");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tisconv: " + out + ": owned by another user in a shared folder: Permission denied\n");
  }
  char got[16];
  EXPECT_LE(::read(reader, got, sizeof got), 0) << "the FIFO's reader received the text";
  ::close(reader);
  EXPECT_EQ(ReadBytes(report), "nobody's");
  EXPECT_EQ(StatOf(report).st_uid, uid);
}

// ---------------------------------------------------------------------------------

// A dangling link is followed as the editor follows it: the file it names is made,
// and the link stays. A failed run makes nothing.
TEST(Output, DanglingLinkGetsTheFileItNames) {
  test_support::TempDir dir;
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real/new", (dir / "link").c_str()), 0);
  const RunResult failed = Tisconv(Args({"-o", dir / "link", dir / "missing"}), "");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(dir.Names(), (Lines{"link", "real"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "real/new"));
  const RunResult r = Tisconv(Args({"-o", dir / "link"}), "d");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "link").st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(Hex(ReadBytes(dir / "real/new")), Hex("\xA1"));
  EXPECT_EQ(dir.Names(), (Lines{"link", "real"}));
}

// A file with a second name is written in place, so both names show the new content;
// a long run's content waits outside the folder until then.
TEST(Output, HardLinkedFileIsWrittenInPlace) {
  test_support::TempDir dir;
  WriteBytes(dir / "OUT", "old");
  ASSERT_EQ(::link((dir / "OUT").c_str(), (dir / "OTHER").c_str()), 0);
  const std::size_t length = 6 << 20;
  const RunResult r = Tisconv(Args({"-o", dir / "OUT"}), std::string(length, 'd'));
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"OUT", "OTHER"}) {
    const std::string now = ReadBytes(dir / name);
    EXPECT_TRUE(now == std::string(length, '\xA1')) << name << ": " << now.size() << " bytes";
  }
  EXPECT_EQ(StatOf(dir / "OUT").st_nlink, 2u);
  EXPECT_EQ(dir.Names(), (Lines{"OTHER", "OUT"}));
}

// SIGKILL at each system call of a run in turn, from the opening of the target on
// (before it, the run only starts and reads): OUT holds the old or the new content, and
// the folder nothing else.
TEST(Output, KillAtAnyMomentLeavesTheOldOrTheNewContentAndNothingElse) {
  test_support::TempDir dir, streams;
  const std::string out = dir / "OUT";
  const auto body = [&] {
    if (!PrepareStreams(streams, "dk", {}, false)) ::_exit(126);
    Exec(TISCONV_PROGRAM, Args({"-o", out}));
  };
  WriteBytes(out, "old");
  int stops = 0, first = -1;
  if (!test_support::RunTraced(body, [&](const test_support::SyscallStop& stop) {
        ++stops;
        if (first < 0 && !stop.entering && (stop.number == SYS_openat || stop.number == SYS_open) && stop.result >= 0) {
          std::error_code ec;
          const auto opened = std::filesystem::read_symlink(
              "/proc/" + std::to_string(stop.pid) + "/fd/" + std::to_string(stop.result), ec);
          if (opened.string() == out) first = stop.index;
        }
        return false;
      }))
    GTEST_SKIP() << "this machine does not let a process trace its child";
  ASSERT_EQ(Hex(ReadBytes(out)), Hex("\xA1\xD2"));
  ASSERT_GE(first, 0) << "the target was never opened";
  for (int k = first; k < stops; ++k) {
    SCOPED_TRACE("killed at stop " + std::to_string(k));
    WriteBytes(out, "old");
    const auto run = test_support::RunTraced(body, [&](const test_support::SyscallStop& stop) { return stop.index == k; });
    ASSERT_TRUE(run);
    if (!run->killed) continue;  // this run made fewer calls (a sanitizer's own vary)
    const std::string now = ReadBytes(out);
    EXPECT_TRUE(now == "old" || now == "\xA1\xD2") << Hex(now);
    EXPECT_EQ(dir.Names(), Lines{"OUT"});
  }
}

}  // namespace
