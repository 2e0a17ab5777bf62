// SPDX-License-Identifier: MIT
// The icon as the window and the desktop get it: 32 x 32, at most 16 colours plus
// transparency, a transparent background, and the picture's main colours present.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QWidget>

#include "platform/qt/appearance.h"

namespace {

// Checks one rendering of the icon; `where` names it in failure messages.
void ExpectIconImage(const QImage& raw, const char* where) {
  SCOPED_TRACE(where);
  ASSERT_FALSE(raw.isNull());
  ASSERT_EQ(raw.size(), QSize(32, 32));
  const QImage image = raw.convertToFormat(QImage::Format_ARGB32);

  QSet<QRgb> colours;
  int opaque = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb p = image.pixel(x, y);
      const int alpha = qAlpha(p);
      ASSERT_TRUE(alpha == 0 || alpha == 255)
          << "pixel " << x << "," << y << " is half transparent: alpha 0x" << std::hex << alpha;
      if (alpha == 255) {
        colours.insert(p);
        ++opaque;
      }
    }
  EXPECT_LE(colours.size(), 16);
  for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
  // A picture, not an empty square: most of it is drawn, in the colours it describes.
  EXPECT_GT(opaque, 32 * 32 / 2);
  for (const QRgb wanted : {qRgb(0xFF, 0xFF, 0x00), qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0x00),
                            qRgb(0xFF, 0xFF, 0xFF), qRgb(0x00, 0x00, 0x00)})
    EXPECT_TRUE(colours.contains(wanted)) << "colour 0x" << std::hex << (wanted & 0xFFFFFF) << " missing";
}

TEST(ProgramIcon, WindowAndApplicationShowTheSixteenColourIcon) {
  QWidget window;
  platform::qt::SetProgramIcon(*qApp, window);
  for (const QIcon& icon : {window.windowIcon(), QApplication::windowIcon()}) {
    ASSERT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    ExpectIconImage(icon.pixmap(QSize(32, 32)).toImage(), "window icon");
  }
}

TEST(ProgramIcon, InstalledPngEqualsTheCompiledInIcon) {
  const QImage png(QStringLiteral(TISPAD_ICON_PNG));
  ExpectIconImage(png, TISPAD_ICON_PNG);
  QWidget window;
  platform::qt::SetProgramIcon(*qApp, window);
  const QImage compiled = window.windowIcon().pixmap(QSize(32, 32)).toImage();
  EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), compiled.convertToFormat(QImage::Format_ARGB32));
}

// The icon theme's sizes: each draws the same picture, smooth instead of 16-colour.
TEST(ProgramIcon, ThemeHasThePictureAtEverySize) {
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QString path = QStringLiteral(TISPAD_ICON_THEME "/%1x%1/apps/tispad.png").arg(size);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(size, size)) << path.toStdString();
    for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = image.pixel(x, y);
        opaque += qAlpha(p) == 255;
        if (qAlpha(p) == 255) colours.insert(p & 0xFFFFFF);
      }
    EXPECT_GT(opaque, size * size / 2);
    // Below 48 pixels the thin parts (the label, the letters, the arrow) blend into their
    // ground; the folder and the sheet keep their colours.
    const QList<QRgb> wanted = size >= 48 ? QList<QRgb>{0xFFFF00, 0x0000FF, 0xFF0000, 0xFFFFFF, 0x000000}
                                          : QList<QRgb>{0xFFFF00, 0xFFFFFF};
    for (const QRgb colour : wanted)
      EXPECT_TRUE(colours.contains(colour)) << "colour 0x" << std::hex << colour << " missing";
  }
}

}  // namespace
