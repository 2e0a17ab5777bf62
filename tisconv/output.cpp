// SPDX-License-Identifier: MIT
#include "tisconv/output.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "platform/file_replacement.h"

namespace tisconv {

using platform::FileReplacement;

// Sends converted bytes either to descriptor 1 or into a FileReplacement. The constructor fixes
// the choice: a null file_ means standard output in every later call. Write may run many times
// before Commit or Discard, and a platform::Failure from opening, writing or committing is
// rethrown as Failure with the output's name in front.
std::string ErrorText(const std::string& name, const std::string& what, int error) {
  return name + ": " + what + ": " + std::strerror(error);
}

Output::Output(const std::string& path, bool stdout_closed) : stdout_closed_(stdout_closed) {
  if (path.empty() || path == "-") {
    name_ = "(standard output)";
    return;
  }
  name_ = path;
  try {
    file_ = std::make_unique<FileReplacement>(path, FileReplacement::Devices::WriteDirectly);
  } catch (const platform::Failure& e) {
    throw Failure(name_ + ": " + e.what());
  }
}

// Defined here because unique_ptr's deleter needs the complete FileReplacement, which the header
// only forward-declares.
Output::~Output() = default;

bool Output::replacesFile() const { return file_ && file_->method() != FileReplacement::Method::Direct; }

int Output::descriptor() const { return !file_ ? 1 : replacesFile() ? -1 : file_->descriptor(); }

void Output::Write(const std::uint8_t* data, std::size_t n) {
  if (file_) {
    try {
      file_->Write(std::string_view(reinterpret_cast<const char*>(data), n));
    } catch (const platform::Failure& e) {
      throw Failure(name_ + ": " + e.what());
    }
    return;
  }
  // A standard output that was closed is /dev/null by now: the text would be lost.
  if (stdout_closed_) throw Failure(ErrorText(name_, "write error", EBADF));
  while (n > 0) {
    const ssize_t written = write(1, data, n);
    if (written < 0) {
      // A signal came before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      throw Failure(ErrorText(name_, "write error", errno));
    }
    // A pipe may take less than asked: if 4 of 10 bytes go, the next call gets the remaining 6.
    data += written;
    n -= static_cast<std::size_t>(written);
  }
}

void Output::Commit() {
  if (!file_) {
    // Reports the closed output even when no Write call came before.
    if (stdout_closed_) throw Failure(ErrorText(name_, "write error", EBADF));
    return;
  }
  try {
    file_->Commit();
  } catch (const platform::Failure& e) {
    throw Failure(name_ + ": " + e.what());
  }
}

void Output::Discard() {
  if (file_) file_->Discard();
}

}  // namespace tisconv
