// SPDX-License-Identifier: MIT
// The generated font file: its character map against KeyToTIS, its names, and what
// fontconfig reads from it.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <set>

#include "support/font.h"

namespace {

using namespace test_support;

quint32 GlyphOf(const QRawFont& font, char32_t ch) {
  const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&ch, 1));
  return glyphs.size() == 1 ? glyphs[0] : 0;
}

class FontFile : public testing::Test {
 protected:
  QRawFont font{kFontFile, 21, QFont::PreferFullHinting};
  QRawFont source{kSourceFontFile, 21, QFont::PreferFullHinting};

  // The generated font draws `ch` with the source's glyph for `sourceCh`: the same
  // glyph (the source's glyphs keep their places) with the same outline.
  void ExpectSourceGlyph(char32_t ch, char32_t sourceCh, const char* what) {
    const quint32 glyph = GlyphOf(font, ch), sourceGlyph = GlyphOf(source, sourceCh);
    ASSERT_NE(sourceGlyph, 0u) << what << std::hex << " U+" << unsigned(sourceCh);
    EXPECT_EQ(glyph, sourceGlyph) << what << std::hex << " U+" << unsigned(ch);
    EXPECT_EQ(font.pathForGlyph(glyph), source.pathForGlyph(sourceGlyph)) << what << std::hex << " U+" << unsigned(ch);
  }
};

TEST_F(FontFile, ReadsBackWithItsFamilyName) {
  ASSERT_TRUE(font.isValid());
  ASSERT_TRUE(source.isValid());
  EXPECT_EQ(font.familyName(), kFamily);
  EXPECT_EQ(font.styleName(), "Regular");
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_EQ(font.style(), QFont::StyleNormal);
}

TEST_F(FontFile, EveryKeymappedCodeDrawsTheCharacterItStandsFor) {
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k)
    ExpectSourceGlyph(char32_t(k), CharacterOfCode(k), "keymapped code");
}

TEST_F(FontFile, UnicodeThaiKeepsTheSourceGlyphs) {
  for (char32_t ch = 0x0E01; ch <= 0x0E5B; ++ch)
    if (GlyphOf(source, ch) != 0) ExpectSourceGlyph(ch, ch, "Thai");
  EXPECT_NE(GlyphOf(font, 0x0E5A), 0u);  // ANGKHANKHU, though no code stands for it
}

// The text area holds these ASCII marks at their fullwidth forms, since the ASCII code
// points draw other keys' Thai (the font's quotation mark is THAI DIGIT ONE).
TEST_F(FontFile, FullwidthFormsDrawTheAsciiMarksOfKeymappedText) {
  int marks = 0;
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k) {
    const char32_t ch = CharacterOfCode(k);
    if (ch >= 0x80 || ch == char32_t(k)) continue;
    ExpectSourceGlyph(0xFF00 + (ch - 0x20), ch, "fullwidth form");
    ++marks;
  }
  EXPECT_EQ(marks, 7);
  EXPECT_EQ(GlyphOf(font, U'"'), GlyphOf(source, U'๑'));
}

// Control codes, 127 and 128..255 each get a glyph of their own, not the missing-glyph box.
TEST_F(FontFile, EveryPlaceholderHasItsOwnGlyph) {
  std::u32string points;
  for (char32_t c = 0; c < 32; ++c) points.push_back(0x2400 + c);
  points.push_back(0x2421);
  for (char32_t c = 0; c < 128; ++c) points.push_back(0xF780 + c);
  std::set<quint32> glyphs;
  for (const char32_t ch : points) {
    const quint32 glyph = GlyphOf(font, ch);
    EXPECT_NE(glyph, 0u) << std::hex << "U+" << unsigned(ch);
    EXPECT_FALSE(font.pathForGlyph(glyph).isEmpty()) << std::hex << "U+" << unsigned(ch);
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), points.size());
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k)
    EXPECT_EQ(glyphs.count(GlyphOf(font, char32_t(k))), 0u) << "code " << k;
}

TEST_F(FontFile, FontconfigReadsItsFamilyAndThaiCoverage) {
  QProcess query;
  query.start("fc-query", {"--format=%{family[0]}\\n%{style[0]}\\n%{lang}\\n", kFontFile});
  ASSERT_TRUE(query.waitForFinished(10000));
  ASSERT_EQ(query.exitCode(), 0) << query.readAllStandardError().toStdString();
  const QString out = QString::fromUtf8(query.readAllStandardOutput());
  const QStringList lines = out.split('\n');
  ASSERT_GE(lines.size(), 3) << out.toStdString();
  EXPECT_EQ(lines[0], kFamily);
  EXPECT_EQ(lines[1], "Regular");
  EXPECT_TRUE(lines[2].split('|').contains("th")) << out.toStdString();
}

}  // namespace
