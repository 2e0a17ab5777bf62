// SPDX-License-Identifier: MIT
// The question whether to save changes, which guards every action that would discard
// the document, and File > New.
#pragma once

#include "document/document.h"

namespace tis {

// Asks whether to save a modified document. Returns true when the pending action must
// be abandoned: on Cancel, and on Yes when Save As did not save.
bool QuerySave(Editor& editor);

// File > New: after QuerySave, an empty untitled document that is not modified.
void NewDocument(Editor& editor);

}  // namespace tis
