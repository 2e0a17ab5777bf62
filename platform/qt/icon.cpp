#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "platform/qt/appearance.h"
#include "resources/icon/tispad.xpm"

namespace platform::qt {

void SetProgramIcon(QApplication& app, QWidget& window) {
  const QIcon icon{QPixmap(tispad_xpm)};
  app.setWindowIcon(icon);
  window.setWindowIcon(icon);
  // Lets the desktop match the window to tispad.desktop and its icon.
  QGuiApplication::setDesktopFileName("tispad");
}

}  // namespace platform::qt
