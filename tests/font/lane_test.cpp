// SPDX-License-Identifier: MIT
// Run with a fontconfig of the system's fonts and the installed keymapped font with its
// rule (fontconfig_lane.cmake): the editor still finds the font and draws Thai and its
// placeholders with it, while text in a generic family is never drawn with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "support/font.h"
#include "platform/qt/appearance.h"
#include "platform/qt/text_area.h"

namespace {

using namespace test_support;

const QString kThai = QStringLiteral("ภาษาไทย ที่ น้ำ");
// What only the keymapped font draws: control pictures, SYMBOL FOR DELETE, the private-use
// placeholders and a fullwidth mark.
const QString kPlaceholders = QStringLiteral("\u2400\u240A\u240D\u2421\uF780\uF7FF\uFF02");

// The families whose glyphs draw `text` in `font`.
QStringList DrawingFamilies(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList families;
  for (const QGlyphRun& run : layout.glyphRuns()) families += run.rawFont().familyName();
  families.removeDuplicates();
  return families;
}

TEST(FontLane, TheEditorFindsTheInstalledFontAndDrawsThaiWithIt) {
  EXPECT_TRUE(QFontDatabase::hasFamily(kFamily)) << "fontconfig does not list the installed font";
  ASSERT_TRUE(platform::qt::RegisterKeymappedFont());
  platform::qt::TextArea area;
  EXPECT_EQ(QFontInfo(area.font()).family(), kFamily);
  EXPECT_EQ(DrawingFamilies(area.font(), kThai), QStringList{kFamily});
  EXPECT_EQ(DrawingFamilies(area.font(), kPlaceholders), QStringList{kFamily});
}

TEST(FontLane, ThaiInAGenericFamilyIsNotDrawnWithTheKeymappedFont) {
  for (const char* generic : {"sans-serif", "serif", "monospace"}) {
    const QStringList families = DrawingFamilies(QFont(QString::fromLatin1(generic)), kThai);
    EXPECT_FALSE(families.isEmpty()) << generic;
    EXPECT_FALSE(families.contains(kFamily)) << generic << ": " << families.join(", ").toStdString();
    // Nor the characters no other font may have: they fall back to something else, or to
    // nothing, never to the keymapped font.
    const QStringList fallback = DrawingFamilies(QFont(QString::fromLatin1(generic)), kPlaceholders);
    EXPECT_FALSE(fallback.contains(kFamily)) << generic << ": " << fallback.join(", ").toStdString();
  }
}

}  // namespace
