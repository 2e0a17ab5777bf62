#include "app/startup.h"

#include "files/file_commands.h"
#include "files/new_document.h"

namespace tis {

void OnStartUp(Editor& editor, std::string_view commandLine) {
  // The character tables are compile-time constants: they are complete before this runs.
  NewDocument(editor);
  OpenCommandLineFile(editor, commandLine);
}

bool OnCloseQuery(Editor& editor) { return QuerySave(editor); }

void ExitProgram(Editor& editor) { editor.desktop.window.RequestClose(); }

}  // namespace tis
