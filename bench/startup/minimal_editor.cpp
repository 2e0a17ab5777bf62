// SPDX-License-Identifier: MIT
// The floor for the start-up figures: a Qt 6 program that only shows a QMainWindow with a
// QPlainTextEdit holding the text of a TIS-620 file, at the editor's place and size and in
// the editor's font (registered from FONT_FILE when one is given), and nothing else.
//   bench_minimal_editor FILE [FONT_FILE]
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QString text;
  if (argc > 1) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      text.reserve(bytes.size());
      for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r') continue;
        text += u >= 0xA1 ? QChar(char16_t(0x0E00 + u - 0xA0)) : QChar(char16_t(u));
      }
    }
  }
  QMainWindow window;
  auto* edit = new QPlainTextEdit;
  // The font file is registered as given, with no look-up of the installed families
  // first (that alone reads every font's record): the floor does nothing the window does
  // not need.
  if (argc > 2) QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
  QFont font(QStringLiteral("Thai Keymapped Naro"));
  font.setPointSizeF(15.75);
  edit->setFont(font);
  edit->setPlainText(text);
  window.setCentralWidget(edit);
  window.setWindowTitle("minimal");
  window.move(75, 142);
  window.resize(482, 253);
  window.show();
  return app.exec();
}
