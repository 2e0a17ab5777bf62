// SPDX-License-Identifier: MIT
// Start-up and the ways the program ends.
#pragma once

#include <string_view>

#include "document/document.h"

namespace tis {

// Runs once, before the window is first shown: New, then the file named on the
// command line (the whole argument text is one file name). Nothing escapes it: the
// window is shown whatever start-up met.
void OnStartUp(Editor& editor, std::string_view commandLine);

// Runs for every close of the main window, whatever asked for it. Returns the cancel
// flag: true keeps the window open.
bool OnCloseQuery(Editor& editor);

// File > Exit: asks the window to close, as its own close button does.
void ExitProgram(Editor& editor);

}  // namespace tis
