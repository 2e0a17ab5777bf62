// SPDX-License-Identifier: MIT
// Saving with WriteFile on real files, tried as a careful user and an attacker on a
// shared machine would: who could read the new content at any moment of a save, what a
// kill at any moment leaves, a link planted by another user, and the files a rename
// cannot replace without losing something.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <linux/fs.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>

#include <cstring>
#include <filesystem>

#include "app/startup.h"
#include "support/fake_desktop.h"
#include "support/child_process.h"
#include "files/file_io.h"
#include "support/files.h"
#include "support/saving.h"
#include "support/traced_child.h"
#include "platform/file_replacement.h"

namespace {

using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;
namespace fake = test_support::fake;
using test_support::kNewKeys;
const std::string& kOld = test_support::kOldContent;
const std::string& kNew = test_support::kNewContent;
const std::string& kWriteFailed = test_support::kSaveFailed;
std::string Save(const std::string& path, const std::string& keys = kNewKeys) {
  return test_support::SaveThroughWriteFile(path, keys);
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

bool NobodyIds(uid_t& uid, gid_t& gid) { return test_support::NobodyIds(uid, gid); }

std::optional<std::string> AsNobody(const std::function<std::string()>& body) {
  uid_t uid = 0;
  gid_t gid = 0;
  if (!NobodyIds(uid, gid)) return std::nullopt;
  return test_support::InChild([&] { return test_support::DropPrivileges(uid, gid); }, body);
}

// A child with a mount namespace of its own, where `mounts` runs first.
std::optional<std::string> WithOwnMounts(const std::function<bool()>& mounts, const std::function<std::string()>& body) {
  return test_support::InChild(
      [&] {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mounts();
      },
      body);
}

// ---------------------------------------------------------------------------------
// Every moment of a save, seen from outside: the process stops before and after each
// system call, and the folder is looked at there.

struct MomentRow {
  const char* name;
  bool existing;    // the file is there before the save (else the save creates it)
  bool othersFile;  // it belongs to "nobody", and root saves it
  mode_t mode;      // the mode it has (the mode a new file gets, for a new one)
};

void PrintTo(const MomentRow& row, std::ostream* os) { *os << row.name; }

class SaveMoments : public testing::TestWithParam<MomentRow> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to save another user's file";
    ASSERT_TRUE(NobodyIds(nobodyUid, nobodyGid));
    path = dir / "DOC.TXT";
    Reset();
  }
  // The file as it was before the save.
  void Reset() {
    ::unlink(path.c_str());
    if (!GetParam().existing) return;
    WriteBytes(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
    if (GetParam().othersFile) {
      ASSERT_EQ(::chown(path.c_str(), nobodyUid, nobodyGid), 0);
    }
  }
  // Whatever holds content in the folder at this moment may be read by no one whom the
  // saved file will not let read it: none has more mode bits than the final file, or
  // another owner or group. The file itself holds the old or the new content.
  void Look(const test_support::SyscallStop& stop, std::vector<std::string>& faults) {
    const MomentRow& row = GetParam();
    for (const auto& name : dir.Names()) {
      const struct stat st = StatOf(dir / name);
      if (!S_ISREG(st.st_mode)) continue;
      const uid_t uid = row.othersFile ? nobodyUid : 0;
      const gid_t gid = row.othersFile ? nobodyGid : 0;
      if ((st.st_mode & 07777 & ~row.mode) != 0 || st.st_uid != uid || st.st_gid != gid) {
        char text[160];
        std::snprintf(text, sizeof text, "stop %d (syscall %ld): %s has mode %o, owner %u:%u", stop.index, stop.number,
                      name.c_str(), unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid));
        faults.push_back(text);
      }
    }
    const std::string now = ReadBytes(path);
    const bool old = row.existing ? now == kOld : !std::filesystem::exists(path);
    if (!old && now != kNew) faults.push_back("stop " + std::to_string(stop.index) + ": the file holds " + Hex(now));
  }

  test_support::TempDir dir;
  std::string path;
  uid_t nobodyUid = 0;
  gid_t nobodyGid = 0;
};

TEST_P(SaveMoments, NewContentIsNeverOpenToMoreThanTheSavedFileAllows) {
  ::umask(022);
  std::vector<std::string> faults;
  const auto run = test_support::RunTraced([&] { (void)Save(path); },
                                       [&](const test_support::SyscallStop& stop) {
                                         Look(stop, faults);
                                         return false;
                                       });
  if (!run) GTEST_SKIP() << "this machine does not let a process trace its child";
  EXPECT_GT(run->stops, 10);
  EXPECT_EQ(faults, Lines{});
  EXPECT_EQ(ReadBytes(path), kNew);
  EXPECT_EQ(StatOf(path).st_mode & 07777, GetParam().mode);
}

// SIGKILL at each moment in turn: the file holds the old or the new content, and the
// folder nothing else (the new content is named and renamed over the file by a helper
// that a kill of the saving process does not reach).
TEST_P(SaveMoments, KillAtAnyMomentLeavesTheOldOrTheNewContentAndNothingElse) {
  ::umask(022);
  int stops = 0;
  const auto counted = test_support::RunTraced([&] { (void)Save(path); }, [&](const test_support::SyscallStop&) {
    ++stops;
    return false;
  });
  if (!counted) GTEST_SKIP() << "this machine does not let a process trace its child";
  for (int k = 0; k < stops; ++k) {
    SCOPED_TRACE("killed at stop " + std::to_string(k));
    Reset();
    const auto run = test_support::RunTraced([&] { (void)Save(path); },
                                         [&](const test_support::SyscallStop& stop) { return stop.index == k; });
    ASSERT_TRUE(run);
    if (!run->killed) continue;  // this run made fewer calls (a sanitizer's own vary)
    const std::string now = ReadBytes(path);
    if (GetParam().existing)
      EXPECT_TRUE(now == kOld || now == kNew) << Hex(now);
    else
      EXPECT_TRUE(!std::filesystem::exists(path) || now == kNew) << Hex(now);
    EXPECT_EQ(dir.Names(), std::filesystem::exists(path) ? Lines{"DOC.TXT"} : Lines{});
  }
}

// What a save cut short where no helper could finish it (a crash, a kill of the whole
// process group) leaves, a hidden name of new content, the next save in the folder
// removes; one that a running save still holds stays.
TEST(SaveLeftovers, TheNextSaveRemovesThoseNoSaveHolds) {
  test_support::TempDir dir;
  WriteBytes(dir / "A.TXT", kOld);
  WriteBytes(dir / ".tispad-0123456789abcdef", "left by a killed save");
  WriteBytes(dir / ".tispad-fedcba9876543210", "held by a running save");
  WriteBytes(dir / ".tispad-notours", "not a name of ours");
  // A name of that form that is a second name of a file is no save's.
  WriteBytes(dir / "KEEP.TXT", "a file of the user's");
  ASSERT_EQ(::link((dir / "KEEP.TXT").c_str(), (dir / ".tispad-00112233445566ff").c_str()), 0);
  const int held = ::open((dir / ".tispad-fedcba9876543210").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(Save(dir / "A.TXT"), "written");
  ::close(held);
  EXPECT_EQ(dir.Names(), (Lines{".tispad-00112233445566ff", ".tispad-fedcba9876543210", ".tispad-notours", "A.TXT", "KEEP.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Save, SaveMoments,
                         testing::Values(MomentRow{"OwnPrivateFile", true, false, 0600},
                                         MomentRow{"AnotherUsersFile", true, true, 0640},
                                         MomentRow{"NewFile", false, false, 0644}),
                         [](const testing::TestParamInfo<MomentRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// Links

// Root saves to a name in a folder that anyone may write, where another user has put a
// link to root's private file. The kernel's rule for such links decides, so the save
// fails and the private file keeps its content; root's own link is followed.
TEST(SaveOnASharedMachine, LinkPlantedInAStickyFolderByAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case is root's save";
  test_support::ProtectedSymlinks rule;
  if (!rule.ok()) GTEST_SKIP() << "fs.protected_symlinks cannot be set to 1 on this machine";
  test_support::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string secret = dir / "secret";
  WriteBytes(secret, "SECRET");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string shared = dir / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const auto planted = AsNobody([&] { return std::to_string(::symlink(secret.c_str(), (shared + "/doc.txt").c_str())); });
  ASSERT_EQ(planted, "0");

  EXPECT_EQ(Save(shared + "/doc.txt"), kWriteFailed);
  EXPECT_EQ(ReadBytes(secret), "SECRET");
  EXPECT_TRUE(S_ISLNK(StatOf(shared + "/doc.txt").st_mode));

  ASSERT_EQ(::symlink(secret.c_str(), (shared + "/own.txt").c_str()), 0);
  EXPECT_EQ(Save(shared + "/own.txt"), "written");
  EXPECT_EQ(ReadBytes(secret), kNew);
  EXPECT_EQ(StatOf(secret).st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISLNK(StatOf(shared + "/own.txt").st_mode));
  EXPECT_EQ(dir.Names(), (Lines{"secret", "shared"}));
}

// ---------------------------------------------------------------------------------
// Files that a rename cannot replace without losing something are written in place:
// the same file keeps its owner, group, mode, other names and access list.

struct InPlaceRow {
  const char* name;
  bool asNobody;
  // Makes the case in the folder (as root) and gives the path to save to.
  std::function<std::string(const test_support::TempDir&, uid_t, gid_t)> make;
  std::string otherName;  // another name of the same file, which must show the new content
};

void PrintTo(const InPlaceRow& row, std::ostream* os) { *os << row.name; }

class SaveInPlace : public testing::TestWithParam<InPlaceRow> {};

// An access list that lets "nobody" read, in the form the kernel keeps it.
std::string AccessList(uid_t reader) {
  std::string acl;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += char((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  const std::uint32_t kAny = 0xFFFFFFFF;
  const std::uint32_t entries[][3] = {{0x01, 6, kAny}, {0x02, 4, reader}, {0x04, 4, kAny}, {0x10, 4, kAny}, {0x20, 0, kAny}};
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}

TEST_P(SaveInPlace, KeepsTheFileItself) {
  const InPlaceRow& row = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "the cases are set up by root";
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(NobodyIds(uid, gid));
  test_support::TempDir dir;
  const std::string path = row.make(dir, uid, gid);
  const struct stat before = StatOf(path);
  const bool hadList = ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
  const Lines names = dir.Names();
  const auto out = row.asNobody ? AsNobody([&] { return Save(path); })
                                : test_support::InChild([] { return true; }, [&] { return Save(path); });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "written");
  EXPECT_EQ(ReadBytes(path), kNew);
  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_ino, before.st_ino) << "another file took its place";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_nlink, before.st_nlink);
  EXPECT_EQ(::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0, hadList);
  if (!row.otherName.empty()) {
    EXPECT_EQ(ReadBytes(dir / row.otherName), kNew);
  }
  EXPECT_EQ(dir.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveInPlace,
    testing::Values(
        InPlaceRow{"FolderTheUserCannotWrite", true,
                   [](const test_support::TempDir& t, uid_t uid, gid_t gid) {
                     ::chmod(t.path().c_str(), 0755);
                     ::mkdir((t / "ro").c_str(), 0755);
                     WriteBytes(t / "ro/A.TXT", kOld);
                     ::chown((t / "ro/A.TXT").c_str(), uid, gid);
                     ::chown((t / "ro").c_str(), uid, gid);
                     ::chmod((t / "ro").c_str(), 0555);
                     return t / "ro/A.TXT";
                   },
                   ""},
        InPlaceRow{"AnotherUsersFileInAStickyFolder", true,
                   [](const test_support::TempDir& t, uid_t, gid_t) {
                     ::chmod(t.path().c_str(), 01777);
                     WriteBytes(t / "A.TXT", kOld);
                     ::chmod((t / "A.TXT").c_str(), 0666);
                     return t / "A.TXT";
                   },
                   ""},
        InPlaceRow{"FileOfAGroupTheUserIsNotIn", true,
                   [](const test_support::TempDir& t, uid_t uid, gid_t) {
                     ::chmod(t.path().c_str(), 0777);
                     WriteBytes(t / "A.TXT", kOld);
                     ::chown((t / "A.TXT").c_str(), uid, 0);
                     ::chmod((t / "A.TXT").c_str(), 0640);
                     return t / "A.TXT";
                   },
                   ""},
        InPlaceRow{"HardLink", false,
                   [](const test_support::TempDir& t, uid_t, gid_t) {
                     WriteBytes(t / "A.TXT", kOld);
                     ::link((t / "A.TXT").c_str(), (t / "B.TXT").c_str());
                     return t / "A.TXT";
                   },
                   "B.TXT"},
        InPlaceRow{"AccessList", false,
                   [](const test_support::TempDir& t, uid_t uid, gid_t) {
                     WriteBytes(t / "A.TXT", kOld);
                     const std::string acl = AccessList(uid);
                     ::setxattr((t / "A.TXT").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
                     return t / "A.TXT";
                   },
                   ""}),
    [](const testing::TestParamInfo<InPlaceRow>& info) { return std::string(info.param.name); });

// A file mounted on a name of its own cannot be renamed over: the file under the mount
// gets the new content.
TEST(SaveInPlaceMounted, BindMountedFileIsWrittenInPlace) {
  test_support::TempDir dir;
  WriteBytes(dir / "SOURCE", kOld);
  WriteBytes(dir / "A.TXT", "covered");
  const auto out = WithOwnMounts(
      [&] { return ::mount((dir / "SOURCE").c_str(), (dir / "A.TXT").c_str(), nullptr, MS_BIND, nullptr) == 0; },
      [&] { return Save(dir / "A.TXT"); });
  ASSERT_TRUE(out.has_value());
  if (*out == "setup failed") GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(*out, "written");
  EXPECT_EQ(ReadBytes(dir / "SOURCE"), kNew);
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), "covered");
  EXPECT_EQ(dir.Names(), (Lines{"A.TXT", "SOURCE"}));
}

// In place on a small file system: a content that fits is written; one that does not
// fails before any old byte changes.
TEST(SaveInPlaceMounted, FullDiskLeavesTheOldBytes) {
  test_support::TempDir dir;
  const std::string mount = dir / "MNT";
  ASSERT_EQ(::mkdir(mount.c_str(), 0755), 0);
  const std::string old(8000, '\xA1');
  for (const std::size_t length : {std::size_t(12000), std::size_t(20000)}) {
    SCOPED_TRACE(length);
    const auto out = WithOwnMounts([&] { return ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") == 0; },
                                   [&] {
                                     WriteBytes(mount + "/A.TXT", old);
                                     ::link((mount + "/A.TXT").c_str(), (mount + "/B.TXT").c_str());
                                     std::string out = Save(mount + "/A.TXT", test_support::ThaiKeymapped(length));
                                     for (const char* name : {"/A.TXT", "/B.TXT"}) {
                                       const std::string now = ReadBytes(mount + name);
                                       out += now == old ? " | old" : now.size() == length ? " | new" : " | MIXED";
                                     }
                                     return out;
                                   });
    ASSERT_TRUE(out.has_value());
    if (*out == "setup failed") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(*out, length == 12000 ? "written | new | new" : kWriteFailed + " | old | old");
  }
}

// ---------------------------------------------------------------------------------
// Shared folders: a file another user planted in a sticky folder that anyone may write
// is not written into, whatever fs.protected_regular says, root included; one that
// the folder's owner or the writer owns is.

struct SharedRow {
  const char* name;
  bool plantedByNobody;  // the file is nobody's (else root's own)
  bool folderIsNobodys;  // the sticky folder belongs to nobody
  bool fifo;             // a FIFO in place of a regular file (written through tisconv's mode)
  bool refused;
  mode_t folderMode = 01777;
};

void PrintTo(const SharedRow& row, std::ostream* os) { *os << row.name; }

class SaveInASharedFolder : public testing::TestWithParam<SharedRow> {};

TEST_P(SaveInASharedFolder, FilesOfAnotherUserAreRefused) {
  const SharedRow& row = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "the cases are set up by root";
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(NobodyIds(uid, gid));
  test_support::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string shared = dir / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), row.folderMode), 0);
  if (row.folderIsNobodys) { ASSERT_EQ(::chown(shared.c_str(), uid, gid), 0); }
  const std::string path = shared + "/report.txt";
  if (row.fifo)
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
  else
    WriteBytes(path, kOld);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  if (row.plantedByNobody) { ASSERT_EQ(::chown(path.c_str(), uid, gid), 0); }

  std::string out;
  if (row.fifo) {
    // The other user's reader waits at the FIFO; it must receive nothing.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    try {
      platform::FileReplacement file(path, platform::FileReplacement::Devices::WriteDirectly);
      out = "opened";
    } catch (const platform::FileError& e) {
      out = e.what();
    }
    // A writer that came and went shows at the reader as a hang-up: the FIFO is not
    // even opened.
    pollfd seen{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&seen, 1, 0), row.refused ? 0 : 1) << "revents " << seen.revents;
    ::close(reader);
    EXPECT_EQ(out, row.refused ? "owned by another user in a shared folder: Permission denied" : "opened");
    return;
  }
  out = Save(path);
  EXPECT_EQ(out, row.refused ? kWriteFailed : "written");
  EXPECT_EQ(ReadBytes(path), row.refused ? kOld : kNew);
  EXPECT_EQ(StatOf(path).st_uid, row.plantedByNobody ? uid : 0u);
  EXPECT_EQ(test_support::TempDirNames(shared), Lines{"report.txt"});
}

INSTANTIATE_TEST_SUITE_P(Save, SaveInASharedFolder,
                         testing::Values(SharedRow{"PlantedByAnotherUser", true, false, false, true},
                                         SharedRow{"FifoPlantedByAnotherUser", true, false, true, true},
                                         SharedRow{"FileOfTheFoldersOwner", true, true, false, false},
                                         SharedRow{"WritersOwnFile", false, false, false, false},
                                         SharedRow{"WritersOwnFileInAnotherUsersFolder", false, true, false, false},
                                         // Not a folder that anyone may write, or not a sticky one.
                                         SharedRow{"InAStickyFolderOnlyItsGroupMayWrite", true, false, false, false, 01775},
                                         SharedRow{"InAFolderThatIsNotSticky", true, false, false, false, 0777}),
                         [](const testing::TestParamInfo<SharedRow>& info) { return std::string(info.param.name); });

// A FIFO is no document file: the save refuses it without opening it, so that a
// reader waiting at it sees no writer come and go.
TEST(SaveToAFifo, IsRefusedWithoutOpeningIt) {
  test_support::TempDir dir;
  const std::string path = dir / "PIPE";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Save(path), kWriteFailed);
  pollfd seen{reader, POLLIN, 0};
  EXPECT_EQ(::poll(&seen, 1, 0), 0) << "revents " << seen.revents;
  ::close(reader);
  EXPECT_EQ(dir.Names(), Lines{"PIPE"});
}

// The writer's own file, swapped for one another user planted just before it is
// opened: the open file is looked at again, and the planted one is left as it is.
TEST(SaveInASharedFolderSwapped, FilePlantedBetweenTheLookAndTheOpenIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case is set up by root";
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(NobodyIds(uid, gid));
  test_support::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string shared = dir / "shared", path = shared + "/report.txt", planted = shared + "/planted";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteBytes(path, kOld);
  WriteBytes(planted, "planted");
  ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
  ASSERT_EQ(::chown(planted.c_str(), uid, gid), 0);
  bool swapped = false;
  const auto run = test_support::RunTraced(
      [&] { ::_exit(Save(path) == kWriteFailed ? 0 : 1); },
      [&](const test_support::SyscallStop& stop) {
        // The open for writing: O_WRONLY without O_CREAT, not blocking.
        const int flags = int(stop.args[2]);
        if (swapped || !stop.entering || stop.number != SYS_openat || (flags & O_ACCMODE) != O_WRONLY ||
            (flags & (O_NONBLOCK | O_CREAT)) != O_NONBLOCK)
          return false;
        swapped = ::rename(planted.c_str(), path.c_str()) == 0;
        return false;
      });
  if (!run) GTEST_SKIP() << "this machine does not let a process trace its child";
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0) << "the save was not refused";
  EXPECT_EQ(ReadBytes(path), "planted");
  EXPECT_EQ(StatOf(path).st_uid, uid);
  EXPECT_EQ(test_support::TempDirNames(shared), Lines{"report.txt"});
}

// ---------------------------------------------------------------------------------
// What a replaced file keeps of the old one: its extended attributes and, for its
// owner, the set-ID bits that the writes themselves would clear.

TEST(SaveKeeps, ExtendedAttributes) {
  test_support::TempDir dir;
  const std::string path = dir / "A.TXT";
  WriteBytes(path, kOld);
  if (::setxattr(path.c_str(), "user.origin", "scan-7", 6, 0) != 0) GTEST_SKIP() << "no user attributes here";
  const bool trusted = ::geteuid() == 0 && ::setxattr(path.c_str(), "trusted.mark", "1", 1, 0) == 0;
  EXPECT_EQ(Save(path), "written");
  EXPECT_EQ(ReadBytes(path), kNew);
  char value[32] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 6);
  EXPECT_STREQ(value, "scan-7");
  if (trusted) { EXPECT_EQ(::getxattr(path.c_str(), "trusted.mark", value, sizeof value), 1); }
  EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
}

TEST(SaveKeeps, SetIdBitsOfTheUsersOwnFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "the cases are set up by root";
  uid_t uid = 0;
  gid_t gid = 0;
  ASSERT_TRUE(NobodyIds(uid, gid));
  for (const mode_t mode : {mode_t(04755), mode_t(02755), mode_t(06750)}) {
    for (const bool hardLink : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (hardLink ? " in place" : " replaced"));
      test_support::TempDir dir;
      ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
      const std::string path = dir / "A.TXT";
      WriteBytes(path, kOld);
      if (hardLink) { ASSERT_EQ(::link(path.c_str(), (dir / "B.TXT").c_str()), 0); }
      ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      const auto out = AsNobody([&] { return Save(path); });
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, "written");
      EXPECT_EQ(ReadBytes(path), kNew);
      EXPECT_EQ(StatOf(path).st_mode & 07777, mode);
    }
  }
}

// ---------------------------------------------------------------------------------
// A name that leads elsewhere by the time the new content is ready: whatever was put
// there stays, and the old file keeps its content.

struct ChangedRow {
  const char* name;
  bool hardLink;  // the file is written in place
  std::function<void(const std::string& path, const std::string& aside)> change;
  mode_t kindAfter;
};

void PrintTo(const ChangedRow& row, std::ostream* os) { *os << row.name; }

class SaveOfAChangedTarget : public testing::TestWithParam<ChangedRow> {};

TEST_P(SaveOfAChangedTarget, IsRefused) {
  const ChangedRow& row = GetParam();
  test_support::TempDir dir;
  const std::string path = dir / "A.TXT";
  WriteBytes(path, kOld);
  if (row.hardLink) { ASSERT_EQ(::link(path.c_str(), (dir / "B.TXT").c_str()), 0); }
  const Lines before = dir.Names();
  std::string out;
  try {
    platform::FileReplacement file(path, platform::FileReplacement::Devices::WriteDirectly);
    file.Write(kNew);
    row.change(path, dir / "OLD");
    file.Commit();
    out = "committed";
  } catch (const platform::Failure& e) {
    out = e.what();
  }
  EXPECT_EQ(out.rfind("cannot replace", 0), 0u) << out;
  EXPECT_EQ(StatOf(path).st_mode & S_IFMT, row.kindAfter);
  Lines names = before;
  names.push_back("OLD");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.Names(), names);
  EXPECT_EQ(ReadBytes(dir / "OLD"), kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveOfAChangedTarget,
    testing::Values(
        ChangedRow{"ReplacedByAFifo", false,
                   [](const std::string& p, const std::string& aside) { ::rename(p.c_str(), aside.c_str()); ::mkfifo(p.c_str(), 0644); },
                   S_IFIFO},
        ChangedRow{"ReplacedByALink", false,
                   [](const std::string& p, const std::string& aside) { ::rename(p.c_str(), aside.c_str()); ::symlink("/dev/null", p.c_str()); },
                   S_IFLNK},
        ChangedRow{"ReplacedByAnotherFile", false,
                   [](const std::string& p, const std::string& aside) { ::rename(p.c_str(), aside.c_str()); WriteBytes(p, "other"); },
                   S_IFREG},
        ChangedRow{"InPlaceReplacedByAFifo", true,
                   [](const std::string& p, const std::string& aside) { ::rename(p.c_str(), aside.c_str()); ::mkfifo(p.c_str(), 0644); },
                   S_IFIFO},
        ChangedRow{"InPlaceReplacedByALink", true,
                   [](const std::string& p, const std::string& aside) { ::rename(p.c_str(), aside.c_str()); ::symlink("/dev/null", p.c_str()); },
                   S_IFLNK}),
    [](const testing::TestParamInfo<ChangedRow>& info) { return std::string(info.param.name); });

// The file's folder removed while the new content was written, with or without
// unnamed files: the save fails with its reason and leaves nothing anywhere.
TEST(SaveOfATargetWhoseFolderGoes, FailsAndLeavesNothing) {
  for (const bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "in place" : "replaced");
    test_support::TempDir dir;
    const std::string folder = dir / "sub";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "/A.TXT", kOld);
    if (hardLink) { ASSERT_EQ(::link((folder + "/A.TXT").c_str(), (dir / "B.TXT").c_str()), 0); }
    std::string out;
    try {
      platform::FileReplacement file(folder + "/A.TXT", platform::FileReplacement::Devices::Refuse);
      file.Write(kNew);
      ::rename((folder + "/A.TXT").c_str(), (dir / "OLD").c_str());
      ::rmdir(folder.c_str());
      file.Commit();
      out = "committed";
    } catch (const platform::Failure& e) {
      out = e.what();
    }
    EXPECT_EQ(out.rfind("cannot replace", 0), 0u) << out;
    EXPECT_EQ(ReadBytes(dir / "OLD"), kOld);
    EXPECT_EQ(dir.Names(), hardLink ? (Lines{"B.TXT", "OLD"}) : (Lines{"OLD"}));
  }
}

// A folder whose names can be made but not removed (append-only): the file is written
// in place, and no hidden name is made there that could never be taken back.
TEST(SaveInAnAppendOnlyFolder, WritesInPlaceAndLeavesNoName) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting a folder append-only needs root";
  test_support::TempDir dir;
  const std::string folder = dir / "ad";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteBytes(folder + "/doc", kOld);
  const ino_t inode = StatOf(folder + "/doc").st_ino;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
    ::close(fd);
    GTEST_SKIP() << "this file system has no append-only folders";
  }
  const std::string out = Save(folder + "/doc");
  const Lines names = test_support::TempDirNames(folder);
  flags &= ~FS_APPEND_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(out, "written");
  EXPECT_EQ(ReadBytes(folder + "/doc"), kNew);
  EXPECT_EQ(StatOf(folder + "/doc").st_ino, inode);
  EXPECT_EQ(names, Lines{"doc"});
}

// ---------------------------------------------------------------------------------

// Descriptors 0..2 that were closed are open on /dev/null afterwards, so the next file
// opened gets a higher one.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
  const auto out = test_support::InChild([] { return ::close(0) == 0 && ::close(2) == 0; },
                                     [] {
                                       const unsigned closed = platform::EnsureStandardDescriptors();
                                       std::string out = std::to_string(closed);
                                       for (int fd : {0, 2}) out += " " + std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
                                       const int next = ::open("/dev/null", O_RDONLY);
                                       return out + " " + std::to_string(next > 2) + " " + std::to_string(platform::EnsureStandardDescriptors());
                                     });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "5 /dev/null /dev/null 1 0");
}

}  // namespace
