// SPDX-License-Identifier: MIT
// The program's diagnostics on standard error: one line per report, and a standard error
// that cannot take it loses the line without ending the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/diagnostics.h"

namespace {

// Runs `body` with descriptor 2 as the write end of a fresh pipe, whose read end is
// closed first when `reader` is false; gives what the pipe received.
template <typename Body>
std::string WithStandardErrorOnAPipe(bool reader, Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const int saved = ::dup(2);
  if (!reader) ::close(fds[0]);
  ::dup2(fds[1], 2);
  ::close(fds[1]);
  body();
  ::dup2(saved, 2);
  ::close(saved);
  std::string got;
  if (reader) {
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
    ::close(fds[0]);
  }
  return got;
}

TEST(StandardError, OneLinePerReport) {
  platform::StandardError diagnostics("tispad");
  const std::string got = WithStandardErrorOnAPipe(true, [&] {
    diagnostics.Report("cannot write /tmp/A B.TXT: No space left on device");
    diagnostics.Report("text area");
  });
  EXPECT_EQ(got, "tispad: cannot write /tmp/A B.TXT: No space left on device\ntispad: text area\n");
}

// A pipe nobody reads any more raises SIGPIPE at the write, whose default ends the
// process: the report must take it back, and leave none pending.
TEST(StandardError, APipeWithoutReaderEndsNothing) {
  platform::StandardError diagnostics("tispad");
  WithStandardErrorOnAPipe(false, [&] { diagnostics.Report("lost"); });
  sigset_t pending;
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
  EXPECT_NE(::signal(SIGPIPE, SIG_DFL), SIG_IGN) << "the test must run with SIGPIPE's default action";
}

}  // namespace
