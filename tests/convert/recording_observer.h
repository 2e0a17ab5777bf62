// A conversion observer that records what a conversion reports, and helpers to show
// byte strings in failure messages.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include "support/hex.h"

#include "convert/converters.h"

namespace tis::testing {

class RecordingObserver : public ConversionObserver {
 public:
  // `unconvertible`, when given, is read at each warning: the converter must set it
  // only after the warning box has been closed.
  explicit RecordingObserver(const bool* unconvertible = nullptr) : unconvertible_(unconvertible) {}

  void ShowProgress(const std::string& caption) override {
    captions.push_back(caption);
    events.push_back(caption);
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

using test_support::Hex;

inline std::string Code(int c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

}  // namespace tis::testing
