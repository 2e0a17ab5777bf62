#include <gtest/gtest.h>

#include "platform/clipboard_mapping.h"
#include "platform/text_mapping.h"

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

// Every character either has its own code, which stands for that character and no other,
// or becomes the foreign code: no character is ever read as a different letter.
TEST(ClipboardMapping, EveryCharacterIsItsOwnCodeOrTheForeignCode) {
  int own = 0;
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    if (ch == U'\r' || ch == U'\n') continue;
    const std::string code = ClipboardCodesFromUnicode(std::u32string(1, ch));
    ASSERT_EQ(code.size(), 1u) << std::hex << "U+" << unsigned(ch);
    if (static_cast<unsigned char>(code[0]) == platform::kForeignCode && ch != platform::kForeignCode) continue;
    ++own;
    EXPECT_EQ(UnicodeFromClipboardCodes(code), std::u32string(1, ch)) << std::hex << "U+" << unsigned(ch);
  }
  // ASCII but line breaks, 87 Thai, 9 punctuation, 27 positional variants.
  EXPECT_EQ(own, 126 + 87 + 9 + 27);
}

TEST(ClipboardMapping, EveryPositionalVariantIsAVendorCode) {
  std::string codes;
  for (char32_t ch = 0xF700; ch <= 0xF71A; ++ch) codes += ClipboardCodesFromUnicode(std::u32string(1, ch));
  EXPECT_EQ(codes,
            "\x80\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A"
            "\x9B\x9C\x9D\x9E\x9F\xFC\xFD\xFE");
}

TEST(ClipboardMapping, ALoneCarriageReturnStaysOneCode) {
  EXPECT_EQ(ClipboardCodesFromUnicode(U"ก\rข\r"), "\xA1\r\xA2\r");
  EXPECT_EQ(ClipboardCodesFromUnicode(U"\r\r\n\n"), "\r\r\n\r\n");
}

}  // namespace
