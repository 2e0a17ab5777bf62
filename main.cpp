// SPDX-License-Identifier: MIT
// TisPad: build the application, the window and the editor, run start-up, exec().
#include <QApplication>
#include <csignal>

#include "app/startup.h"
#include "app/window.h"
#include "platform/diagnostics.h"
#include "platform/file_replacement.h"
#include "platform/qt/application.h"
#include "platform/qt/appearance.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/main_window.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/text_area.h"

int main(int argc, char** argv) {
  // A document saved while descriptor 2 was closed must not take its place and receive
  // the toolkit's warnings.
  platform::EnsureStandardDescriptors();
  // A save past the file-size limit must fail with a message, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string commandLine = platform::qt::CommandLineText(argc, argv);
  int qtArgc = 1;  // the arguments are one file name, never options for Qt
  QApplication app(qtArgc, argv);
  platform::qt::KeepNoSettings();
  QApplication::setApplicationName("tispad");
  platform::qt::LoadJapaneseTranslation(app);
  platform::qt::RegisterKeymappedFont();
  platform::qt::SetStyle();  // first: setting a style resets the fonts of widget classes
  platform::qt::NameMenuFont();

  // The text area's base class lays out its empty document in the application's font
  // as it is made: with the area's own font there for that moment, the default font,
  // which nothing at start-up shows, is never loaded. (QGuiApplication's setFont keeps
  // the fonts of widget classes, the menus' among them.)
  const QFont applicationFont = QApplication::font();
  QGuiApplication::setFont(platform::qt::TextArea::AreaFont());
  platform::qt::MainWindow window;
  QGuiApplication::setFont(applicationFont);
  window.setFont(QFont());  // the window and its children take the application's font again
  platform::qt::SetProgramIcon(app, window);
  platform::qt::MessageBoxes messages(&window);
  platform::qt::FileDialog dialog(&window);
  platform::qt::Clipboard clipboard;
  platform::StandardError diagnostics("tispad");
  platform::Desktop desktop{window, window.textArea(), messages, dialog, clipboard, diagnostics};
  tis::Editor editor(desktop);
  tis::WindowHandlers handlers(window, editor);

  tis::OnStartUp(editor, commandLine);
  window.ShowAtStartPosition();
  return app.exec();
}
