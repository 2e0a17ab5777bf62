// SPDX-License-Identifier: MIT
// Where tisconv writes: standard output, or the file that -o names, written through
// the editor's own file replacement (platform/file_replacement.h). The file is replaced
// only by Commit, so a failed or interrupted run leaves it as it was; a symbolic link
// is followed by the system and stays; a FIFO or a device is written as the run goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
class FileReplacement;
}

namespace tisconv {

// An error that ends the run; what() is the one-line message, naming the file.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "NAME: what: strerror(error)".
std::string ErrorText(const std::string& name, const std::string& what, int error);

class Output {
 public:
  // Standard output when path is empty or "-"; otherwise the file at path, opened and
  // checked now, before anything is converted. `stdout_closed`: standard output was
  // closed when the program started, so writing to it is an error.
  // Throws Failure when the file may not be written (or is a folder, or its folder is missing).
  Output(const std::string& path, bool stdout_closed);
  ~Output();  // drops the output unless committed
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The name messages use: the path, or "(standard output)".
  const std::string& name() const { return name_; }
  // Whether the output replaces a file only at Commit (so that Discard leaves it as it was).
  bool replacesFile() const;
  // The descriptor written as the run goes (standard output, a device, a FIFO); -1
  // for a file replaced at Commit.
  int descriptor() const;

  // Writes all n bytes; throws Failure.
  void Write(const std::uint8_t* data, std::size_t n);
  // Makes the output final. Throws Failure, after which the target is as it was.
  void Commit();
  // Drops the output: the target stays as it was.
  void Discard();

 private:
  std::string name_;
  std::unique_ptr<platform::FileReplacement> file_;  // null for standard output
  bool stdout_closed_ = false;
};

}  // namespace tisconv
