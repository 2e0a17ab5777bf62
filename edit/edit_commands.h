// SPDX-License-Identifier: MIT
// The Edit menu's own editing commands, Select All, and the About box.
#pragma once

#include "document/document.h"

namespace tis {

void EditUndo(Editor& editor);
void EditCut(Editor& editor);
void EditCopy(Editor& editor);
void EditPaste(Editor& editor);
void SelectAll(Editor& editor);
void ShowAbout(Editor& editor);

}  // namespace tis
