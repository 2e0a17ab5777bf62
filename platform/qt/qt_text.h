// SPDX-License-Identifier: MIT
// Conversions between the byte strings of the platform interfaces and Qt's strings.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

inline QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

inline std::u32string ToU32(const QString& s) {
  const QList<uint> ucs4 = s.toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

inline QString FromU32(std::u32string_view s) {
  // Characters of the Basic Multilingual Plane are one UTF-16 unit each, copied in one
  // pass (the general conversion takes several times as long for the editor's whole
  // text); any other text goes through the general conversion.
  QString text(qsizetype(s.size()), Qt::Uninitialized);
  char16_t* unit = reinterpret_cast<char16_t*>(text.data());
  for (const char32_t ch : s) {
    if (ch > 0xFFFF || (ch >= 0xD800 && ch < 0xE000)) return QString::fromUcs4(s.data(), qsizetype(s.size()));
    *unit++ = static_cast<char16_t>(ch);
  }
  return text;
}

// A path's bytes as a file name Qt can use, and back.
inline QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string ToPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace platform::qt
