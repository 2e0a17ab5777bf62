// SPDX-License-Identifier: MIT
// The system clipboard as 8-bit codes (platform/clipboard_mapping.h). Copy as TIS also
// publishes the exact bytes as text/plain;charset=TIS-620, which Paste TIS prefers.
#pragma once

#include "platform/desktop.h"

namespace platform::qt {

inline constexpr char kTISMimeType[] = "text/plain;charset=TIS-620";

class Clipboard : public platform::Clipboard {
 public:
  std::string Text() const override;
  void SetTISText(std::string_view codes) override;
};

}  // namespace platform::qt
