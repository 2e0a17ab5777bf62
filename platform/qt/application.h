// SPDX-License-Identifier: MIT
// What the program sets up in Qt before it builds its window.
#pragma once

#include <string>

class QApplication;

namespace platform::qt {

// The whole argument text of the command line: the arguments after the program's name,
// joined by single spaces, as bytes. Qt never sees them, so none is taken as an option.
std::string CommandLineText(int argc, char** argv);

// The program keeps no settings between runs. Qt's own file dialog would keep its folder
// history and layout in the user's settings; this sends every such setting nowhere, so
// each run starts the same and nothing but the user's documents is ever written.
void KeepNoSettings();

// Loads Qt's Japanese translation, whatever the locale, so that standard buttons and
// dialogs read in Japanese, and makes Japanese the default locale for the sizes and dates
// they show. Returns false when the translation is not installed.
bool LoadJapaneseTranslation(QApplication& app);

}  // namespace platform::qt
