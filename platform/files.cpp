// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>

namespace platform {

namespace {

[[noreturn]] void Fail(const char* what, int error = errno) { throw FileError(what, error); }

// The reason a file that is not a regular one is refused.
int NotRegular(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

std::string NormalisePath(std::string_view path) {
  std::size_t first = 0, last = path.size();
  while (first < last && IsBlank(path[first])) ++first;
  while (last > first && IsBlank(path[last - 1])) --last;
  const std::string whole(path);
  if (first == 0 && last == path.size()) return whole;
  if (NameExists(whole)) return whole;
  return std::string(path.substr(first, last - first));
}

// ---------------------------------------------------------------------------------

InputFile::InputFile(const std::string& path) {
  // A FIFO or a device is never opened: opening one can block or have effects of its
  // own. The check is made again on the open file, since the name may change between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Fail("cannot open");
  if (!S_ISREG(st.st_mode)) Fail("not a regular file", NotRegular(st));
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) Fail("cannot open");
  int error = 0;
  if (::fstat(fd_, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = NotRegular(st);
  if (error != 0) {
    ::close(fd_);
    fd_ = -1;
    Fail("not a regular file", error);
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
      Fail("cannot read");
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace platform
