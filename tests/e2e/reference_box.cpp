// Shows what a test expects to see, so that the test can compare its pixels with what
// the editor shows: the same Qt, fonts and translation draw both, so two screenshots are
// equal exactly when the titles, icons, texts, buttons and menus are.
//   e2e_reference_box warning|question TITLE TEXT   a message box
//   e2e_reference_box menubar WIDTH HEIGHT CAPTION...   a main window with these menus
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>

#include "platform/qt/appearance.h"
#include "platform/qt/application.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  platform::qt::LoadJapaneseTranslation(app);
  platform::qt::RegisterKeymappedFont();

  if (std::strcmp(argv[1], "menubar") == 0) {
    QMainWindow window;
    for (int i = 4; i < argc; ++i) window.menuBar()->addMenu(QString::fromUtf8(argv[i]));
    window.setCentralWidget(new QWidget);
    window.move(0, 0);
    window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    return app.exec();
  }

  if (argc != 4) return 2;
  const bool question = std::strcmp(argv[1], "question") == 0;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(argv[2]), {},
                  question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(argv[3]));
  if (question) box.setDefaultButton(QMessageBox::Yes);
  box.exec();
  return 0;
}
