// SPDX-License-Identifier: MIT
// The menu bar as a table, and the one place where a chosen entry becomes a command.
#pragma once

#include <array>

#include "document/document.h"
#include "platform/menu.h"

namespace tis {

// The commands of the menu entries (platform/menu.h).
using platform::Command;

// In menu order: each menu bar entry, then its drop-down entries top to bottom.
extern const std::array<platform::MenuRow, 20> kMenuTable;

// Runs the command of a menu entry. Nothing escapes: a failure that the command
// itself does not own ends the command silently.
void RunCommand(Editor& editor, Command command);

}  // namespace tis
