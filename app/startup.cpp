// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <exception>

#include "files/file_commands.h"
#include "files/new_document.h"

namespace tis {

void OnStartUp(Editor& editor, std::string_view commandLine) {
  // The character tables are compile-time constants: they are complete before this runs.
  try {
    NewDocument(editor);
    OpenCommandLineFile(editor, commandLine);
  } catch (const std::exception& failure) {
    // Start-up always goes on and shows the window.
    ReportFailure(editor, failure);
  }
}

bool OnCloseQuery(Editor& editor) { return QuerySave(editor); }

void ExitProgram(Editor& editor) { editor.desktop.window.RequestClose(); }

}  // namespace tis
