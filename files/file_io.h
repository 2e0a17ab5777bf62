// SPDX-License-Identifier: MIT
// Moving the whole document between a TIS-620 file and the text area.
#pragma once

#include <cstddef>
#include <string>

#include "document/document.h"

namespace tis {

// The largest file ReadFile accepts, in bytes.
inline constexpr std::size_t kMaxFileSize = 32760;

// Loads the file at `path` (used exactly as given) into the text area through FromTIS.
// A file that looks like UTF-8 Thai is loaded the same way; the diagnostics are told,
// once, what it looks like and how to convert it.
// Returns false when it was loaded: FileName is the path and DataLost tells whether
// the conversion met codes without counterpart. Returns true when the file was
// refused (too large, no Thai in it; DataLost is cleared) or could not be read
// (nothing changed); each case has shown its own message.
bool ReadFile(Editor& editor, const std::string& path);

// Writes the text area's content, converted by ToTIS, as the whole file at `path`.
// A content of more than kMaxFileSize codes is a write failure: ReadFile would refuse
// the file it made.
// Returns false when it was written: FileName is the path, Modified and DataLost are
// false. Returns true, with the write-failure message shown, the document state
// unchanged and any old file at `path` left as it was, when writing failed.
bool WriteFile(Editor& editor, const std::string& path);

}  // namespace tis
