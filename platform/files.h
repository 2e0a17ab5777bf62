// File access for reading and writing whole documents, on POSIX calls. A path is the
// bytes the system gave (no encoding is assumed). Every failure throws
// platform::Failure; a file is closed on every way out, failures included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform {

// True when `path` names a directory entry of any kind (a dangling symbolic link
// included). False only when the system says no such entry exists.
bool NameExists(const std::string& path);

// True when a file of that name exists as far as opening it is concerned: the name
// resolves (through symbolic links) to an entry, or the system cannot tell (no
// permission to look, for example). False only when the system says there is none.
bool FileExists(const std::string& path);

// A regular file open for reading. Anything else (a folder, a FIFO, a device) is
// refused before a single byte is read, and opening never blocks.
class InputFile {
 public:
  // Throws Failure when the file is missing, not a regular file, or cannot be opened.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The length in bytes at the time the file was opened.
  std::uint64_t Length() const { return length_; }
  // Reads from the start until the end of the file, but never more than `limit`
  // bytes. Throws Failure when reading fails.
  std::string Read(std::size_t limit);

 private:
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

// A whole file written in place of the file at a path, so that the old content is
// kept intact until the new one is complete on disk: the bytes go to a new file in
// the same folder, which replaces the target only on Commit. A symbolic link is
// followed, so the file it points to is replaced and the link stays. An existing
// target keeps its permission bits (and, where allowed, its owner and group).
class OutputFile {
 public:
  // Checks, as the system answers for this user, that the target (if it exists) is a
  // regular file that may be written and that its folder may be written, then creates
  // the new file. Throws Failure otherwise; nothing is changed on disk then.
  explicit OutputFile(const std::string& path);
  // Without a Commit, removes the new file: the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws Failure when the bytes cannot all be written (disk full, I/O error).
  void Write(std::string_view bytes);
  // Flushes the new file to disk and puts it in place of the target.
  // Throws Failure, leaving the target as it was, when any step fails.
  void Commit();

 private:
  void Discard() noexcept;

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace platform
