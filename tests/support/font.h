// SPDX-License-Identifier: MIT
// What the font tests share: the two font files, and keymapped codes of Unicode text.
#pragma once

#include <QString>
#include <ostream>
#include <string>

#include "convert/tables.h"

namespace test_support {

inline const QString kFamily = QStringLiteral("Thai Keymapped Naro");
inline const QString kFontFile = QStringLiteral(TISPAD_FONT_FILE);
inline const QString kSourceFontFile = QStringLiteral(TISPAD_FONT_SOURCE);

// The Unicode character that keymapped code k stands for (its KeyToTIS entry).
inline char32_t CharacterOfCode(int k) {
  const int t = tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k));
  return t < 0x80 ? char32_t(t) : char32_t(0x0E00 + (t - 0xA0));
}

// The keymapped codes of Unicode Thai text (and the ASCII marks the code set holds).
inline std::string KeymappedCodes(const QString& text) {
  std::string codes;
  for (const char32_t ch : text.toUcs4()) {
    if (ch >= 0x80 && (ch < 0x0E01 || ch > 0x0E5B)) return {};
    const int t = ch < 0x80 ? int(ch) : int(ch) - 0x0E00 + 0xA0;
    if (t < 0x20) return {};
    const int k = tis::kTables.TISToKey(static_cast<std::uint8_t>(t));
    if (k == tis::kNoCounterpart && ch != U' ') return {};  // not keymapped text
    codes.push_back(static_cast<char>(k));
  }
  return codes;
}

inline QString Hex(const QString& text) {
  QString out;
  for (const char32_t ch : text.toUcs4()) out += QString::asprintf("U+%04X ", unsigned(ch));
  return out;
}

}  // namespace test_support

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
