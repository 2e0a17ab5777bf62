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
  } catch (const std::exception&) {
    return true;
  }
}

void WindowHandlers::OnTextChanged() { tis::OnTextChanged(editor_); }

void WindowHandlers::OnFileDropped(const std::string& path) {
  try {
    OpenDroppedFile(editor_, path);
  } catch (const std::exception&) {
    // The command reports its own failures; nothing reaches the event loop.
  }
}

}  // namespace tis
