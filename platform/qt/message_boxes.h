// SPDX-License-Identifier: MIT
// Modal message boxes over the main window.
#pragma once

#include <QWidget>

#include "platform/desktop.h"
#include "platform/qt/keyboard.h"

namespace platform::qt {

class MessageBoxes : public platform::Messages {
 public:
  explicit MessageBoxes(QWidget* parent) : parent_(parent) {}
  void Warning(const std::string& text) override;
  Answer Question(const std::string& text) override;
  void Notice(const std::string& title, const std::string& text) override;

  // What a key press means whatever layout typed it (tests put in a layout's keymap):
  // a box's buttons are chosen by their access letters by the key's place, as the
  // menus are.
  KeyReader readKey = ReadKey;

 private:
  QWidget* parent_;
};

}  // namespace platform::qt
