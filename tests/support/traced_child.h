// SPDX-License-Identifier: MIT
// Runs a piece of a test in a child process that stops before and after each of its
// system calls, so that a test can look at the disk at every moment a save could be
// seen or cut short in, and kill it at any one of them.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace test_support {

// One stop of a traced child: before (entering) or after a system call.
struct SyscallStop {
  pid_t pid;     // the child
  int index;     // 0, 1, 2, ... in the order the child made them
  long number;   // the system call (SYS_...)
  bool entering;
  long result;   // after the call: what it returned (-errno on failure)
  unsigned long long args[6];  // its arguments (as they were on entry)
};

// What a traced run ended with.
struct TracedRun {
  int stops = 0;       // how many stops there were
  bool killed = false;  // the child was killed at a stop
  int status = 0;       // waitpid's status when it ended on its own
};

// Forks; the child runs `body` (and then _exit(0)), stopping at each system call it
// makes after `body` starts. `atStop` runs in this process at every stop, while the
// child waits; returning true kills the child there with SIGKILL. Nullopt when this
// machine does not let a process trace its child.
inline std::optional<TracedRun> RunTraced(const std::function<void()>& body,
                                          const std::function<bool(const SyscallStop&)>& atStop) {
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(100);
    ::raise(SIGSTOP);
    body();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  TracedRun run;
  long number = -1;
  unsigned long long args[6] = {};
  int signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long(signal))) != 0) break;
    signal = 0;
    if (::waitpid(pid, &status, 0) != pid) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 100 && run.stops == 0) return std::nullopt;
      run.status = status;
      return run;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // A signal for the child (or the stop after an exec): passed on, but for the
      // exec's own SIGTRAP.
      if (WSTOPSIG(status) != SIGTRAP) signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) break;
    const bool entering = info.op == PTRACE_SYSCALL_INFO_ENTRY;
    if (entering) {
      number = long(info.entry.nr);
      for (int k = 0; k < 6; ++k) args[k] = info.entry.args[k];
    }
    const long result = entering ? 0 : long(info.exit.rval);
    SyscallStop stop{pid, run.stops++, number, entering, result, {}};
    for (int k = 0; k < 6; ++k) stop.args[k] = args[k];
    if (atStop(stop)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.killed = true;
      return run;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return std::nullopt;
}

}  // namespace test_support
