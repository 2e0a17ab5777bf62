#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace platform {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error = errno) {
  throw Failure(std::string(what) + " " + path + ": " + std::strerror(error));
}

// The folder part of a path, as a name that can be passed to the system.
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

// Follows symbolic links at the end of `path` to the name of the file they point to,
// which need not exist yet (a dangling link names the file it would create).
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;
      Fail("cannot inspect", current);
    }
    if (!S_ISLNK(st.st_mode)) return current;
    std::string link(std::size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) Fail("cannot read link", current);
    if (std::size_t(n) >= link.size()) Fail("link changed while read", current, EAGAIN);
    link.resize(std::size_t(n));
    if (link.empty()) Fail("empty link", current, ENOENT);
    if (link.front() == '/' || current.find('/') == std::string::npos)
      current = link;
    else
      current = current.substr(0, current.rfind('/') + 1) + link;
  }
  Fail("too many links", path, ELOOP);
}

// A name for the new file, unlikely to be taken, and hidden from folder listings.
std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::string name = folder == "/" ? "/" : folder + "/";
  name += ".tispad-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" +
          std::to_string(counter++) + ".tmp";
  return name;
}

}  // namespace

bool NameExists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

// ---------------------------------------------------------------------------------

InputFile::InputFile(const std::string& path) {
  // A FIFO or a device is never opened: opening one can block or have effects of its
  // own. The check is made again on the open file, since the name may change between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Fail("cannot open", path);
  if (!S_ISREG(st.st_mode)) Fail("not a regular file", path, EINVAL);
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) Fail("cannot open", path);
  int error = 0;
  if (::fstat(fd_, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  if (error != 0) {
    ::close(fd_);
    fd_ = -1;
    Fail("not a regular file", path, error);
  }
  length_ = std::uint64_t(st.st_size);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::Read(std::size_t limit) {
  std::string bytes(std::size_t(std::min<std::uint64_t>(length_, limit)), '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since it was measured: look for more, within the limit.
      if (got >= limit) break;
      bytes.resize(std::min(limit, got + 4096));
    }
    const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, off_t(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", "the open file");
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

// ---------------------------------------------------------------------------------

OutputFile::OutputFile(const std::string& path) {
  if (path.empty() || path.back() == '/') Fail("no file name in", path, EISDIR);
  target_ = ResolveLinks(path);
  const std::string base = BaseOf(target_);
  if (base.empty() || base == "." || base == "..") Fail("no file name in", path, EISDIR);
  const std::string folder = FolderOf(target_);

  // Ask as the system answers for this user (a read-only file is writable for the
  // superuser), before anything is created, so a refused write changes nothing.
  struct stat st {};
  bool exists = false;
  if (::stat(target_.c_str(), &st) == 0) {
    exists = true;
    if (!S_ISREG(st.st_mode)) Fail("not a regular file", target_, EINVAL);
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail("cannot write", target_);
  } else if (errno != ENOENT) {
    Fail("cannot inspect", target_);
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) Fail("cannot write in", folder);

  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = TemporaryName(folder);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      const int error = errno;
      temp_.clear();
      Fail("cannot create a file in", folder, error);
    }
  }
  if (exists) {
    // Owner and group can only be kept where the system allows it; the mode always.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
      // Keeping the group alone may still be allowed.
      (void)!::fchown(fd_, uid_t(-1), st.st_gid);
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
      const int error = errno;
      Discard();
      Fail("cannot set the mode of", temp_, error);
    }
  }
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("not open", target_, EBADF);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", temp_);
    }
    if (n == 0) Fail("cannot write", temp_, ENOSPC);
    bytes.remove_prefix(std::size_t(n));
  }
}

void OutputFile::Commit() {
  if (fd_ < 0) Fail("not open", target_, EBADF);
  if (::fsync(fd_) != 0) Fail("cannot flush", temp_);
  const int fd = fd_;
  fd_ = -1;
  // A failed close can report a write that did not reach the disk.
  if (::close(fd) != 0) Fail("cannot close", temp_);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("cannot replace", target_);
  temp_.clear();
  committed_ = true;
  // Make the new name itself durable; the content is already safe either way.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
}

}  // namespace platform
