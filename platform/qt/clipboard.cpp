// SPDX-License-Identifier: MIT
#include "platform/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/clipboard_mapping.h"
#include "platform/qt/qt_text.h"

namespace platform::qt {

// Exchanges text with the system clipboard as 8-bit codes. Copying offers both Unicode and the raw
// bytes; reading prefers the bytes and otherwise converts the Unicode. A missing clipboard throws,
// while one without text gives an empty string.
std::string Clipboard::Text() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw Failure("no clipboard");
  const QMimeData* mime = clipboard->mimeData();
  if (!mime) return {};
  if (mime->hasFormat(kTISMimeType)) return mime->data(kTISMimeType).toStdString();
  if (!mime->hasText()) return {};
  return ClipboardCodesFromUnicode(ToU32(mime->text()));
}

void Clipboard::SetTISText(std::string_view codes) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw Failure("no clipboard");
  auto* mime = new QMimeData;
  mime->setText(FromU32(UnicodeFromClipboardCodes(codes)));
  // The explicit length keeps zero bytes.
  mime->setData(kTISMimeType, QByteArray(codes.data(), qsizetype(codes.size())));
  // The clipboard now owns mime.
  clipboard->setMimeData(mime);
}

}  // namespace platform::qt
