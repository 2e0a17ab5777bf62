// SPDX-License-Identifier: MIT
// Key-to-paint time of the text area: from a key press at the end of a document to the
// area painted again, for a 100-code document, a 32,000-code file of short lines with LF
// line ends and a 32,000-code single paragraph. Each round presses the same keys in all
// three, in a turning order, so that the figures of one round are taken side by side.
// Prints the median of each key in each document and its ratio to the short document's;
// the goal is at most 1.5 times. Offscreen unless another platform is chosen.
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "convert/tables.h"
#include "platform/qt/text_area.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keymapped Thai: codes that stand for Thai letters, a space every few of them, and a
// line end after every `line` codes (none when 0).
std::string ThaiText(std::size_t n, std::size_t line, const char* end) {
  std::string thai;
  for (int k = 33; k <= 126; ++k)
    if (tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k)) >= 0xA1) thai += static_cast<char>(k);
  std::mt19937 random(2026);
  std::string text;
  std::size_t inLine = 0;
  while (text.size() < n) {
    if (line && inLine == line) {
      text += end;
      inLine = 0;
    } else {
      text += (random() % 9 == 0) ? ' ' : thai[random() % thai.size()];
      ++inLine;
    }
  }
  text.resize(n);
  return text;
}

struct Document {
  const char* name;
  std::string codes;
  platform::qt::TextArea* area = nullptr;
  std::vector<double> type, erase, move;
};

double Press(platform::qt::TextArea& area, int key, const QString& text) {
  const Clock::time_point start = Clock::now();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&area, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&area, &release);
  QApplication::processEvents();
  area.viewport()->repaint();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFontDatabase::addApplicationFont(TISPAD_FONT_FILE);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::vector<Document> docs = {
      {"100 codes", ThaiText(100, 40, "\r\n"), nullptr, {}, {}, {}},
      {"32,000 codes, LF lines", ThaiText(32000, 10, "\n"), nullptr, {}, {}, {}},
      {"32,000 codes, one paragraph", ThaiText(32000, 0, ""), nullptr, {}, {}, {}},
  };
  for (Document& doc : docs) {
    doc.area = new platform::qt::TextArea;
    doc.area->resize(482, 230);  // the window's text area at its first size
    doc.area->show();
    doc.area->SetText(doc.codes);
    QTextCursor end = doc.area->textCursor();
    end.movePosition(QTextCursor::End);
    doc.area->setTextCursor(end);
    QApplication::processEvents();
    doc.area->viewport()->repaint();
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < docs.size(); ++i) {
      Document& doc = docs[(i + std::size_t(r)) % docs.size()];
      doc.type.push_back(Press(*doc.area, Qt::Key_D, "d"));
      doc.move.push_back(Press(*doc.area, Qt::Key_Left, ""));
      Press(*doc.area, Qt::Key_Right, "");
      doc.erase.push_back(Press(*doc.area, Qt::Key_Backspace, "\b"));
    }
  }
  std::printf("key-to-paint, median of %d rounds, microseconds (ratio to the 100-code document; goal <= 1.5)\n",
              rounds);
  std::printf("%-30s %16s %16s %16s\n", "document", "type a key", "Backspace", "Left");
  const double t0 = Median(docs[0].type), e0 = Median(docs[0].erase), m0 = Median(docs[0].move);
  for (const Document& doc : docs) {
    const double t = Median(doc.type), e = Median(doc.erase), m = Median(doc.move);
    std::printf("%-30s %8.0f (%4.1fx) %8.0f (%4.1fx) %8.0f (%4.1fx)\n", doc.name, t, t / t0, e, e / e0, m, m / m0);
  }
  for (Document& doc : docs) delete doc.area;
  return 0;
}
