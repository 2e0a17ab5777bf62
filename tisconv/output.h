// Where tisconv writes: standard output, or a file replaced atomically. The file is
// written as a temporary file in the target's folder and renamed over the target only
// by Commit, so a failed or interrupted run never leaves a partial output behind. A
// symbolic link is written through: its target is replaced, the link stays. A target
// that is not a file (a device such as /dev/null, a FIFO) is written directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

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
  // Standard output when path is empty or "-"; a device or FIFO at path itself;
  // otherwise a temporary file beside the file that path names.
  // Throws Failure when the temporary file cannot be made.
  explicit Output(const std::string& path);
  ~Output();  // removes the temporary file unless committed
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The name messages use: the path, or "(standard output)".
  const std::string& name() const { return name_; }
  // Whether the output replaces a file only at Commit (so that Discard leaves it as it was).
  bool replaces_file() const { return !path_.empty(); }

  // Writes all n bytes; throws Failure.
  void Write(const std::uint8_t* data, std::size_t n);
  // Makes the output final: flushes it to the disk and renames it over the target.
  // Throws Failure, after which the target is as it was.
  void Commit();
  // Drops the output: the target stays as it was.
  void Discard();

 private:
  std::string name_;
  std::string path_;       // the file to replace, or empty when written directly
  std::string temporary_;  // the temporary file while it exists
  int fd_ = 1;
};

}  // namespace tisconv
