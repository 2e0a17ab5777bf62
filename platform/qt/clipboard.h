// SPDX-License-Identifier: MIT
// The system clipboard as 8-bit codes (platform/clipboard_mapping.h). Copy as TIS also
// publishes the exact bytes as text/plain;charset=TIS-620, which Paste TIS prefers.
// Reading the clipboard has a limit in time: an owner that does not answer, stalls an
// incremental transfer or answers with junk makes the read fail after kClipboardReadLimit,
// while the window goes on repainting.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QString>
#include <chrono>

#include "platform/desktop.h"

namespace platform::qt {

inline constexpr char kTISMimeType[] = "text/plain;charset=TIS-620";
inline constexpr std::chrono::milliseconds kClipboardReadLimit{2000};

// What one read of the clipboard gave.
struct ClipboardRead {
  bool failed = false;    // its owner did not give it out in time, or gave junk
  bool hasExact = false;  // `exact` holds the data of the exact type asked for
  QByteArray exact;
  bool hasText = false;   // `text` holds its text (when it has no exact data)
  QString text;
};

// Reads the clipboard's data of type `exactType` when it offers that, else its text; the
// X selection (what the middle button pastes) instead with QClipboard::Selection.
// An empty clipboard, or one without text, is no failure: hasExact and hasText false.
ClipboardRead ReadClipboard(const char* exactType, QClipboard::Mode mode = QClipboard::Clipboard,
                            std::chrono::milliseconds limit = kClipboardReadLimit);

class Clipboard : public platform::Clipboard {
 public:
  // Throws Failure when the read fails.
  std::string Text() const override;
  void SetTISText(std::string_view codes) override;
};

}  // namespace platform::qt
