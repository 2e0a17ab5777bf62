#include "tisconv/output.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tisconv {
namespace {

// The temporary file of the run, for the signal handler: a fatal signal removes it
// before the process dies, as every other way out does.
char g_temporary[4096];
volatile std::sig_atomic_t g_has_temporary = 0;

extern "C" void RemoveTemporaryAndDie(int signal_number) {
  if (g_has_temporary) unlink(g_temporary);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void WatchTemporary(const std::string& path) {
  if (path.size() >= sizeof g_temporary) return;
  std::memcpy(g_temporary, path.c_str(), path.size() + 1);
  g_has_temporary = 1;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction action {};
    sigaction(s, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // a signal the caller ignores stays ignored
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(s, &action, nullptr);
  }
}

void ForgetTemporary() { g_has_temporary = 0; }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string ErrorText(const std::string& name, const std::string& what, int error) {
  return name + ": " + what + ": " + std::strerror(error);
}

Output::Output(const std::string& path) {
  if (path.empty() || path == "-") {
    name_ = "(standard output)";
    return;
  }
  name_ = path;
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) throw Failure(ErrorText(name_, "cannot write", EISDIR));
  if (exists && !S_ISREG(target.st_mode)) {
    // No file to replace (and renaming over a device would destroy it): written as it is.
    fd_ = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Failure(ErrorText(name_, "cannot write", errno));
    return;
  }
  // The file itself, behind any symbolic links, is what gets replaced.
  path_ = path;
  if (exists) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      path_ = real;
      std::free(real);
    }
  }

  const std::string folder = FolderOf(path_);
  std::string pattern = folder + "/.tisconv-XXXXXX";
  // Signals are blocked from the file's creation until the handler knows its name.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0) {
    temporary_ = pattern;
    WatchTemporary(temporary_);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) throw Failure(ErrorText(name_, "cannot create a file in " + folder, error));

  // The output gets the target's permissions, or those of a new file.
  mode_t mode;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd_, mode) != 0) {
    const int e = errno;
    Discard();
    throw Failure(ErrorText(name_, "cannot set permissions", e));
  }
}

Output::~Output() { Discard(); }

void Output::Write(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Failure(ErrorText(name_, "write error", errno));
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
}

void Output::Commit() {
  if (path_.empty()) {
    if (fd_ > 1) {  // a device or FIFO: its close can still report a write error
      const int fd = fd_;
      fd_ = -1;
      if (close(fd) != 0) throw Failure(ErrorText(name_, "write error", errno));
    }
    return;
  }
  if (temporary_.empty()) throw Failure(name_ + ": output already dropped");
  if (fsync(fd_) != 0) throw Failure(ErrorText(name_, "write error", errno));
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) throw Failure(ErrorText(name_, "write error", errno));
  if (rename(temporary_.c_str(), path_.c_str()) != 0) throw Failure(ErrorText(name_, "cannot replace", errno));
  ForgetTemporary();
  temporary_.clear();
  // The rename is on the disk once the folder is.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

void Output::Discard() {
  if (path_.empty()) {
    if (fd_ > 1) close(fd_);
    fd_ = -1;
    return;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    ForgetTemporary();
    temporary_.clear();
  }
}

}  // namespace tisconv
