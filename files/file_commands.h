// SPDX-License-Identifier: MIT
// File > Open, Save and Save As, and the file named on the command line.
#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace tis {

void OpenDocument(Editor& editor);
// A file dropped onto the window: opened exactly as Open opens the file chosen in its
// dialog, after the same question about unsaved changes.
void OpenDroppedFile(Editor& editor, std::string_view path);
void SaveDocument(Editor& editor);
// Whether it saved shows in Modified afterwards, which QuerySave reads.
void SaveDocumentAs(Editor& editor);
// The whole argument text is one file name; the empty text names none.
void OpenCommandLineFile(Editor& editor, std::string_view commandLine);
// Applied to every path that comes from outside before it is used.
std::string NormalisePath(std::string_view path);

}  // namespace tis
