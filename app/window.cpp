// SPDX-License-Identifier: MIT
#include "app/window.h"

#include <exception>

#include "app/commands.h"
#include "app/startup.h"
#include "files/file_commands.h"

namespace tis {

WindowHandlers::WindowHandlers(platform::MainWindow& window, Editor& editor) : window_(window), editor_(editor) {
  window_.SetMenu(kMenuTable);
  window_.SetEvents(this);
}

WindowHandlers::~WindowHandlers() { window_.SetEvents(nullptr); }

void WindowHandlers::OnCommand(platform::Command command) { RunCommand(editor_, command); }

bool WindowHandlers::OnCloseQuery() {
  try {
    return tis::OnCloseQuery(editor_);
  } catch (const std::exception& failure) {
    ReportFailure(editor_, failure);
    return true;
  }
}

void WindowHandlers::OnTextChanged() { tis::OnTextChanged(editor_); }

void WindowHandlers::OnFileDropped(const std::string& path) {
  try {
    OpenDroppedFile(editor_, path);
  } catch (const std::exception& failure) {
    // Whatever the command did not trap itself ends it here, not in the event loop.
    ReportFailure(editor_, failure);
  }
}

}  // namespace tis
