// SPDX-License-Identifier: MIT
// A conversion observer that records what a conversion reports, and helpers to show
// byte strings in failure messages.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "convert/converters.h"
#include "support/expected_texts.h"
#include "support/hex.h"

namespace test_support {

class RecordingObserver : public tis::ConversionObserver {
 public:
  // `unconvertible`, when given, is read at each warning: the converter must set it
  // only after the warning box has been closed.
  explicit RecordingObserver(const bool* unconvertible = nullptr) : unconvertible_(unconvertible) {}

  // Recorded as the caption that shows it, with the label of its stage.
  void ShowProgress(tis::ConversionStage stage, std::size_t percent) override {
    const std::string& label = stage == tis::ConversionStage::CheckingClipboard
                                   ? test_support::expected::kCheckingClipboardLabel
                                   : test_support::expected::kConvertingLabel;
    captions.push_back(test_support::expected::Progress(label, int(percent)));
    events.push_back(captions.back());
  }
  void WarnUnconvertible() override {
    ++warnings;
    events.push_back(kWarning);
    if (unconvertible_ != nullptr && *unconvertible_) flagSetBeforeWarningClosed = true;
  }

  static constexpr const char* kWarning = "<warning>";
  std::vector<std::string> captions;
  int warnings = 0;
  std::vector<std::string> events;  // captions and kWarning, in the order they came
  bool flagSetBeforeWarningClosed = false;

 private:
  const bool* unconvertible_;
};


inline std::string Code(int c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

}  // namespace test_support
