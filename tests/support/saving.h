// SPDX-License-Identifier: MIT
// One save of a document through the editor's WriteFile, against the fake desktop, told
// as the user sees it: shared by the tests of saving and of its injected failures.
#pragma once

#include <string>

#include "app/startup.h"
#include "files/file_io.h"
#include "support/expected_texts.h"
#include "support/fake_desktop.h"

namespace test_support {

// The file's content before the save, the document's keymapped codes, and the TIS-620
// bytes they are saved as.
inline const std::string kOldContent = "\xA1\xD2 old\r\n";
inline const std::string kNewKeys = "dkf";
inline const std::string kNewContent = "\xA1\xD2\xB4";

// "written" or "failed", then each warning shown, as " | warning: TEXT".
inline std::string SaveThroughWriteFile(const std::string& path, const std::string& keys = kNewKeys) {
  fake::Desktop d;
  tis::OnStartUp(d.editor, "");
  d.textArea.SetText(keys);
  d.log.entries.clear();
  std::string out = tis::WriteFile(d.editor, path) ? "failed" : "written";
  for (const auto& e : d.log.With("warning")) out += " | " + e;
  return out;
}

// What a save that fails shows: the write-failure message, once.
inline const std::string kSaveFailed = "failed | warning: " + expected::kWriteError;

}  // namespace test_support
