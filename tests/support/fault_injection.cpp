// SPDX-License-Identifier: MIT
// Interposed C library calls for the test executables that link this file: each call
// is logged (with the file it touched) and, when armed, the chosen one fails with the
// chosen errno instead of reaching the system. The definitions here take the place of
// the C library's for every caller in the executable, the code under test included;
// a vfork child shares this memory, so what it does shows in the same log.
#include "support/fault_injection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace test_support::faults {
namespace {

struct Armed {
  std::atomic<int> call{-1};
  std::atomic<int> error{0};
  std::atomic<int> nth{0};   // fail the nth matching call from now (1 = the next one)
  std::atomic<int> seen{0};
};
constexpr int kMostFaults = 4;
Armed armed[kMostFaults];
std::atomic<int> armedCount{0};
std::atomic<int> lastError{0};
std::atomic<void (*)()> failingHook{nullptr};

constexpr int kMostEvents = 512;
Event events[kMostEvents];
std::atomic<int> eventCount{0};
std::atomic<bool> logging{false};
std::atomic<bool> noUnnamedFiles{false};

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether this call is the one to fail; counts the calls of the armed kind.
bool Fails(Call call) {
  for (int k = 0; k < armedCount.load(); ++k) {
    Armed& a = armed[k];
    if (a.call.load() != int(call)) continue;
    if (a.seen.fetch_add(1) + 1 == a.nth.load()) {
      lastError = a.error.load();
      return true;
    }
  }
  return false;
}

void Record(Call call, int fd, int at, const char* name, long result) {
  if (!logging.load()) return;
  const int k = eventCount.fetch_add(1);
  if (k >= kMostEvents) return;
  Event& e = events[k];
  e = Event{};
  e.call = call;
  e.result = result;
  struct stat st {};
  const bool known = fd >= 0 ? ::fstat(fd, &st) == 0
                             : name && ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (known) {
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.kind = st.st_mode & S_IFMT;
  }
  if (name) std::strncpy(e.name, name, sizeof e.name - 1);
}

// Only writes to regular files count: the pipes and terminals of the tests go through.
bool RegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void Arm(Call call, int error, int nth) {
  const int k = armedCount.load();
  if (k >= kMostFaults) return;
  armed[k].seen = 0;
  armed[k].error = error;
  armed[k].nth = nth;
  armed[k].call = int(call);
  armedCount = k + 1;
}

void Disarm() {
  armedCount = 0;
  failingHook = nullptr;
  for (Armed& a : armed) a.call = -1;
}

void WhenFailing(void (*hook)()) { failingHook = hook; }

void WithoutUnnamedFiles(bool without) { noUnnamedFiles = without; }

void StartLog() {
  eventCount = 0;
  logging = true;
}

std::vector<Event> StopLog() {
  logging = false;
  const int n = std::min(eventCount.load(), kMostEvents);
  return std::vector<Event>(events, events + n);
}

const char* Name(Call call) {
  switch (call) {
    case Call::Linkat: return "linkat";
    case Call::Renameat: return "renameat";
    case Call::Fsync: return "fsync";
    case Call::Fallocate: return "fallocate";
    case Call::Write: return "write";
    case Call::Pwrite: return "pwrite";
    case Call::Ftruncate: return "ftruncate";
    case Call::Fchmod: return "fchmod";
  }
  return "?";
}

}  // namespace test_support::faults

using test_support::faults::Call;
namespace faults = test_support::faults;

#define FAIL_IF_ARMED(call)                      \
  if (faults::Fails(call)) {                     \
    if (auto hook = faults::failingHook.load()) hook(); \
    errno = faults::lastError.load();            \
    faults::Record(call, -1, -1, nullptr, -errno); \
    return -1;                                   \
  }

extern "C" {

int linkat(int olddir, const char* oldpath, int newdir, const char* newpath, int flags) {
  FAIL_IF_ARMED(Call::Linkat);
  static const auto next = faults::Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int r = next(olddir, oldpath, newdir, newpath, flags);
  faults::Record(Call::Linkat, -1, newdir, newpath, r);
  return r;
}

int renameat(int olddir, const char* oldpath, int newdir, const char* newpath) {
  FAIL_IF_ARMED(Call::Renameat);
  static const auto next = faults::Next<int (*)(int, const char*, int, const char*)>("renameat");
  const int r = next(olddir, oldpath, newdir, newpath);
  faults::Record(Call::Renameat, -1, newdir, newpath, r);
  return r;
}

int fsync(int fd) {
  FAIL_IF_ARMED(Call::Fsync);
  static const auto next = faults::Next<int (*)(int)>("fsync");
  const int r = next(fd);
  faults::Record(Call::Fsync, fd, -1, nullptr, r);
  return r;
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  FAIL_IF_ARMED(Call::Fallocate);
  static const auto next = faults::Next<int (*)(int, int, off_t, off_t)>("fallocate");
  const int r = next(fd, mode, offset, length);
  faults::Record(Call::Fallocate, fd, -1, nullptr, r);
  return r;
}

int ftruncate(int fd, off_t length) {
  FAIL_IF_ARMED(Call::Ftruncate);
  static const auto next = faults::Next<int (*)(int, off_t)>("ftruncate");
  const int r = next(fd, length);
  faults::Record(Call::Ftruncate, fd, -1, nullptr, r);
  return r;
}

int fchmod(int fd, mode_t mode) {
  FAIL_IF_ARMED(Call::Fchmod);
  static const auto next = faults::Next<int (*)(int, mode_t)>("fchmod");
  const int r = next(fd, mode);
  faults::Record(Call::Fchmod, fd, -1, nullptr, r);
  return r;
}

ssize_t write(int fd, const void* data, size_t n) {
  static const auto next = faults::Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!faults::RegularFile(fd)) return next(fd, data, n);
  FAIL_IF_ARMED(Call::Write);
  const ssize_t r = next(fd, data, n);
  faults::Record(Call::Write, fd, -1, nullptr, r);
  return r;
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
  static const auto next = faults::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (!faults::RegularFile(fd)) return next(fd, data, n, offset);
  FAIL_IF_ARMED(Call::Pwrite);
  const ssize_t r = next(fd, data, n, offset);
  faults::Record(Call::Pwrite, fd, -1, nullptr, r);
  return r;
}

// Only the unnamed files are touched: a file system without them is played by failing
// their creation as such a file system does.
int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = mode_t(va_arg(args, int));
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && faults::noUnnamedFiles.load()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto next = faults::Next<int (*)(int, const char*, int, ...)>("openat");
  return next(dir, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = mode_t(va_arg(args, int));
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && faults::noUnnamedFiles.load()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto next = faults::Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

}  // extern "C"
