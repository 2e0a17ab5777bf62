// SPDX-License-Identifier: MIT
#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// Hidden names of new content on its way to its file: the prefix and 16 hex digits.
constexpr char kHiddenPrefix[] = ".tispad-";
constexpr std::size_t kHiddenLength = sizeof kHiddenPrefix - 1 + 16;

// New content for an in-place write is held in memory up to this size, then in an
// unnamed file under $TMPDIR.
constexpr std::size_t kHeldInMemory = 4 << 20;

constexpr int kOpenForWriting = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

[[noreturn]] void Fail(const std::string& step, int error = errno) { throw FileError(step, error); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void CloseIfOpen(int& fd) noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string HiddenName() {
  unsigned char random[8];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    static unsigned counter = 0;
    const unsigned long long mix = (unsigned long long)::time(nullptr) * 2654435761u ^
                                   (unsigned long long)::getpid() << 20 ^ ++counter;
    std::memcpy(random, &mix, sizeof random);
  }
  std::string name = kHiddenPrefix;
  for (const unsigned char c : random) {
    static const char digits[] = "0123456789abcdef";
    name += digits[c >> 4];
    name += digits[c & 15];
  }
  return name;
}

bool IsHiddenName(const char* name) {
  if (std::strlen(name) != kHiddenLength || std::strncmp(name, kHiddenPrefix, sizeof kHiddenPrefix - 1) != 0)
    return false;
  for (const char* p = name + sizeof kHiddenPrefix - 1; *p; ++p)
    if (!std::strchr("0123456789abcdef", *p)) return false;
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The mount a descriptor's file lies on, as the kernel numbers mounts; 0 when unknown.
unsigned long MountOf(int fd) {
  const std::string info = "/proc/self/fdinfo/" + std::to_string(fd);
  FILE* file = std::fopen(info.c_str(), "re");
  if (!file) return 0;
  unsigned long id = 0;
  char line[128];
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, "mnt_id: %lu", &id) == 1) break;
  std::fclose(file);
  return id;
}

// The name of the file open on `fd`, as the kernel found it: the folder and the name in
// it. False when it has none that names this same file now (it was removed or renamed,
// or /proc is not there).
bool RealName(int fd, const struct stat& st, std::string& folder, std::string& base) {
  std::string name(4096, '\0');
  const ssize_t n = ::readlink(DescriptorPath(fd).c_str(), name.data(), name.size());
  if (n <= 0 || std::size_t(n) >= name.size()) return false;
  name.resize(std::size_t(n));
  if (name.front() != '/') return false;
  struct stat now {};
  if (::stat(name.c_str(), &now) != 0 || !SameFile(now, st)) return false;
  folder = FolderOf(name);
  base = BaseOf(name);
  return !base.empty();
}

// An unnamed file for new content in the folder, mode 0600; where the file system has
// none, a 0600 file under a hidden name, which `name` then holds. -1 with errno set.
int CreateStagingFile(int folder, std::string& name, bool keepsNames) {
  name.clear();
  // Readable too: a rename that cannot be made after all copies it into the file.
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  if (keepsNames) {
    errno = EPERM;  // the hidden name could never be removed again
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = HiddenName();
    const int named = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named >= 0) {
      // Held while the name exists, so that a later save does not take it for a leftover.
      (void)::flock(named, LOCK_EX | LOCK_NB);
      name = std::move(candidate);
      return named;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// An unnamed file under $TMPDIR (or /tmp) that nobody else can open, for content that
// waits for an in-place write. Throws FileError.
int CreateHoldingFile() {
  const char* tmp = std::getenv("TMPDIR");
  for (const std::string& folder : {std::string(tmp && *tmp ? tmp : "/tmp"), std::string("/tmp")}) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = folder + "/.tispad-hold-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) {
      ::unlink(pattern.c_str());
      return named;
    }
  }
  Fail("cannot hold the new content");
}

void WriteAll(int fd, const char* data, std::size_t n, std::uint64_t offset, bool positioned) {
  while (n > 0) {
    const ssize_t done = positioned ? ::pwrite(fd, data, n, off_t(offset)) : ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      Fail("write error");
    }
    if (done == 0) Fail("write error", ENOSPC);
    data += done;
    n -= std::size_t(done);
    offset += std::uint64_t(done);
  }
}

// Copies `length` bytes of `source` from offset `from` into `target` at the same offset.
void CopyRange(int source, int target, std::uint64_t from, std::uint64_t length) {
  std::string block(std::size_t(1) << 16, '\0');
  for (std::uint64_t at = from; at < from + length;) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(block.size(), from + length - at));
    const ssize_t got = ::pread(source, block.data(), want, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("read error");
    if (got == 0) Fail("read error", EIO);
    WriteAll(target, block.data(), std::size_t(got), at, true);
    at += std::uint64_t(got);
  }
}

// Removes new content that a save killed between naming it and renaming it left in
// `folder`: a hidden name of ours whose file no process holds locked any more.
void RemoveLeftovers(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  while (const dirent* e = ::readdir(entries)) {
    if (!IsHiddenName(e->d_name)) continue;
    int fd = ::openat(folder, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::openat(folder, e->d_name, kOpenForWriting | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {}, named {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named))
      ::unlinkat(folder, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(entries);
}

// Whether names in the folder can be made but never removed or renamed (append-only) or
// not changed at all (immutable): a new content's name would stay there for good.
bool FolderKeepsNames(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool keeps = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  ::close(fd);
  return keeps;
}

// The rule the kernel applies to opens that may create a file (protected_regular,
// protected_fifos), applied here to every open of an existing one: in a sticky folder
// that anyone may write, a regular file or FIFO that neither the folder's owner nor the
// writer owns may have been planted there to receive what is written. Root included.
void RefuseFilePlantedInSharedFolder(const struct stat& file, const struct stat& folder) {
  if (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode)) return;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return;
  if (file.st_uid == folder.st_uid || file.st_uid == ::geteuid()) return;
  Fail("owned by another user in a shared folder", EACCES);
}

// The same for a path, before it is opened (a FIFO must not even be opened) and for
// the folder the kernel found the open file in. Nothing is refused when the folder
// cannot be looked at.
void RefuseFilePlantedInSharedFolder(const struct stat& file, const std::string& folderPath) {
  struct stat folder {};
  if (::stat(folderPath.c_str(), &folder) == 0) RefuseFilePlantedInSharedFolder(file, folder);
}

// The folder a path's last name lies in once its links are followed.
std::string RealFolderOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return FolderOf(path);
  std::string folder = FolderOf(real);
  std::free(real);
  return folder;
}

// Copies the extended attributes of `from` onto `to`, those this process may set: an
// ordinary user's trusted.* and a security label the file system does not take are
// left out, as the new file could not hold them anyway. The access list is not copied
// (a file that has one is written in place).
void CopyAttributes(int from, int to) {
  const ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::string names(std::size_t(size), '\0');
  const ssize_t got = ::flistxattr(from, names.data(), names.size());
  if (got <= 0) return;
  names.resize(std::size_t(got));
  std::string value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    if (std::strcmp(name, "system.posix_acl_access") == 0 || std::strcmp(name, "system.posix_acl_default") == 0) continue;
    const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) continue;
    value.resize(std::size_t(length));
    const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
    if (read < 0) continue;
    (void)::fsetxattr(to, name, value.data(), std::size_t(read), 0);
  }
}

// Flushes the folder's entries, so that a new name survives a crash. Throws FileError.
void SyncFolder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot flush the folder");
  // EINVAL, ENOTSUP, ENOSYS: a file system that cannot flush a folder.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
  const int error = errno;
  ::close(fd);
  if (!flushed) Fail("cannot flush the folder", error);
}

// Blocks every signal that can be blocked while it lives: the two steps that name the
// new content and rename it over the file run without a handler between them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

// ---------------------------------------------------------------------------------

FileReplacement::FileReplacement(const std::string& path, Devices devices) : path_(path) {
  open_ = true;
  try {
    Open(devices);
  } catch (...) {
    // No destructor runs for an object that was never made: close what was opened.
    Discard();
    throw;
  }
}

void FileReplacement::Open(Devices devices) {
  const std::string& path = path_;
  if (path.empty()) Fail("cannot write", ENOENT);
  if (path.back() == '/') Fail("cannot write", EISDIR);
  if (devices == Devices::Refuse) {
    // Opening a device can itself do something (start a watchdog, rewind a tape).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Fail("cannot write", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) RefuseFilePlantedInSharedFolder(st, RealFolderOf(path));
  }
  int fd = ::open(path.c_str(), kOpenForWriting);
  if (fd < 0 && errno == ENXIO && devices == Devices::WriteDirectly) {
    // A FIFO without a reader yet: wait for one, as writing into it means.
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      Fail("cannot write", error);
    }
    if (S_ISREG(st.st_mode)) {
      OpenExisting(fd);
      return;
    }
    if (devices == Devices::Refuse) {
      ::close(fd);
      Fail("cannot write", EINVAL);
    }
    target_ = fd;
    method_ = Method::Direct;
    std::string folder, base;
    if (RealName(fd, st, folder, base)) RefuseFilePlantedInSharedFolder(st, folder);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  if (errno != ENOENT) Fail("cannot write");
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    OpenThroughDanglingLink();
  else
    OpenNew();
}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

void FileReplacement::CloseAll() noexcept {
  CloseIfOpen(staged_);
  CloseIfOpen(target_);
  CloseIfOpen(folder_);
}

void FileReplacement::Discard() noexcept {
  if (!stagedName_.empty() && folder_ >= 0) ::unlinkat(folder_, stagedName_.c_str(), 0);
  stagedName_.clear();
  held_.clear();
  open_ = false;
  CloseAll();
}

void FileReplacement::OpenExisting(int fd) {
  target_ = fd;
  struct stat st {};
  ::fstat(fd, &st);
  owner_ = st.st_uid;
  group_ = st.st_gid;
  mode_ = st.st_mode & 07777;
  method_ = Method::InPlace;
  // Every case that a rename cannot replace without loss is written in place; so is a
  // file whose real name cannot be found, since its open descriptor is all there is.
  identity_ = st;
  if (!RealName(fd, st, folderPath_, base_)) return;
  RefuseFilePlantedInSharedFolder(st, folderPath_);
  folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat named {}, folder {};
  if (folder_ < 0 || ::fstatat(folder_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, st) ||
      ::fstat(folder_, &folder) != 0 || folder.st_dev != st.st_dev || MountOf(folder_) != MountOf(fd)) {
    CloseIfOpen(folder_);  // the folder is not where the file is, or the file is mounted on its own
    folderPath_.clear();
    base_.clear();
    return;
  }
  if (st.st_nlink > 1) return;
  if (::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0) return;  // a new file would lose it
  if (FolderKeepsNames(folder_)) return;  // a hidden name could never be taken back
  if (StageBeside(true)) method_ = Method::Replace;
}

void FileReplacement::OpenThroughDanglingLink() {
  // Created through the link, so that the kernel decides whether it may be followed;
  // then removed again at once, found by its real name. Commit gives that name to the
  // new content, which nothing can have taken in between without the save failing.
  const int fd = ::open(path_.c_str(), kOpenForWriting | O_CREAT, 0600);
  if (fd < 0) Fail("cannot write");
  struct stat st {}, named {};
  const bool found = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && RealName(fd, st, folderPath_, base_);
  if (found) folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool ours = found && folder_ >= 0 && st.st_size == 0 && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
                    ::fstatat(folder_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, st);
  if (!ours) {
    // Someone else's file appeared there meanwhile: it is an existing file now.
    CloseIfOpen(folder_);
    OpenExisting(fd);
    return;
  }
  ::unlinkat(folder_, base_.c_str(), 0);
  ::close(fd);
  method_ = Method::Create;
  mode_ = NewFileMode();
  if (!StageBeside(false)) Fail("cannot create a file in " + folderPath_);
}

void FileReplacement::OpenNew() {
  folderPath_ = FolderOf(path_);
  base_ = BaseOf(path_);
  if (base_ == "." || base_ == "..") Fail("cannot write", EISDIR);
  folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) Fail("cannot create a file in " + folderPath_);
  method_ = Method::Create;
  mode_ = NewFileMode();
  if (!StageBeside(false)) Fail("cannot create a file in " + folderPath_);
}

// Makes the file for the new content in the real folder and gives it its final owner,
// group and mode before anything is written. False (errno set, nothing left) when that
// cannot be done; for an existing file, some of these cases mean writing in place.
bool FileReplacement::StageBeside(bool existing) {
  staged_ = CreateStagingFile(folder_, stagedName_, FolderKeepsNames(folder_));
  if (staged_ < 0) {
    const int error = errno;
    if (existing && error != EACCES && error != EPERM && error != EROFS) Fail("cannot create a file in " + folderPath_, error);
    errno = error;
    return false;
  }
  // The owner first, then the group alone where only that is allowed, and the mode
  // last, as changing the owner clears the set-ID bits.
  int error = 0;
  if (existing && ::fchown(staged_, owner_, group_) != 0) error = errno;
  if (error == 0 && ::fchmod(staged_, mode_) != 0) error = errno;
  if (error == 0 && existing) CopyAttributes(target_, staged_);
  if (error != 0) {
    if (!stagedName_.empty()) ::unlinkat(folder_, stagedName_.c_str(), 0);
    stagedName_.clear();
    CloseIfOpen(staged_);
    errno = error;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------

void FileReplacement::Write(std::string_view bytes) {
  if (!open_) Fail("write error", EBADF);
  switch (method_) {
    case Method::Direct:
      WriteAll(target_, bytes.data(), bytes.size(), 0, false);
      break;
    case Method::Replace:
    case Method::Create:
      WriteAll(staged_, bytes.data(), bytes.size(), 0, false);
      break;
    case Method::InPlace:
      if (staged_ < 0 && held_.size() + bytes.size() <= kHeldInMemory) {
        held_.append(bytes);
      } else {
        if (staged_ < 0) {
          staged_ = CreateHoldingFile();
          WriteAll(staged_, held_.data(), held_.size(), 0, false);
          held_.clear();
          held_.shrink_to_fit();
        }
        WriteAll(staged_, bytes.data(), bytes.size(), 0, false);
      }
      break;
  }
  written_ += bytes.size();
}

void FileReplacement::Commit() {
  if (!open_) Fail("cannot replace", EBADF);
  switch (method_) {
    case Method::Direct: {
      // A device's or FIFO's close can still report a failed write.
      const int fd = target_;
      target_ = -1;
      if (::close(fd) != 0) Fail("write error");
      break;
    }
    case Method::Replace:
      ReplaceByRename();
      break;
    case Method::Create:
      PublishNew();
      break;
    case Method::InPlace:
      CheckTargetUnchanged();
      CopyInPlace(staged_, written_);  // -1: the bytes held in memory
      break;
  }
  committed_ = true;
  open_ = false;
  CloseAll();
}

// The name must still lead to the file that was opened, and as the same kind of file:
// a file put in its place meanwhile (another file, a FIFO, a symbolic link, a mount)
// is not replaced, nor is the file written in place once it has gone from that name.
void FileReplacement::CheckTargetUnchanged() const {
  struct stat now {};
  const int found = folder_ >= 0 && !base_.empty() ? ::fstatat(folder_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW)
                                                   : ::stat(path_.c_str(), &now);
  if (found != 0 && errno != ENOENT && errno != ENOTDIR) Fail("cannot replace");
  if (found != 0 || !SameFile(now, identity_) || (now.st_mode & S_IFMT) != (identity_.st_mode & S_IFMT))
    throw Failure("cannot replace: the file was moved, removed or replaced while the new content was written");
}

void FileReplacement::ReplaceByRename() {
  // Writing clears the set-ID bits of a file this user owns: they are given back last.
  if ((mode_ & 06000) != 0 && ::fchmod(staged_, mode_) != 0) Fail("cannot keep the mode");
  if (::fsync(staged_) != 0) Fail("write error");
  CheckTargetUnchanged();
  int error = 0;
  if (!stagedName_.empty()) {
    if (::renameat(folder_, stagedName_.c_str(), folder_, base_.c_str()) != 0) {
      error = errno;
      ::unlinkat(folder_, stagedName_.c_str(), 0);
    }
    stagedName_.clear();
  } else {
    // Locked from before it has a name until after the rename, so that a later save can
    // tell a name left by a killed save from one in use.
    (void)::flock(staged_, LOCK_EX | LOCK_NB);
    error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) error = NameAndRename(HiddenName());
  }
  if (error != 0) {
    // The file cannot be replaced after all (a mount, a rule of the system's own): its
    // old content is still whole, so the new one is written into it instead, from the
    // staged copy, once the name is known to lead to it still.
    if (error == EBUSY || error == EXDEV || error == EPERM || error == EACCES) {
      CheckTargetUnchanged();
      method_ = Method::InPlace;
      CopyInPlace(staged_, written_);
      return;
    }
    Fail("cannot replace", error);
  }
  SyncFolder(folder_);
  RemoveLeftovers(folder_);
}

namespace {

// The two steps that put new content in place of a file, as one process runs them: the
// unnamed file gets the hidden name, which is renamed over the file. Makes no
// allocation, so that a child that shares this process's memory may run it. Returns 0,
// or the step that failed (kLinkFailed, kRenameFailed) plus its errno (below 64).
constexpr int kLinkFailed = 64, kRenameFailed = 128;

int LinkAndRename(const char* source, int staged, int folder, const char* hidden, const char* base) {
  const auto code = [](int step, int error) { return step + (error > 0 && error < 64 ? error : EIO); };
  if (::linkat(AT_FDCWD, source, folder, hidden, AT_SYMLINK_FOLLOW) != 0 &&
      (errno != ENOENT || ::linkat(staged, "", folder, hidden, AT_EMPTY_PATH) != 0))
    return code(kLinkFailed, errno);
  if (::renameat(folder, hidden, folder, base) != 0) {
    const int error = errno;
    ::unlinkat(folder, hidden, 0);
    return code(kRenameFailed, error);
  }
  return 0;
}

}  // namespace

// Gives the new content the name `hidden` and renames it over the file. Both steps run
// in a short-lived child process where one can be made (vfork: it borrows this
// process's memory and descriptors for a few microseconds), so that a SIGKILL sent to
// this process cannot fall between them and leave the hidden name behind: the child
// finishes the rename all the same. Returns 0 or the errno of the step that failed.
int FileReplacement::NameAndRename(const std::string& hidden) {
  const std::string source = DescriptorPath(staged_);
  SignalsHeld held;  // nor can a handler of this process run in between
  int result = -1;
  const pid_t child = ::vfork();
  if (child == 0) ::_exit(LinkAndRename(source.c_str(), staged_, folder_, hidden.c_str(), base_.c_str()));
  if (child > 0) {
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    // (Not waited for where children are reaped unasked: then its result is looked at.)
    if (waited == child && WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  if (child < 0) result = LinkAndRename(source.c_str(), staged_, folder_, hidden.c_str(), base_.c_str());
  if (result < 0) {
    // The child was ended from outside, or its status is not known: see what it did.
    struct stat mine {}, named {};
    ::unlinkat(folder_, hidden.c_str(), 0);
    const bool placed = ::fstat(staged_, &mine) == 0 && ::fstatat(folder_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        SameFile(mine, named);
    return placed ? 0 : EINTR;
  }
  return result & 63 ? result & 63 : 0;
}

void FileReplacement::PublishNew() {
  if (::fsync(staged_) != 0) Fail("write error");
  if (!stagedName_.empty()) {
    // Linked, not renamed, so that a file made under the name meanwhile is never replaced.
    if (::linkat(folder_, stagedName_.c_str(), folder_, base_.c_str(), 0) != 0) Fail("cannot create");
    ::unlinkat(folder_, stagedName_.c_str(), 0);
    stagedName_.clear();
  } else if (::linkat(AT_FDCWD, DescriptorPath(staged_).c_str(), folder_, base_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
             (errno != ENOENT || ::linkat(staged_, "", folder_, base_.c_str(), AT_EMPTY_PATH) != 0)) {
    Fail("cannot create");
  }
  SyncFolder(folder_);
  RemoveLeftovers(folder_);
}

// Writes the new content over the old in the file itself. Space for all of it is
// reserved first, so that a full disk or a file-size limit fails before any old byte
// changes; where the file system cannot reserve space, the part beyond the old end is
// written first, and cut off again should that fail.
void FileReplacement::CopyInPlace(int source, std::uint64_t length) {
  struct stat st {};
  if (::fstat(target_, &st) != 0) Fail("write error");
  const std::uint64_t old = std::uint64_t(st.st_size);
  rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && length > limit.rlim_cur)
    Fail("write error", EFBIG);
  const auto copy = [&](std::uint64_t from, std::uint64_t n) {
    if (source >= 0)
      CopyRange(source, target_, from, n);
    else
      WriteAll(target_, held_.data() + from, std::size_t(n), from, true);
  };
  std::uint64_t front = length;
  if (length > 0 && ::fallocate(target_, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) != 0) {
    if (errno != EOPNOTSUPP && errno != ENOSYS) Fail("write error");
    if (length > old) {
      try {
        copy(old, length - old);
      } catch (const FileError&) {
        (void)::ftruncate(target_, off_t(old));
        throw;
      }
      front = old;
    }
  }
  copy(0, front);
  if (::ftruncate(target_, off_t(length)) != 0) Fail("write error");
  // Writing cleared the set-ID bits of a file this user owns: give them back (where the
  // user may; root's writes clear nothing).
  struct stat now {};
  if ((mode_ & 06000) != 0 && ::fstat(target_, &now) == 0 && (now.st_mode & 07777) != mode_)
    (void)::fchmod(target_, mode_);
  if (::fsync(target_) != 0) Fail("write error");
}

// ---------------------------------------------------------------------------------

unsigned EnsureStandardDescriptors() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    // The lowest free descriptor is this one, as those below it are open by now.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_PATH | O_DIRECTORY);  // no /dev: at least hold the place
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

}  // namespace platform
