// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "platform/qt/appearance.h"
#include "resources/runtime/tispad.xpm"

namespace platform::qt {

void SetProgramIcon(QApplication& app, QWidget& window) {
  const QIcon icon{QPixmap(tispad_xpm)};
  app.setWindowIcon(icon);
  window.setWindowIcon(icon);
  // Lets the desktop match the window to its desktop entry, io.github.tispad.TisPad.desktop.
  QGuiApplication::setDesktopFileName("io.github.tispad.TisPad");
}

}  // namespace platform::qt
