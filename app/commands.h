// The menu bar as a table, and the one place where a chosen entry becomes a command.
#pragma once

#include <array>

#include "document/document.h"

namespace tis {

enum class Command {
  None,  // menu bar entries and separators: they run nothing
  FileNew, FileOpen, FileSave, FileSaveAs, FileExit,
  EditUndo, EditCut, EditCopy, EditPaste, EditCopyTIS, EditPasteTIS, EditSelectAll,
  HelpAbout,
};

struct MenuEntry {
  const char* name;      // mnFile, mnFileNew, ...
  bool onMenuBar;        // a menu bar entry; the entries below it belong to it
  const char* caption;   // "&" marks the access key after it; "-" is a separator
  const char* shortcut;  // portable key notation ("Ctrl+N", "F2"), or "" for none
  Command command;
};

// In menu order: each menu bar entry, then its drop-down entries top to bottom.
extern const std::array<MenuEntry, 20> kMenuTable;

// Runs the command of a menu entry. Nothing escapes: a failure that the command
// itself does not own ends the command silently.
void RunCommand(Editor& editor, Command command);

}  // namespace tis
