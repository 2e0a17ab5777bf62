// SPDX-License-Identifier: MIT
#include "platform/diagnostics.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

void StandardError::Report(const std::string& text) {
  const std::string line = program_ + ": " + text + "\n";
  // A pipe whose reader has gone raises SIGPIPE: hold it while writing, and take back
  // the one this write raised, so that the report cannot end the program.
  sigset_t pipe, previous;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const bool wasPending = [&] {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }();
  pthread_sigmask(SIG_BLOCK, &pipe, &previous);
  ssize_t written;
  do {
    written = ::write(STDERR_FILENO, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0 && errno == EPIPE && !wasPending) {
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform
