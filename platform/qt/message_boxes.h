// SPDX-License-Identifier: MIT
// Modal message boxes over the main window.
#pragma once

#include <QWidget>

#include "platform/desktop.h"

namespace platform::qt {

class MessageBoxes : public platform::Messages {
 public:
  explicit MessageBoxes(QWidget* parent) : parent_(parent) {}
  void Warning(const std::string& text) override;
  Answer Question(const std::string& text) override;
  void Notice(const std::string& title, const std::string& text) override;

 private:
  QWidget* parent_;
};

}  // namespace platform::qt
