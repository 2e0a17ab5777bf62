// SPDX-License-Identifier: MIT
#include "platform/clipboard_mapping.h"

#include <array>

#include "convert/unicode.h"
#include "platform/text_mapping.h"

namespace platform {
namespace {

// The vendor codes of the positional-variant characters U+F700..U+F71A, in order.
constexpr std::array<unsigned char, 27> kVariantCodes = {
    0x80,                          // U+F700 THO THAN without its tail
    0x81, 0x82, 0x83, 0x84,        // U+F701..U+F704 SARA I..SARA UEE, shifted left
    0x86, 0x87, 0x88, 0x89, 0x8A,  // U+F705..U+F709 MAI EK..THANTHAKHAT, low and left
    0x8B, 0x8C, 0x8D, 0x8E, 0x8F,  // U+F70A..U+F70E MAI EK..THANTHAKHAT, low
    0x90,                          // U+F70F YO YING without its tail
    0x98,                          // U+F710 MAI HAN-AKAT, shifted left
    0x99,                          // U+F711 NIKHAHIT, shifted left
    0x9A,                          // U+F712 MAITAIKHU, shifted left
    0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // U+F713..U+F717 MAI EK..THANTHAKHAT, shifted left
    0xFC, 0xFD, 0xFE,              // U+F718..U+F71A SARA U, SARA UU, PHINTHU, low
};

constexpr std::array<char32_t, 256> BuildCodeToUnicode() {
  std::array<char32_t, 256> u{};
  for (int c = 0; c < 0x100; ++c) u[c] = tis::UnicodeForTIS620(static_cast<std::uint8_t>(c));
  u[0x85] = 0x2026;  // horizontal ellipsis
  u[0x91] = 0x2018;  // left single quotation mark
  u[0x92] = 0x2019;  // right single quotation mark
  u[0x93] = 0x201C;  // left double quotation mark
  u[0x94] = 0x201D;  // right double quotation mark
  u[0x95] = 0x2022;  // bullet
  u[0x96] = 0x2013;  // en dash
  u[0x97] = 0x2014;  // em dash
  u[0xA0] = 0x00A0;  // no-break space
  for (std::size_t i = 0; i < kVariantCodes.size(); ++i) u[kVariantCodes[i]] = 0xF700 + char32_t(i);
  // A code without a character shows as the text area's placeholder of it.
  for (int c = 0x80; c < 0x100; ++c)
    if (u[c] == tis::kNoCharacter) u[c] = PlaceholderFor(static_cast<std::uint8_t>(c));
  u['\n'] = U'\n';  // every line end, 13 10 included, is '\n'
  u['\r'] = U'\n';
  return u;
}
constexpr std::array<char32_t, 256> kCodeToUnicode = BuildCodeToUnicode();

// The codes of the characters of the Thai block, U+0E00..U+0E7F; kForeignCode where none.
constexpr std::array<unsigned char, 128> BuildThaiBlockToCode() {
  std::array<unsigned char, 128> codes{};
  for (auto& c : codes) c = kForeignCode;
  for (int c = 0x80; c < 0x100; ++c)
    if (kCodeToUnicode[c] >= 0x0E00 && kCodeToUnicode[c] < 0x0E80)
      codes[kCodeToUnicode[c] - 0x0E00] = static_cast<unsigned char>(c);
  return codes;
}
constexpr std::array<unsigned char, 128> kThaiBlockToCode = BuildThaiBlockToCode();

unsigned char CodeForUnicode(char32_t ch) {
  if (ch < 0x80) return static_cast<unsigned char>(ch);
  if (ch >= 0x0E00 && ch < 0x0E80) return kThaiBlockToCode[ch - 0x0E00];
  if (ch >= 0xF700 && ch < 0xF700 + kVariantCodes.size()) return kVariantCodes[ch - 0xF700];
  // The other characters of the upper half, placeholders of codes without a character
  // among them: another placeholder is no letter.
  for (int c = 0x80; c < 0x100; ++c)
    if (kCodeToUnicode[c] == ch) return static_cast<unsigned char>(c);
  return kForeignCode;
}

}  // namespace

std::string ClipboardCodesFromUnicode(std::u32string_view text) {
  std::string codes;
  codes.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    if (ch == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
      codes += "\r\n";
      ++i;
    } else if (ch == U'\n') {
      codes += "\r\n";
    } else {
      codes.push_back(static_cast<char>(CodeForUnicode(ch)));
    }
  }
  return codes;
}

std::u32string UnicodeFromClipboardCodes(std::string_view codes) {
  std::u32string text;
  text.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto c = static_cast<unsigned char>(codes[i]);
    text.push_back(kCodeToUnicode[c]);
    if (c == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') ++i;  // one line end
  }
  return text;
}

}  // namespace platform
