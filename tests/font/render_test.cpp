// SPDX-License-Identifier: MIT
// Thai with stacked marks looks the same three ways, pixel for pixel at 21 px with full
// hinting: Unicode Thai in the source font; the same text as keymapped ASCII codes in
// the generated font (shaped as Latin script); and the editor's own text area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "support/font.h"
#include "platform/qt/appearance.h"
#include "platform/qt/text_area.h"

namespace {

using namespace test_support;

// Each line stacks marks in a different way: tone marks over upper vowels, SARA AM after
// a tone mark, lower vowels with tone marks, the descender-less forms of YO YING and
// THO THAN, and the ASCII marks the code set holds among Thai.
const char* const kLines[] = {
    "ที่ น้ำ ค่ำ ปั้น กี่ ผู้ ฟ้า",
    "ญี่ปุ่น เด็ก ฤๅษี ฐูป ปี่ ฝั่ง ฟื้น",
    "ที่", "น้ำ", "ค่ำ", "ปั้น", "กี่", "ผู้", "ฟ้า", "ญี่ปุ่น", "เด็ก", "ฤๅษี", "ฐูป", "ปี่", "ฝั่ง", "ฟื้น",
    "ทำ ก้ำ กั้ ญุ ฐุ ตู้ ปู่ ป็ ปิ่ ปิ๊ ป๋ ปื๊ ก์ ฦๅ",
    "\"ก\" (ข), ค. ง/จ? ๑๒๓ ฯ ๆ ฿",
};

QFont FullyHinted(const QString& family) {
  QFont font(family);
  font.setPixelSize(21);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

// The ink of an image: the smallest rectangle holding every pixel that is not white.
QImage Ink(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return rgb.copy(left, top, right - left + 1, bottom - top + 1);
}

QImage Painted(const QFont& font, const QString& text) {
  QImage image(1400, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(20, 70), text);
  painter.end();
  return Ink(image);
}

QImage InTextArea(platform::qt::TextArea& area, const std::string& codes) {
  area.SetText(codes);
  QApplication::processEvents();
  return Ink(area.viewport()->grab().toImage());
}

// The share of equal pixels, in percent, of two images of the same size; 0 otherwise.
double Match(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 0;
  qint64 same = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) same += a.pixel(x, y) == b.pixel(x, y);
  return 100.0 * double(same) / double(qint64(a.width()) * a.height());
}

TEST(Render, ThaiLooksTheSameInTheSourceFontAsKeymappedTextAndInTheTextArea) {
  ASSERT_TRUE(platform::qt::RegisterKeymappedFont());
  const QFont source = FullyHinted("Garuda");
  const QFont keymapped = FullyHinted(kFamily);
  ASSERT_EQ(QFontInfo(source).family(), "Garuda");
  ASSERT_EQ(QFontInfo(keymapped).family(), kFamily);

  platform::qt::TextArea area;
  area.setFocusPolicy(Qt::NoFocus);  // no cursor in the picture
  QPalette palette = area.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  area.setPalette(palette);
  area.resize(1400, 200);
  area.show();
  ASSERT_EQ(QFontInfo(area.font()).family(), kFamily);
  ASSERT_EQ(QFontInfo(area.font()).pixelSize(), 21);

  double worst = 100;
  for (const char* line : kLines) {
    const QString thai = QString::fromUtf8(line);
    const std::string codes = KeymappedCodes(thai);
    ASSERT_FALSE(codes.empty()) << line;
    const QImage unicode = Painted(source, thai);
    const QImage ascii = Painted(keymapped, QString::fromLatin1(codes.data(), qsizetype(codes.size())));
    const QImage edited = InTextArea(area, codes);
    ASSERT_FALSE(unicode.isNull()) << line;
    const double asciiMatch = Match(unicode, ascii), areaMatch = Match(unicode, edited);
    worst = std::min({worst, asciiMatch, areaMatch});
    EXPECT_EQ(asciiMatch, 100.0) << line << ": keymapped ASCII " << ascii.width() << "x" << ascii.height()
                                 << " against " << unicode.width() << "x" << unicode.height();
    EXPECT_EQ(areaMatch, 100.0) << line << ": text area " << edited.width() << "x" << edited.height()
                                << " against " << unicode.width() << "x" << unicode.height();
  }
  RecordProperty("worst_match_percent", QString::number(worst, 'f', 3).toStdString());
}

}  // namespace
