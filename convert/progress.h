// The progress rule shared by the converters and the folding, and the length check.
// Internal to convert/.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/converters.h"

namespace tis::detail {

// Throws TextTooLong for a text the 16-bit counts cannot hold.
inline void CheckLength(std::string_view text) {
  if (text.size() > kMaxTextLength) throw TextTooLong();
}

// The number of codes between two progress captions: n div 100, but at least 100.
constexpr std::size_t ProgressStep(std::size_t n) { return std::max<std::size_t>(n / 100, 100); }

// Writes the progress captions of one call into one string that keeps its buffer, so
// that a caption costs no allocation.
class ProgressCaptionWriter {
 public:
  ProgressCaptionWriter(std::string_view label, std::size_t n) : caption_(label), n_(n) {
    caption_ += ' ';
    prefix_ = caption_.size();
    caption_.reserve(prefix_ + 4);
  }

  // The caption for position i (1..n): 100 * i / n, rounded down. i and n are at most
  // kMaxTextLength, so the product is far inside the range of std::size_t.
  const std::string& At(std::size_t i) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, 100 * i / n_).ptr;
    caption_.resize(prefix_);
    caption_.append(digits, end);
    caption_ += '%';
    return caption_;
  }

 private:
  std::string caption_;
  std::size_t prefix_;
  std::size_t n_;
};

// Runs `convert(begin, end)` over the 0-based index ranges of a text of n codes, and
// shows the progress caption before the codes at the 1-based positions 1, s + 1,
// 2s + 1, ... and n. The spans between those positions are handled without any test
// per code. An empty text shows nothing.
template <typename Convert>
void ForEachProgressSpan(std::size_t n, std::string_view label, ConversionObserver& observer,
                         Convert&& convert) {
  if (n == 0) return;
  const std::size_t step = ProgressStep(n);
  ProgressCaptionWriter caption(label, n);
  for (std::size_t begin = 0; begin < n; begin += step) {
    observer.ShowProgress(caption.At(begin + 1));
    const std::size_t end = std::min(begin + step, n);
    if (end == n && n - 1 > begin) {
      // The last code has a caption of its own, unless a span starts there.
      convert(begin, n - 1);
      observer.ShowProgress(caption.At(n));
      convert(n - 1, n);
    } else {
      convert(begin, end);
    }
  }
}

}  // namespace tis::detail
