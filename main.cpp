// TisPad: build the application, the window and the editor, run start-up, exec().
#include <QApplication>
#include <QSessionManager>
#include <csignal>
#include <exception>

#include "app/commands.h"
#include "app/startup.h"
#include "files/file_commands.h"
#include "platform/file_replacement.h"
#include "platform/qt/application.h"
#include "platform/qt/appearance.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/main_window.h"
#include "platform/qt/message_boxes.h"

namespace {

std::vector<platform::qt::MenuItem> MenuItems() {
  std::vector<platform::qt::MenuItem> items;
  for (const auto& e : tis::kMenuTable)
    items.push_back({e.name, e.onMenuBar, e.caption, e.shortcut, static_cast<int>(e.command)});
  return items;
}

}  // namespace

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

  platform::qt::MainWindow window(MenuItems());
  platform::qt::SetProgramIcon(app, window);
  platform::qt::MessageBoxes messages(&window);
  platform::qt::FileDialog dialog(&window);
  platform::qt::Clipboard clipboard;
  platform::Desktop desktop{window, window.textArea(), messages, dialog, clipboard};
  tis::Editor editor(desktop);

  window.onCommand = [&](int command) { tis::RunCommand(editor, static_cast<tis::Command>(command)); };
  window.onCloseQuery = [&] {
    try {
      return tis::OnCloseQuery(editor);
    } catch (const std::exception&) {
      return true;  // keep the window, and the text, when the question itself failed
    }
  };
  window.textArea().onChanged = [&] { tis::OnTextChanged(editor); };
  window.onFileDropped = [&](const std::string& path) {
    try {
      tis::OpenDroppedFile(editor, path);
    } catch (const std::exception&) {
      // The command reports its own failures; nothing reaches the event loop.
    }
  };
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&](QSessionManager& manager) {
    window.CommitSession(manager.allowsInteraction(), [&] { manager.cancel(); });
    manager.release();
  });

  try {
    tis::OnStartUp(editor, commandLine);
  } catch (const std::exception&) {
    // Start-up always goes on and shows the window.
  }
  window.ShowAtStartPosition();
  return app.exec();
}
