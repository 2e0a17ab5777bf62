// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/clipboard_mapping.h"
#include "platform/text_mapping.h"
#include "support/hex.h"
#include "support/line_ends.h"

namespace {

using platform::ClipboardCodesFromUnicode;
using platform::UnicodeFromClipboardCodes;
using test_support::PairLineEnds;

// The Unicode view gives every code sequence back, its line ends as 13 10: each code
// alone, every pair of codes, and every sequence of three from the codes next to which
// line ends change.
TEST(ClipboardMapping, EveryCodeSequenceComesBackWithPairLineEnds) {
  const auto back = [](const std::string& codes) { return ClipboardCodesFromUnicode(UnicodeFromClipboardCodes(codes)); };
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string codes(1, static_cast<char>(a));
      if (b >= 0) codes += static_cast<char>(b);
      ASSERT_EQ(back(codes), PairLineEnds(codes)) << test_support::Hex(codes);
    }
  }
  const std::string near = "\r\n\xA1\xFF";
  for (char a : near)
    for (char b : near)
      for (char c : near) {
        const std::string codes{a, b, c};
        ASSERT_EQ(back(codes), PairLineEnds(codes)) << test_support::Hex(codes);
      }
  EXPECT_EQ(UnicodeFromClipboardCodes("\xA1\xFB\x85\x97\xA0"), U"ก๛…—\u00A0");
}

TEST(ClipboardMapping, PositionalVariantsBecomeTheirVendorCodes) {
  EXPECT_EQ(ClipboardCodesFromUnicode(U"\uF700\uF705\uF70A\uF713\uF71A"), "\x80\x86\x8B\x9B\xFE");
}

// Every line end shows as "\n", which other programs read as one; foreign text's line
// ends, LF or CR LF, read as the pair 13, 10.
TEST(ClipboardMapping, LineEnds) {
  EXPECT_EQ(ClipboardCodesFromUnicode(U"ก\nข\r\nค"), "\xA1\r\n\xA2\r\n\xA4");
  struct Row {
    std::string codes;
    std::u32string text;
  };
  for (const Row& row : {Row{"\xA1\r\n\xA2", U"ก\nข"}, Row{"\r\r\n", U"\n\n"}, Row{"\n", U"\n"},
                         Row{"\r\xA1\r", U"\nก\n"}, Row{"\n\r", U"\n\n"}, Row{"\r\r", U"\n\n"},
                         Row{"\xA1\n\xA2\n", U"ก\nข\n"}})
    EXPECT_EQ(UnicodeFromClipboardCodes(row.codes), row.text) << test_support::Hex(row.codes);
  // The control pictures are characters of their own, not line ends.
  EXPECT_EQ(ClipboardCodesFromUnicode(U"\u240A\u240D"), "\x7F\x7F");
}

TEST(ClipboardMapping, CharactersWithoutACodeAreNeverLetters) {
  // Latin-1 letters, Japanese, the euro sign, an unassigned Thai code point.
  EXPECT_EQ(ClipboardCodesFromUnicode(U"éあ€\u0E5F"), "\x7F\x7F\x7F\x7F");
  // The private-use placeholder of a code that has a character is not that character.
  EXPECT_EQ(ClipboardCodesFromUnicode(U"\uF7A1\uF780"), "\x7F\x7F");
  // Codes without a character show as the placeholders the text area shows them as.
  EXPECT_EQ(UnicodeFromClipboardCodes("\xDB\xDE\xFF"), U"\uF7DB\uF7DE\uF7FF");
}

// Every character either has its own code, which stands for that character and no other,
// or becomes the foreign code: no character is ever read as a different letter.
TEST(ClipboardMapping, EveryCharacterIsItsOwnCodeOrTheForeignCode) {
  int own = 0;
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    if (ch == U'\r' || ch == U'\n') continue;  // the line ends
    const std::string code = ClipboardCodesFromUnicode(std::u32string(1, ch));
    ASSERT_EQ(code.size(), 1u) << std::hex << "U+" << unsigned(ch);
    if (static_cast<unsigned char>(code[0]) == platform::kForeignCode && ch != platform::kForeignCode) continue;
    ++own;
    EXPECT_EQ(UnicodeFromClipboardCodes(code), std::u32string(1, ch)) << std::hex << "U+" << unsigned(ch);
  }
  // ASCII but line breaks, 87 Thai, 9 punctuation, 27 positional variants, the five
  // codes without a character.
  EXPECT_EQ(own, 126 + 87 + 9 + 27 + 5);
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
