// SPDX-License-Identifier: MIT
// File access for reading whole documents and looking at names, on POSIX calls;
// writing is platform/file_replacement.h. A path is the bytes the system gave (no
// encoding is assumed). Every failure throws platform::FileError; a file is closed on
// every way out, failures included.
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
  // Throws FileError when the file is missing, not a regular file, or cannot be opened.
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

// The name a path from outside (the command line, a file dialog) stands for. Linux
// names are case-sensitive, so letters are never changed; blanks and tabs around the
// name are dropped only when the name with them names nothing, so that a file whose
// name really begins or ends in a blank is still found. The empty text for blanks alone.
std::string NormalisePath(std::string_view path);

}  // namespace platform
