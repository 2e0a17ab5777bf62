#include <gtest/gtest.h>

#include "platform/clipboard_mapping.h"

namespace {

using platform::ClipboardCodesFromUnicode;
using platform::UnicodeFromClipboardCodes;

TEST(ClipboardMapping, ThaiAndWindowsThaiPunctuationRoundTrip) {
  for (int c = 0; c < 256; ++c) {
    if (c == '\r' || c == '\n' || (c >= 0xDB && c <= 0xDE) || c == 0xFF) continue;
    const std::string code(1, static_cast<char>(c));
    EXPECT_EQ(ClipboardCodesFromUnicode(UnicodeFromClipboardCodes(code)), code) << "code " << c;
  }
  EXPECT_EQ(UnicodeFromClipboardCodes("\xA1\xFB\x85\x97\xA0"), U"ก๛…—\u00A0");
}

TEST(ClipboardMapping, PositionalVariantsBecomeTheirVendorCodes) {
  EXPECT_EQ(ClipboardCodesFromUnicode(U"\uF700\uF705\uF70A\uF713\uF71A"), "\x80\x86\x8B\x9B\xFE");
}

TEST(ClipboardMapping, LineBreaks) {
  EXPECT_EQ(ClipboardCodesFromUnicode(U"ก\nข\r\nค"), "\xA1\r\n\xA2\r\n\xA4");
  EXPECT_EQ(UnicodeFromClipboardCodes("\xA1\r\n\xA2"), U"ก\nข");
}

TEST(ClipboardMapping, CharactersWithoutACodeAreNeverLetters) {
  // Latin-1 letters, Japanese, the euro sign, an unassigned Thai code point.
  EXPECT_EQ(ClipboardCodesFromUnicode(U"éあ€\u0E5F"), "\x7F\x7F\x7F\x7F");
  EXPECT_EQ(UnicodeFromClipboardCodes("\xDB\xFF"), U"\uFFFD\uFFFD");
}

}  // namespace
