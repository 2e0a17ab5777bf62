// SPDX-License-Identifier: MIT
// What a screen reader is told about the menus.
#pragma once

#include <QString>

namespace platform::qt {

// A caption as it reads: every access-key "&" left out, a doubled "&&" read as one "&".
QString CaptionWithoutAccessMarks(const QString& caption);

// Menu entries, on the menu bar and in the drop-down menus, are named by their captions
// without the access-key marks (Qt's own menu items leave all but the first mark in).
// Installed once per run; later calls do nothing.
void InstallMenuAccessibility();

}  // namespace platform::qt
