// SPDX-License-Identifier: MIT
// The two input forms that need more than a code-by-code map: keymap-mixed (keymapped
// Thai inside text that also holds real ASCII, told apart line by line by the mixed/
// splitter) and auto (the form found from the start of each input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/splitter.h"
#include "tisconv/byte_map.h"
#include "tisconv/converter.h"
#include "tisconv/output.h"
#include "tisconv/pipeline.h"

namespace tisconv {

// How an input is read: code by code from one of the three forms (Plain), as
// keymap-mixed (Mixed), or as the form found in its start (Detect, -f auto).
enum class ReadAs { Plain, Mixed, Detect };

// "keymap-mixed" (Mixed) or "auto" (Detect) in any letter case, or nothing for
// another name. These two forms are read, never written.
std::optional<ReadAs> ParseReadOnlyForm(std::string_view name);
// Their names, one a line, for -l.
std::string ReadOnlyFormNameList();

// Converts keymap-mixed text to `to` (TIS620 or Utf8), line by line: the runs the
// splitter takes as Thai through the keymap table, every other code 0..126 as itself,
// 127..255 to a space, counted as having no counterpart (as the keymap form does).
// A line is decided when its line feed arrives; a line longer than kLongestLine is cut
// at its last space (or there, without one) so that memory stays bounded.
// With `to` Keymap (-f auto on keymapped Thai, written as keymap) each line is copied
// as it is when the splitter reads it as keymapped Thai throughout, and the first line
// that holds ASCII ends the run with a Failure.
class MixedConverter {
 public:
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // What a code of 128..255 does: it has no counterpart and becomes a space (keymap-mixed
  // named), or it ends the run with a Failure naming its offset (-f auto, which found
  // 7-bit text: such a code contradicts what it reported).
  enum class HighCodes { Replace, Stop };

  // `explain`: write each line's runs and their evidence to standard error, as
  // "NAME:LINE: ...".
  // The converted text goes to `write`, in blocks.
  MixedConverter(mixed::Splitter& splitter, Form to, bool explain, std::string name, Pipeline::Write write,
                 HighCodes high = HighCodes::Replace);

  // Converts the next n bytes of the stream. Throws what `write` throws.
  void Convert(const std::uint8_t* in, std::size_t n);
  // Converts the last line, which has no line feed, and writes what is left.
  void Finish();

  const Replacements& replaced() const { return replaced_; }
  bool thaiSeen() const { return thai_seen_; }
  std::uint64_t length() const { return offset_ + line_.size(); }

 private:
  // Splits and converts `line`; `next` is the line after it when it is at hand.
  void Flush(std::string_view line, std::string_view next);
  // Adds [p, end), which holds no line feed but perhaps at its end, to line_, cutting a
  // line that grows too long.
  void Gather(const char* p, const char* end);

  mixed::Splitter& splitter_;
  Form to_;
  bool explain_;
  std::string name_;
  Pipeline::Write write_;
  HighCodes high_;
  std::uint64_t fed_ = 0;            // bytes given to Convert so far
  std::string line_;                 // a line begun in an earlier block, gathered so far
  std::vector<mixed::Run> runs_;
  static constexpr std::size_t kOutputBlock = 256 * 1024;
  std::vector<std::uint8_t> out_;    // converted lines not yet written: out_[0..used_)
  std::size_t used_ = 0;
  std::uint64_t offset_ = 0;         // stream offset of the next line to convert
  std::uint64_t line_number_ = 1;
  Replacements replaced_;
  bool thai_seen_ = false;
};

// What -f auto found in an input.
struct Detection {
  enum Kind { Utf8, TIS620, Keymap, Mixed } kind = Utf8;
  std::string evidence;  // one line, for the report on standard error
};

// Looks at the bytes above 127 of `sample` (`complete`: the input ends with it; `base`:
// the input offset of its first byte, for the evidence), and finds:
//  - utf8 when they form well-formed UTF-8 with multi-byte characters;
//  - tis620 when they do not;
//  - nothing when there are none: the sample is 7-bit text.
std::optional<Detection> DetectEightBit(std::string_view sample, bool complete, std::uint64_t base = 0);

// Reads the lines of `sample`, 7-bit text, with the splitter (`complete`: the input
// ends with it): keymap when every line reads as keymapped Thai throughout (no run of
// it as ASCII, not even a sign), otherwise keymap-mixed, which plain ASCII is too.
// Either way the whole input is then read line by line as keymap-mixed; the two give the
// same text on a line of keymapped Thai throughout.
Detection DetectSevenBit(std::string_view sample, bool complete, mixed::Splitter& splitter);

// The splitter, made at its first use (it loads the dictionary and the word list).
mixed::Splitter& SharedSplitter();

// A regular file: read at offsets from the input's start, by the parallel reader
// when it is large enough.
struct FileAccess {
  Pipeline::ReadAt read_at;  // fewer bytes than asked only at the end
  std::size_t block = 0;     // RunAt's block
  unsigned workers = 0;      // RunAt's workers
  bool parallel = false;     // whether to run RunAt (a file of some blocks)
};

// Converts the input `name` from keymap-mixed (`detect` false) or from the form that
// -f auto finds (`detect` true, with the finding reported on standard error).
// -f auto looks at the first kSampleSize bytes. Bytes above 127 there decide utf8 or
// tis620 (the dictionary and word list are not loaded); a sample of 7-bit text is read
// by the splitter, and the input line by line as keymap-mixed. Of a regular file
// (`file`) whose sample is 7-bit, the rest is first scanned for a byte above 127, and
// where there is one the form is decided on the kSampleSize bytes from it on. What comes
// later and contradicts the finding ends the run with its offset: ill-formed UTF-8 (as
// -f utf8 does), a byte above 127 in input found to be 7-bit. An input already in the
// form `to` is copied, checked as it goes; one in another code-by-code form goes through
// a Pipeline of `block`-byte reads, or RunAt for a regular file of some blocks.
// Throws Failure, and what `read` and `write` throw.
inline constexpr std::size_t kSampleSize = 64 * 1024;
StreamResult ConvertMixedOrDetected(const std::string& name, bool detect, Form to, bool explain, std::size_t block,
                                    const Pipeline::Read& read, const Pipeline::Write& write,
                                    const FileAccess* file = nullptr);

}  // namespace tisconv
