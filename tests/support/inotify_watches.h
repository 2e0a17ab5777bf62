// SPDX-License-Identifier: MIT
// How many inotify watches this process holds, over all of its inotify descriptors, read
// from /proc/self/fdinfo: what a file dialog left watching costs shows here.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace test_support {

// The count, or -1 when /proc/self/fd cannot be read.
inline int InotifyWatches() {
  int watches = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return -1;
  while (const dirent* e = ::readdir(fds)) {
    char target[64] = {};
    const std::string fd = e->d_name;
    if (::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1) <= 0) continue;
    if (std::string(target) != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + fd);
    for (std::string line; std::getline(info, line);)
      if (line.rfind("inotify wd:", 0) == 0) ++watches;
  }
  ::closedir(fds);
  return watches;
}

}  // namespace test_support
