// Where tisconv writes: standard output, or a file replaced atomically. The file is
// written as a temporary file in the target's folder and renamed over the target only
// by Commit, so a failed or interrupted run never leaves a partial output behind.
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
  // Standard output when path is empty or "-"; otherwise a temporary file beside path.
  // Throws Failure when the temporary file cannot be made.
  explicit Output(const std::string& path);
  ~Output();  // removes the temporary file unless committed
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The name messages use: the path, or "(standard output)".
  const std::string& name() const { return name_; }

  // Writes all n bytes; throws Failure.
  void Write(const std::uint8_t* data, std::size_t n);
  // Makes the output final: flushes it to the disk and renames it over the target.
  // Throws Failure, after which the target is as it was.
  void Commit();
  // Drops the output: the target stays as it was.
  void Discard();

 private:
  std::string name_;
  std::string path_;       // the target, or empty for standard output
  std::string temporary_;  // the temporary file while it exists
  int fd_ = 1;
};

}  // namespace tisconv
