// SPDX-License-Identifier: MIT
// Real temporary files for the file tests, and the helpers that inspect them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/tables.h"
#include "support/expected_tables.h"
#include "support/hex.h"

namespace test_support {

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tispad-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // Folders made unwritable by a test must become writable again to be removed.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Names in the folder, sorted: shows any file left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Names in any folder, sorted.
inline std::vector<std::string> TempDirNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) std::abort();
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}


// TIS-620 codes that have a keymapped counterpart, and those above 160 among them.
inline std::vector<unsigned char> TISWithCounterpart(bool thaiOnly) {
  std::vector<unsigned char> codes;
  for (int t = 0; t < 256; ++t) {
    const bool has = t <= 32 || !test_support::expected::HasNoCounterpart(t);
    if (has && (!thaiOnly || t > 160)) codes.push_back(static_cast<unsigned char>(t));
  }
  return codes;
}

// Keymapped text of `n` codes that stands for Thai (every code has a Thai counterpart).
inline std::string ThaiKeymapped(std::size_t n) {
  static const std::string keys = "dkfgqwer";  // ก ... ไ in the keymapped layout
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += keys[i % keys.size()];
  return s;
}

inline std::string ToTISByTable(const std::string& keymapped) {
  std::string out;
  for (unsigned char c : keymapped) out += c < 32 ? char(c) : char(test_support::expected::KeyToTIS(c));
  return out;
}

}  // namespace test_support
