// SPDX-License-Identifier: MIT
// Writing a whole file in place of whatever a path names, so that a save never loses
// the old content and never shows the new one to anyone the final file would not let
// read it. Plain POSIX calls; the editor's WriteFile and tisconv -o both use it.
//
// How a file is written, decided when it is opened, before any byte of it changes:
//   - Replace: an existing regular file. The new content goes to an unnamed file
//     (O_TMPFILE, mode 0600) in the real file's folder, which is given the file's
//     owner, group, mode and extended attributes before a byte is written; on Commit
//     its set-ID bits are set again (a write clears them), it is flushed, given a
//     hidden name and renamed over the file, these two steps by a short-lived child
//     process that a kill of this one does not stop half way, and the folder is
//     flushed. Where the folder's file system has no unnamed files, a hidden 0600 file
//     takes its place (a later save in the folder removes one that a kill left
//     behind). A rename refused after all (a mount, a rule of the system's) writes the
//     staged content in place instead.
//   - Create: no file yet. The same unnamed file, with the mode a new file gets
//     (0666 less the umask), is given the name on Commit; nothing has that name before.
//   - InPlace: a file this user may write but that a rename cannot replace without
//     losing something: its folder cannot be written, its owner or group cannot be
//     given to a new file (another user's file, or one of a group the writer is not
//     in), it has more hard links or an access list, it is mounted on its own, its
//     folder keeps every name made in it (append-only, immutable), or its real name
//     cannot be found.
//     The content is held until Commit, which first reserves the space it needs (a
//     full disk fails before an old byte changes), then writes, cuts and flushes.
//   - Direct: a FIFO or a device, written as the bytes come (only when allowed).
// An existing target must still be the file that was opened, of the same kind, at
// Commit: one moved, removed or put in its place meanwhile is not replaced. In a sticky
// folder that anyone may write, a regular file or FIFO that neither the folder's owner
// nor the writer owns is refused before it is opened for writing, as the kernel refuses
// such files to opens that may create them (protected_regular, protected_fifos).
// Symbolic links are followed by the kernel: the path is opened as given, so that
// every check the kernel makes for links applies, and the file found through the open
// descriptor is the one replaced; the link stays. A dangling link is followed too: the
// file it names is created (the kernel checks that the link may be followed) and at
// once removed again, to be made whole at Commit; a kill in those few calls leaves it
// there, empty.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform {

class FileReplacement {
 public:
  enum class Devices { Refuse, WriteDirectly };
  enum class Method { Replace, Create, InPlace, Direct };

  // Opens the target and decides how it is written. Throws FileError when the user may
  // not write it (permission bits, a read-only mount), when it is a folder, when its
  // folder is missing, or when it is a FIFO or device and `devices` is Refuse; nothing
  // on disk has changed then. A FIFO or device is never opened when refused.
  FileReplacement(const std::string& path, Devices devices);
  // Without a Commit, the target stays as it was and nothing is left behind.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Throws FileError ("write error: ...") when the bytes cannot be kept.
  void Write(std::string_view bytes);
  // Makes the new content the file's. Throws FileError, or Failure when the target
  // changed since it was opened, with the target as it was (except a Direct target,
  // which has what was written, and an in-place write whose flush failed).
  void Commit();
  // Drops the new content: the target stays as it was.
  void Discard() noexcept;

  Method method() const { return method_; }
  // The open device or FIFO of a Direct target (-1 for the others).
  int descriptor() const { return method_ == Method::Direct ? target_ : -1; }

 private:
  void Open(Devices devices);
  void OpenExisting(int fd);
  void OpenThroughDanglingLink();
  void OpenNew();
  bool StageBeside(bool existing);
  void ReplaceByRename();
  int NameAndRename(const std::string& hidden);
  void PublishNew();
  void CopyInPlace(int source, std::uint64_t length);
  void CheckTargetUnchanged() const;
  void CloseAll() noexcept;

  std::string path_;
  Method method_ = Method::Create;
  int target_ = -1;   // the existing file, open for writing (Replace, InPlace, Direct)
  int folder_ = -1;   // the real file's folder (Replace, Create)
  std::string folderPath_, base_;
  int staged_ = -1;   // the new content (Replace, Create; InPlace once spilled)
  std::string stagedName_;  // its hidden name where the file system has no unnamed files
  std::string held_;  // InPlace: the new content until it is spilled or committed
  std::uint64_t written_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0;
  struct stat identity_ {};  // the existing file as it was opened
  bool open_ = false;
  bool committed_ = false;
};

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program opens can
// take one of their places (and be read as standard input, or receive messages). Each
// closed one is opened on /dev/null. Returns a bit (1 << fd) for each one that was closed.
unsigned EnsureStandardDescriptors();

}  // namespace platform
