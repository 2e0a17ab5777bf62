// SPDX-License-Identifier: MIT
// Shows what a test expects to see, so that the test can compare its pixels with what
// the editor shows: the same Qt, fonts and translation draw both, so two screenshots are
// equal exactly when the titles, icons, texts, buttons and menus are.
//   e2e_reference_box warning|question TITLE TEXT   a message box
//   e2e_reference_box menubar WIDTH HEIGHT CAPTION...   a main window with these menus
//   e2e_reference_box window X Y WIDTH HEIGHT TEXT CAPTION...   at X,Y, the same menus over
//                                                         a text area that holds TEXT
#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QAbstractButton>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>

#include "platform/qt/appearance.h"
#include "platform/qt/application.h"
#include "platform/qt/text_area.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  platform::qt::LoadJapaneseTranslation(app);
  // The bundled font, which the program finds beside itself.
  QFontDatabase::addApplicationFont(QStringLiteral(TISPAD_FONT_FILE));
  platform::qt::RegisterKeymappedFont();
  platform::qt::NameMenuFont();  // the program's menu font, as the program does

  const bool withText = std::strcmp(argv[1], "window") == 0;
  if (std::strcmp(argv[1], "menubar") == 0 || (withText && argc >= 7)) {
    // The size's arguments, and where the captions start.
    const int at = withText ? 4 : 2;
    QMainWindow window;
    for (int i = withText ? 7 : 4; i < argc; ++i) window.menuBar()->addMenu(QString::fromUtf8(argv[i]));
    if (withText) {
      // Characters as given, not through the editor's code mapping: the test says which.
      auto* area = new platform::qt::TextArea;
      area->setPlainText(QString::fromUtf8(argv[6]));
      area->setCursorWidth(0);  // shown as the editor is without the focus: no caret
      window.setCentralWidget(area);
      // The test gives the focus; taking it at the start would race with that.
      window.setAttribute(Qt::WA_ShowWithoutActivating);
      window.move(std::atoi(argv[2]), std::atoi(argv[3]));
    } else {
      window.setCentralWidget(new QWidget);
      window.move(0, 0);
    }
    window.resize(std::atoi(argv[at]), std::atoi(argv[at + 1]));
    window.show();
    return app.exec();
  }

  if (argc != 4) return 2;
  const bool question = std::strcmp(argv[1], "question") == 0;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(argv[2]), {},
                  question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(argv[3]));
  if (question) {
    box.setDefaultButton(QMessageBox::Yes);
    // Each of the question's buttons carries its letter: Y, N and C.
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("キャンセル(&C)"));
  }
  box.exec();
  return 0;
}
