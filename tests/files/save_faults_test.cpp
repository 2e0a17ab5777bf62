// SPDX-License-Identifier: MIT
// Saving when the system fails one step of it: every failure is reported, keeps the
// old content and leaves no file behind, on file systems with and without unnamed
// files; and the order of the steps that make a save last through a crash (the new
// content flushed before it gets the name, the folder flushed after, a file written in
// place flushed before the save counts as done).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/startup.h"
#include "files/file_io.h"
#include "platform/file_replacement.h"
#include "support/fake_desktop.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/saving.h"

namespace {

using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;
namespace fake = test_support::fake;
using test_support::kNewKeys;
const std::string& kOld = test_support::kOldContent;
const std::string& kNew = test_support::kNewContent;
const std::string& kFailed = test_support::kSaveFailed;
std::string Save(const std::string& path, const std::string& keys = kNewKeys) {
  return test_support::SaveThroughWriteFile(path, keys);
}
namespace faults = test_support::faults;
using faults::Call;

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What is in the folder before the save.
enum class Target {
  File,      // one name: replaced by a rename
  HardLink,  // A.TXT and B.TXT: written in place
  None,      // no file: created
};

void Make(const test_support::TempDir& dir, Target target) {
  if (target == Target::None) return;
  WriteBytes(dir / "A.TXT", kOld);
  if (target == Target::HardLink) { ASSERT_EQ(::link((dir / "A.TXT").c_str(), (dir / "B.TXT").c_str()), 0); }
}

struct Fault {
  Call call;
  int error;
  int nth;
};

// What the file holds afterwards.
enum class Holds { Old, New, Either };

struct FaultRow {
  const char* name;
  Target target;
  std::vector<Fault> faults;
  bool saved;        // the save reports success
  Holds holds;
  bool sameFile;     // A.TXT is still the file it was (written in place)
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class SaveFault : public testing::TestWithParam<std::tuple<FaultRow, bool>> {
 protected:
  void TearDown() override {
    faults::Disarm();
    faults::WithoutUnnamedFiles(false);
  }
};

TEST_P(SaveFault, IsReportedAndLeavesNothingBehind) {
  const auto& [row, unnamed] = GetParam();
  test_support::TempDir dir;
  Make(dir, row.target);
  const Lines before = dir.Names();
  const ino_t inode = InodeOf(dir / "A.TXT");
  faults::WithoutUnnamedFiles(!unnamed);
  for (const Fault& f : row.faults) faults::Arm(f.call, f.error, f.nth);
  const std::string out = Save(dir / "A.TXT");
  faults::Disarm();
  faults::WithoutUnnamedFiles(false);

  EXPECT_EQ(out, row.saved ? "written" : kFailed);
  const std::string now = ReadBytes(dir / "A.TXT");
  if (row.holds == Holds::Old && row.target == Target::None) {
    EXPECT_FALSE(std::filesystem::exists(dir / "A.TXT"));
  } else if (row.holds == Holds::Old) {
    EXPECT_EQ(Hex(now), Hex(kOld));
  } else if (row.holds == Holds::New) {
    EXPECT_EQ(Hex(now), Hex(kNew));
  }
  if (row.sameFile) { EXPECT_EQ(InodeOf(dir / "A.TXT"), inode) << "another file took its place"; }
  if (row.target == Target::HardLink) { EXPECT_EQ(ReadBytes(dir / "B.TXT"), now); }
  Lines expected = before;
  if (row.target == Target::None && std::filesystem::exists(dir / "A.TXT")) expected = {"A.TXT"};
  EXPECT_EQ(dir.Names(), expected);
}

const std::vector<FaultRow> kFaultRows = {
    // Replaced by a rename.
    {"FlushOfTheNewContent", Target::File, {{Call::Fsync, EIO, 1}}, false, Holds::Old, true},
    {"WriteOfTheNewContent", Target::File, {{Call::Write, ENOSPC, 1}}, false, Holds::Old, true},
    {"Rename", Target::File, {{Call::Renameat, EIO, 1}}, false, Holds::Old, true},
    {"RenameAcrossMounts", Target::File, {{Call::Renameat, EXDEV, 1}}, true, Holds::New, true},
    {"RenameOfABusyName", Target::File, {{Call::Renameat, EBUSY, 1}}, true, Holds::New, true},
    {"RenameNotPermitted", Target::File, {{Call::Renameat, EPERM, 1}}, true, Holds::New, true},
    {"RenameRefusedByTheSystem", Target::File, {{Call::Renameat, EACCES, 1}}, true, Holds::New, true},
    {"RenameNotPermittedAndNoSpaceForTheFile",
     Target::File, {{Call::Renameat, EPERM, 1}, {Call::Fallocate, ENOSPC, 1}}, false, Holds::Old, true},
    {"RenameNotPermittedAndFlushInPlace",
     Target::File, {{Call::Renameat, EPERM, 1}, {Call::Fsync, EIO, 2}}, false, Holds::Either, true},
    {"FlushOfTheFolder", Target::File, {{Call::Fsync, EIO, 2}}, false, Holds::New, false},
    // The new content cannot be given the file's mode: the file is written in place.
    {"ModeOfTheNewContent", Target::File, {{Call::Fchmod, EPERM, 1}}, true, Holds::New, true},
    // Written in place.
    {"InPlaceNoSpace", Target::HardLink, {{Call::Fallocate, ENOSPC, 1}}, false, Holds::Old, true},
    {"InPlaceWithoutReservation", Target::HardLink, {{Call::Fallocate, EOPNOTSUPP, 1}}, true, Holds::New, true},
    {"InPlaceWrite", Target::HardLink, {{Call::Pwrite, ENOSPC, 1}}, false, Holds::Old, true},
    {"InPlaceCut", Target::HardLink, {{Call::Ftruncate, EIO, 1}}, false, Holds::Either, true},
    {"InPlaceFlush", Target::HardLink, {{Call::Fsync, EIO, 1}}, false, Holds::Either, true},
    // Created.
    {"NewFlush", Target::None, {{Call::Fsync, EIO, 1}}, false, Holds::Old, false},
    {"NewWrite", Target::None, {{Call::Write, ENOSPC, 1}}, false, Holds::Old, false},
    {"NewName", Target::None, {{Call::Linkat, EEXIST, 1}}, false, Holds::Old, false},
    {"NewNameIO", Target::None, {{Call::Linkat, EIO, 1}}, false, Holds::Old, false},
};

INSTANTIATE_TEST_SUITE_P(Save, SaveFault, testing::Combine(testing::ValuesIn(kFaultRows), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "" : "_WithoutUnnamedFiles");
                         });

// The name the unnamed new content gets first: a failure there is the helper's, which
// the save must still hear of.
TEST(SaveFaultOfTheHelper, AFailedLinkIsReported) {
  test_support::TempDir dir;
  Make(dir, Target::File);
  faults::Arm(Call::Linkat, EIO, 1);
  const std::string out = Save(dir / "A.TXT");
  faults::Disarm();
  EXPECT_EQ(out, kFailed);
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), kOld);
  EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
}

// A rename that fails at the moment another file is moved to the name: the fallback
// to writing in place looks again, and the other file stays as it is.
char movedFrom[4096], movedTo[4096];
void MoveOtherFileToTheName() { (void)::rename(movedFrom, movedTo); }

TEST(SaveFaultAfterAMove, TheFallbackDoesNotWriteIntoAFileNoLongerNamed) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "without unnamed files");
    test_support::TempDir dir;
    Make(dir, Target::File);
    WriteBytes(dir / "OTHER", "other");
    std::snprintf(movedFrom, sizeof movedFrom, "%s", (dir / "OTHER").c_str());
    std::snprintf(movedTo, sizeof movedTo, "%s", (dir / "A.TXT").c_str());
    faults::WithoutUnnamedFiles(!unnamed);
    faults::Arm(Call::Renameat, EXDEV, 1);
    faults::WhenFailing(&MoveOtherFileToTheName);
    const std::string out = Save(dir / "A.TXT");
    faults::Disarm();
    faults::WithoutUnnamedFiles(false);
    EXPECT_EQ(out, kFailed);
    EXPECT_EQ(ReadBytes(dir / "A.TXT"), "other");
    EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
  }
}

// The helper killed before it could rename: its status says nothing, so the save looks
// at what it did, and that was not the rename.
void KillThisProcess() { ::kill(::getpid(), SIGKILL); }

TEST(SaveFaultOfTheHelper, AHelperKilledBeforeTheRenameIsReported) {
  test_support::TempDir dir;
  Make(dir, Target::File);
  faults::Arm(Call::Renameat, EIO, 1);
  faults::WhenFailing(&KillThisProcess);
  const std::string out = Save(dir / "A.TXT");
  faults::Disarm();
  EXPECT_EQ(out, kFailed);
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), kOld);
  EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
}

// Written in place where no space can be reserved: the part beyond the old end goes
// first, in blocks, and a failure among them cuts the file back to its old length.
TEST(SaveFaultInPlace, ATailThatCannotBeWrittenIsCutOff) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "without unnamed files");
    test_support::TempDir dir;
    Make(dir, Target::File);
    faults::WithoutUnnamedFiles(!unnamed);
    faults::Arm(Call::Renameat, EXDEV, 1);
    faults::Arm(Call::Fallocate, EOPNOTSUPP, 1);
    faults::Arm(Call::Pwrite, ENOSPC, 2);
    // Larger than a document: the file replacement itself, as the converter uses it.
    std::string out = "committed";
    try {
      platform::FileReplacement file(dir / "A.TXT", platform::FileReplacement::Devices::Refuse);
      file.Write(std::string(300000, 'x'));
      file.Commit();
    } catch (const platform::FileError& e) {
      out = e.what();
    }
    faults::Disarm();
    faults::WithoutUnnamedFiles(false);
    EXPECT_EQ(out, "write error: No space left on device");
    EXPECT_EQ(Hex(ReadBytes(dir / "A.TXT")), Hex(kOld));
    EXPECT_EQ(dir.Names(), Lines{"A.TXT"});
  }
}

// Without unnamed files, the new content's hidden name is held while it exists: a save
// of another file in the folder meanwhile, which removes the names left by killed
// saves, leaves it, and the first save still succeeds.
TEST(SaveFaultWithoutUnnamedFiles, AnotherSaveMeanwhileLeavesTheHiddenNameInUse) {
  test_support::TempDir dir;
  Make(dir, Target::File);
  faults::WithoutUnnamedFiles(true);
  std::string out = "committed";
  try {
    platform::FileReplacement file(dir / "A.TXT", platform::FileReplacement::Devices::Refuse);
    file.Write(kNew);
    EXPECT_EQ(Save(dir / "B.TXT"), "written");
    file.Commit();
  } catch (const platform::FileError& e) {
    out = e.what();
  }
  faults::WithoutUnnamedFiles(false);
  EXPECT_EQ(out, "committed");
  EXPECT_EQ(Hex(ReadBytes(dir / "A.TXT")), Hex(kNew));
  EXPECT_EQ(dir.Names(), (Lines{"A.TXT", "B.TXT"}));
}

// New content for an in-place write too large to be held in memory waits in a file
// under $TMPDIR; where that cannot be an unnamed file, its name is removed at once.
TEST(SaveFaultWithoutUnnamedFiles, ContentWaitingForAnInPlaceWriteLeavesNoName) {
  test_support::TempDir dir, tmp;
  Make(dir, Target::HardLink);
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  faults::WithoutUnnamedFiles(true);
  const std::string content(6 << 20, 'x');
  std::string out = "committed";
  try {
    platform::FileReplacement file(dir / "A.TXT", platform::FileReplacement::Devices::Refuse);
    file.Write(content);
    EXPECT_EQ(tmp.Names(), Lines{});
    file.Commit();
  } catch (const platform::FileError& e) {
    out = e.what();
  }
  faults::WithoutUnnamedFiles(false);
  if (previous)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(out, "committed");
  EXPECT_EQ(ReadBytes(dir / "B.TXT").size(), content.size());
  EXPECT_EQ(tmp.Names(), Lines{});
}

// ---------------------------------------------------------------------------------
// The order of the steps, from the log of the calls a save made.

struct OrderRow {
  const char* name;
  Target target;
  std::vector<Fault> faults;  // to make a rename fail over into writing in place
  bool inPlace;
};

void PrintTo(const OrderRow& row, std::ostream* os) { *os << row.name; }

class SaveOrder : public testing::TestWithParam<std::tuple<OrderRow, bool>> {
 protected:
  void TearDown() override {
    faults::Disarm();
    faults::WithoutUnnamedFiles(false);
  }
};

TEST_P(SaveOrder, DataIsFlushedBeforeItsNameAndTheFolderAfter) {
  const auto& [row, unnamed] = GetParam();
  test_support::TempDir dir;
  Make(dir, row.target);
  faults::WithoutUnnamedFiles(!unnamed);
  for (const Fault& f : row.faults) faults::Arm(f.call, f.error, f.nth);
  faults::StartLog();
  const std::string out = Save(dir / "A.TXT");
  const auto log = faults::StopLog();
  faults::Disarm();
  faults::WithoutUnnamedFiles(false);
  ASSERT_EQ(out, "written");
  ASSERT_EQ(ReadBytes(dir / "A.TXT"), kNew);
  const ino_t file = InodeOf(dir / "A.TXT");

  std::string calls;
  for (const auto& e : log)
    calls += std::string(faults::Name(e.call)) + (e.ino == file ? "(file)" : e.kind == S_IFDIR ? "(folder)" : "") + " ";
  SCOPED_TRACE(calls);
  const auto first = [&](const std::function<bool(const faults::Event&)>& is) {
    for (std::size_t k = 0; k < log.size(); ++k)
      if (is(log[k])) return long(k);
    return -1L;
  };
  const auto last = [&](const std::function<bool(const faults::Event&)>& is) {
    for (std::size_t k = log.size(); k-- > 0;)
      if (is(log[k])) return long(k);
    return -1L;
  };
  const auto ofFile = [&](Call c) { return [c, file](const faults::Event& e) { return e.call == c && e.ino == file && e.result >= 0; }; };
  if (row.inPlace) {
    const long written = std::max({last(ofFile(Call::Pwrite)), last(ofFile(Call::Write)), last(ofFile(Call::Ftruncate))});
    ASSERT_GE(written, 0) << "nothing was written into the file";
    EXPECT_GT(last(ofFile(Call::Fsync)), written) << "the file written in place is not flushed after its last write";
    return;
  }
  const long named = first([&](const faults::Event& e) {
    return (e.call == Call::Renameat || e.call == Call::Linkat) && e.result == 0 && std::string(e.name) == "A.TXT";
  });
  ASSERT_GE(named, 0) << "the new content never got the file's name";
  const long flushed = last(ofFile(Call::Fsync));
  EXPECT_TRUE(flushed >= 0 && flushed < named) << "the new content is not flushed before it gets the name";
  const long written = std::max(last(ofFile(Call::Write)), last(ofFile(Call::Pwrite)));
  EXPECT_LT(written, flushed) << "written after its flush";
  const long folder = last([](const faults::Event& e) { return e.call == Call::Fsync && e.kind == S_IFDIR && e.result == 0; });
  EXPECT_GT(folder, named) << "the folder is not flushed after the name was given";
}

INSTANTIATE_TEST_SUITE_P(Save, SaveOrder,
                         testing::Combine(testing::Values(OrderRow{"Replaced", Target::File, {}, false},
                                                          OrderRow{"Created", Target::None, {}, false},
                                                          OrderRow{"InPlace", Target::HardLink, {}, true},
                                                          OrderRow{"InPlaceAfterAFailedRename", Target::File,
                                                                   {{Call::Renameat, EXDEV, 1}}, true}),
                                          testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "" : "_WithoutUnnamedFiles");
                         });

}  // namespace
