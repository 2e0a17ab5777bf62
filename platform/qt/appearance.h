// SPDX-License-Identifier: MIT
// The program's look: its bundled keymapped font and its icon.
#pragma once

class QApplication;
class QWidget;

namespace platform::qt {

// Registers the bundled "Thai Keymapped Naro" font when the system has no font of that
// family. Returns true when a font of that family is available afterwards.
bool RegisterKeymappedFont();

// Makes the Japanese font the font of the menu bar and its menus, where it is installed.
void NameMenuFont();

// Sets the application's style: the desktop's own, with the icons that the window makes
// at construction but rarely shows made when first drawn.
void SetStyle();

// Sets the program's icon on the application and on `window`.
void SetProgramIcon(QApplication& app, QWidget& window);

}  // namespace platform::qt
