// SPDX-License-Identifier: MIT
// The menu bar as rows: the one row type that the menu table fills (app/commands.cpp)
// and the main window builds its menus from, and the commands its entries stand for.
#pragma once

namespace platform {

// What choosing a menu entry asks for.
enum class Command {
  None,  // menu bar entries and separators: they run nothing
  FileNew, FileOpen, FileSave, FileSaveAs, FileExit,
  EditUndo, EditCut, EditCopy, EditPaste, EditCopyTIS, EditPasteTIS, EditSelectAll,
  HelpAbout,
};

// One entry of the menu bar. A menu is its menu bar entry, then the rows of its
// drop-down entries top to bottom.
struct MenuRow {
  const char* name;      // object name: mnFile, mnFileNew, ...
  bool onMenuBar;        // a menu bar entry; the rows below it belong to it
  const char* caption;   // "&" marks the access key after it; "-" is a separator
  const char* shortcut;  // portable key notation ("Ctrl+N", "F2"), or "" for none
  Command command;
};

}  // namespace platform
