// SPDX-License-Identifier: MIT
// The text converters between keymapped text and TIS-620, and the folding of the extra
// codes that clipboard text may carry. Pure functions on byte strings: one char per
// 8-bit code, read as unsigned char. Their only contacts with the user interface are
// the progress display and the one warning, reached through the observer; the texts
// the user reads are the observer's.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tis {

// The longest text the converters take: lengths and positions are 16-bit signed.
inline constexpr std::size_t kMaxTextLength = 32767;

// Thrown, before anything is reported, for a text longer than kMaxTextLength.
class TextTooLong : public std::length_error {
 public:
  TextTooLong() : std::length_error("text longer than 32767 codes") {}
};

// What a conversion is doing, for its progress display: ToTIS and FromTIS convert codes,
// FoldClipboard checks the clipboard's content.
enum class ConversionStage { ConvertingCodes, CheckingClipboard };

// What a conversion tells its caller while it runs.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  // The conversion has reached `percent` of its text: the whole percentage 100 * i / n
  // for the position i it is about to convert, rounded down.
  virtual void ShowProgress(ConversionStage stage, std::size_t percent) = 0;
  // The first code without a counterpart was met: show the warning box and return
  // when it is closed. The converter then sets its `unconvertible` flag.
  virtual void WarnUnconvertible() = 0;
};

// Keymapped text to TIS-620: control codes pass, 32..126 through KeyToTIS, 127..255
// become spaces after one warning. Clears `unconvertible` at its start and sets it
// when it warned. Throws TextTooLong before touching `unconvertible` or the caption.
std::string ToTIS(std::string_view keymapped, ConversionObserver& observer, bool& unconvertible);

// TIS-620 text to keymapped text: codes up to 32 pass, 33..255 through TISToKey, a code
// without counterpart becomes a space after one warning. Gives the empty text when no
// code is above 160. Clears and sets `unconvertible` as ToTIS does; throws TextTooLong.
std::string FromTIS(std::string_view tis620, ConversionObserver& observer, bool& unconvertible);

// Folds the positional-variant codes of clipboard text onto TIS-620 codes; every other
// code passes. Shows its own progress; never warns. Throws TextTooLong.
std::string FoldClipboard(std::string_view text, ConversionObserver& observer);

}  // namespace tis
