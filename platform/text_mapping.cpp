// SPDX-License-Identifier: MIT
#include "platform/text_mapping.h"

#include <array>

#include "convert/tables.h"
#include "convert/unicode.h"

namespace platform {
namespace {

constexpr std::array<char32_t, 256> BuildCodeToArea() {
  std::array<char32_t, 256> area{};
  for (int c = 0; c < 256; ++c) area[c] = PlaceholderFor(static_cast<std::uint8_t>(c));
  area['\t'] = U'\t';
  area['\n'] = kLoneLineFeed;
  area['\r'] = kLoneCarriageReturn;
  for (int c = tis::kFirstKeyCode; c <= tis::kLastKeyCode; ++c)
    area[c] = tis::ShownCharForKey(static_cast<std::uint8_t>(c));
  return area;
}
constexpr std::array<char32_t, 256> kCodeToArea = BuildCodeToArea();

// Reverse lookups for the ranges the area characters of codes lie in.
struct Reverse {
  std::array<std::uint8_t, 128> ascii{};      // U+0000..U+007F
  std::array<std::uint8_t, 128> thai{};       // U+0E00..U+0E7F
  std::array<std::uint8_t, 96> fullwidth{};   // U+FF00..U+FF5F
};
constexpr Reverse BuildReverse() {
  Reverse r{};
  for (auto& e : r.ascii) e = kForeignCode;
  for (auto& e : r.thai) e = kForeignCode;
  for (auto& e : r.fullwidth) e = kForeignCode;
  for (int c = 0; c < 256; ++c) {
    const char32_t ch = kCodeToArea[c];
    if (ch < 0x80) r.ascii[ch] = static_cast<std::uint8_t>(c);
    else if (ch >= 0x0E00 && ch < 0x0E80) r.thai[ch - 0x0E00] = static_cast<std::uint8_t>(c);
    else if (ch >= kFullwidthBase && ch < kFullwidthBase + 96) r.fullwidth[ch - kFullwidthBase] = static_cast<std::uint8_t>(c);
  }
  return r;
}
constexpr Reverse kReverse = BuildReverse();

}  // namespace

std::uint8_t CodeForAreaChar(char32_t ch) {
  if (ch < 0x80) return kReverse.ascii[ch];
  if (ch >= 0x0E00 && ch < 0x0E80) return kReverse.thai[ch - 0x0E00];
  if (ch >= kFullwidthBase && ch < kFullwidthBase + 96) return kReverse.fullwidth[ch - kFullwidthBase];
  if (ch == kLoneLineFeed) return '\n';
  if (ch == kLoneCarriageReturn) return '\r';
  for (const PlaceholderRange& r : kPlaceholderRanges) {
    if (ch < r.first || ch >= r.first + char32_t(r.count)) continue;
    const auto code = static_cast<std::uint8_t>(r.firstCode + (ch - r.first));
    // The pictures of 10 and 13 are no line ends: the area holds those otherwise.
    return code == '\n' || code == '\r' ? kForeignCode : code;
  }
  return kForeignCode;
}

std::u32string AreaTextForCodes(std::string_view codes) {
  std::u32string area;
  area.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto c = static_cast<unsigned char>(codes[i]);
    if (c == 13 && i + 1 < codes.size() && codes[i + 1] == 10) {
      area.push_back(kLineBreak);
      ++i;
    } else {
      area.push_back(kCodeToArea[c]);
    }
  }
  return area;
}

std::string CodesForAreaText(std::u32string_view area) {
  std::string codes;
  codes.reserve(area.size() + area.size() / 16);
  for (const char32_t ch : area) {
    if (IsAreaLineBreak(ch)) {
      codes.push_back('\r');
      codes.push_back('\n');
    } else {
      codes.push_back(static_cast<char>(CodeForAreaChar(ch)));
    }
  }
  return codes;
}

char32_t AreaCharForTypedChar(char32_t typed, bool keymappedLayout) {
  if (typed >= 32 && typed <= 126) {
    if (keymappedLayout) return kCodeToArea[typed];
    // The character a code draws as that ASCII mark, or else the fullwidth form that no
    // code stands for.
    return tis::ShownCharForTIS(static_cast<std::uint8_t>(typed));
  }
  // A line end only ever comes from the Enter key, as the pair 13, 10.
  if (typed == 0x2028 || typed == 0x2029 || typed == kLoneCarriageReturn) return kReplacementChar;
  return typed;
}

}  // namespace platform
