// SPDX-License-Identifier: MIT
// The main window wired to the editor: its menus built from the menu table, and each of
// its events handed to the handler that owns it. The program and the tests wire the
// window through this alone.
#pragma once

#include <string>

#include "document/document.h"
#include "platform/desktop.h"

namespace tis {

class WindowHandlers : public platform::WindowEvents {
 public:
  // Builds the menus of `window` from kMenuTable and takes its events until destroyed.
  WindowHandlers(platform::MainWindow& window, Editor& editor);
  ~WindowHandlers() override;
  WindowHandlers(const WindowHandlers&) = delete;
  WindowHandlers& operator=(const WindowHandlers&) = delete;

  // Runs the entry's command (RunCommand).
  void OnCommand(platform::Command command) override;
  // Asks whether to save changes (OnCloseQuery). Returns true, keeping the window and
  // the text, also when the question itself fails.
  bool OnCloseQuery() override;
  // Marks the document modified (OnTextChanged).
  void OnTextChanged() override;
  // Opens the file as Open opens the one chosen in its dialog (OpenDroppedFile).
  void OnFileDropped(const std::string& path) override;

 private:
  platform::MainWindow& window_;
  Editor& editor_;
};

}  // namespace tis
