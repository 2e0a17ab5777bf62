// SPDX-License-Identifier: MIT
// Run with a fontconfig that sees no font at all: start-up registers the bundled font
// from beside the binary, and the text area draws every code with it, each as its own
// glyph, none as the missing-glyph box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <set>

#include "support/font.h"
#include "platform/qt/appearance.h"
#include "platform/qt/text_area.h"
#include "platform/text_mapping.h"

namespace {

using namespace test_support;

struct Drawn {
  QList<quint32> glyphs;
  QStringList families;
};

// The glyphs the text area draws for `codes`, and the families they come from.
Drawn DrawnGlyphs(platform::qt::TextArea& area, const std::string& codes) {
  area.SetText(codes);
  QApplication::processEvents();
  Drawn drawn;
  for (QTextBlock block = area.document()->firstBlock(); block.isValid(); block = block.next()) {
    area.document()->documentLayout()->blockBoundingRect(block);  // lays the block out
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      for (const QGlyphRun& run : block.layout()->lineAt(i).glyphRuns()) {
        drawn.glyphs += run.glyphIndexes();
        drawn.families += run.rawFont().familyName();
      }
    }
  }
  return drawn;
}

quint32 GlyphOf(const QRawFont& font, char32_t ch) {
  const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&ch, 1));
  return glyphs.size() == 1 ? glyphs[0] : 0;
}

class AloneFont : public testing::Test {
 protected:
  static void SetUpTestSuite() { registered = platform::qt::RegisterKeymappedFont(); }
  void SetUp() override {
    ASSERT_TRUE(registered);
    area.resize(600, 300);
    area.show();
  }
  static inline bool registered = false;
  platform::qt::TextArea area;
  QRawFont source{kSourceFontFile, 21, QFont::PreferFullHinting};
};

TEST_F(AloneFont, StartUpRegistersTheBundledFontWhenTheSystemHasNone) {
  // Fontconfig's generic names, if any, stand for it too: it is the only font there is.
  ASSERT_TRUE(QFontDatabase::families().contains(kFamily));
  for (const QString& family : QFontDatabase::families())
    EXPECT_EQ(QFontInfo(QFont(family)).family(), kFamily) << family.toStdString();
  EXPECT_EQ(QFontInfo(area.font()).family(), kFamily);
  EXPECT_TRUE(platform::qt::RegisterKeymappedFont());  // a second call finds it registered
}

TEST_F(AloneFont, EveryKeymappedCodeShowsAsItsGlyph) {
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k) {
    const std::string code(1, char(k));
    const Drawn drawn = DrawnGlyphs(area, code);
    EXPECT_EQ(drawn.families, QStringList{kFamily}) << "code " << k;
    // SARA AM is shaped as NIKHAHIT and SARA AA.
    const char32_t ch = CharacterOfCode(k);
    const QList<quint32> expected = ch == U'ำ' ? QList<quint32>{GlyphOf(source, U'ํ'), GlyphOf(source, U'า')}
                                              : QList<quint32>{GlyphOf(source, ch)};
    EXPECT_EQ(drawn.glyphs, expected) << "code " << k;
  }
}

TEST_F(AloneFont, EveryOtherCodeShowsAsAPlaceholderOfItsOwn) {
  std::set<quint32> seen;
  for (int c = 0; c < 256; ++c) {
    // Tab and the lone line ends are spacing and line breaks, not placeholders.
    if ((c >= tis::kFirstKeyCode && c <= tis::kLastKeyCode) || c == '\t' || c == '\n' || c == '\r') continue;
    const Drawn drawn = DrawnGlyphs(area, std::string(1, char(c)));
    ASSERT_EQ(drawn.glyphs.size(), 1) << "code " << c;
    EXPECT_NE(drawn.glyphs[0], 0u) << "code " << c << " drawn as the missing-glyph box";
    EXPECT_EQ(drawn.families, QStringList{kFamily}) << "code " << c;
    EXPECT_TRUE(seen.insert(drawn.glyphs[0]).second) << "code " << c << " looks like another code";
  }
  EXPECT_EQ(seen.size(), 256u - 95u - 3u);
}

TEST_F(AloneFont, ADocumentOfEveryCodeHasNoMissingGlyph) {
  std::string codes;
  for (int c = 0; c < 256; ++c) codes.push_back(char(c));
  codes += "\r\nmuj oh;e \x80";
  const Drawn drawn = DrawnGlyphs(area, codes);
  ASSERT_FALSE(drawn.glyphs.isEmpty());
  EXPECT_FALSE(drawn.glyphs.contains(0u));
  EXPECT_EQ(QSet<QString>(drawn.families.begin(), drawn.families.end()), QSet<QString>{kFamily});
}

}  // namespace
