// SPDX-License-Identifier: MIT
// The progress rule shared by the converters and the folding, and the length check.
// Internal to convert/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "convert/converters.h"

namespace tis::detail {

// Throws TextTooLong for a text the 16-bit counts cannot hold.
inline void CheckLength(std::string_view text) {
  if (text.size() > kMaxTextLength) throw TextTooLong();
}

// The number of codes between two progress displays: n div 100, but at least 100.
constexpr std::size_t ProgressStep(std::size_t n) { return std::max<std::size_t>(n / 100, 100); }

// Runs `convert(begin, end)` over the 0-based index ranges of a text of n codes, and
// shows the progress before the codes at the 1-based positions 1, s + 1, 2s + 1, ...
// and n. The spans between those positions are handled without any test per code. An
// empty text shows nothing.
template <typename Convert>
void ForEachProgressSpan(std::size_t n, ConversionStage stage, ConversionObserver& observer,
                         Convert&& convert) {
  if (n == 0) return;
  const std::size_t step = ProgressStep(n);
  // i and n are at most kMaxTextLength, so the product is far inside std::size_t.
  const auto percentAt = [n](std::size_t i) { return 100 * i / n; };
  for (std::size_t begin = 0; begin < n; begin += step) {
    observer.ShowProgress(stage, percentAt(begin + 1));
    const std::size_t end = std::min(begin + step, n);
    if (end == n && n - 1 > begin) {
      // The last code has a progress display of its own, unless a span starts there.
      convert(begin, n - 1);
      observer.ShowProgress(stage, percentAt(n));
      convert(n - 1, n);
    } else {
      convert(begin, end);
    }
  }
}

}  // namespace tis::detail
