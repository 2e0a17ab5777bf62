// SPDX-License-Identifier: MIT
// Runs a piece of a test in a child process, for the cases that need a process of
// their own: an unprivileged user, a file size limit, a mount namespace.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

// Runs `body` in a forked child and gives what it returned, or nullopt when the child
// did not end normally (the text then says why). `setup` runs first in the child;
// it returns false when the child cannot be set up (the result is then "setup failed").
inline std::optional<std::string> InChild(const std::function<bool()>& setup,
                                          const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string out = setup() ? body() : std::string("setup failed");
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(3);
      done += std::size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The unprivileged user the read-only cases run as when the tests run as root.
inline bool NobodyIds(uid_t& uid, gid_t& gid) {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) return false;
  uid = pw->pw_uid;
  gid = pw->pw_gid;
  return true;
}

// Becomes `uid`/`gid` for good when running as root; an ordinary user stays himself.
// The process is then like any of that user's (changing the user would otherwise keep
// its /proc entries root's).
inline bool DropPrivileges(uid_t uid, gid_t gid) {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() == uid &&
         ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// fs.protected_symlinks set to 1 while this lives, where the machine lets it be set (the
// value it had is put back). A link in a sticky folder that anyone may write is then
// followed only by its owner, or when the folder's owner owns it too.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() : old_(Read()) {
    if (old_ != "1" && !old_.empty()) Write("1");
    ok_ = Read() == "1";
  }
  ~ProtectedSymlinks() {
    if (!old_.empty() && Read() != old_) Write(old_);
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
  bool ok() const { return ok_; }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  static std::string Read() {
    std::ifstream in(kSetting);
    std::string value;
    in >> value;
    return value;
  }
  static void Write(const std::string& value) { std::ofstream(kSetting) << value << "\n"; }
  std::string old_;
  bool ok_ = false;
};

}  // namespace test_support
