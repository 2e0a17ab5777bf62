// Shows the message box that a test expects, so that the test can compare its pixels with
// the box the editor shows: the same Qt, fonts and translation draw both, so the two
// screenshots are equal exactly when title, icon, text and buttons are.
//   e2e_reference_box warning|question TITLE TEXT
#include <QApplication>
#include <QMessageBox>
#include <cstring>

#include "platform/qt/appearance.h"
#include "platform/qt/application.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  platform::qt::LoadJapaneseTranslation(app);
  platform::qt::RegisterKeymappedFont();
  const bool question = std::strcmp(argv[1], "question") == 0;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(argv[2]), {},
                  question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(argv[3]));
  if (question) box.setDefaultButton(QMessageBox::Yes);
  box.exec();
  return 0;
}
