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
class MixedConverter {
 public:
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // `explain`: write each line's runs and their evidence to standard error, as
  // "NAME:LINE: ...".
  // The converted text goes to `write`, in blocks.
  MixedConverter(mixed::Splitter& splitter, Form to, bool explain, std::string name, Pipeline::Write write);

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

// What -f auto found in the start of an input.
struct Detection {
  enum Kind { Utf8, TIS620, Keymap, Mixed } kind = Utf8;
  std::string evidence;  // one line, for the report on standard error
};

// Looks at `sample`, the first bytes of an input (`complete`: the whole input):
//  - bytes above 127 that form well-formed UTF-8 with multi-byte characters: utf8;
//  - other bytes above 127: tis620;
//  - 7-bit text: the splitter reads its lines; no Thai run: utf8 (plain ASCII);
//    ASCII runs holding letters or digits in at most 1 code of 200 read: keymap;
//    otherwise keymap-mixed.
Detection Detect(std::string_view sample, bool complete, mixed::Splitter& splitter);

// The splitter, made at its first use (it loads the dictionary and the word list).
mixed::Splitter& SharedSplitter();

// Converts the input `name` that `read` gives from keymap-mixed (`detect` false) or from
// the form that Detect finds in its first kSampleSize bytes (`detect` true, with the
// finding reported on standard error; an input already in the form `to` is copied
// unchanged, one in another code-by-code form goes through a Pipeline of `block`-byte
// reads). Throws Failure, and what `read` and `write` throw.
inline constexpr std::size_t kSampleSize = 64 * 1024;
StreamResult ConvertMixedOrDetected(const std::string& name, bool detect, Form to, bool explain, std::size_t block,
                                    const Pipeline::Read& read, const Pipeline::Write& write);

}  // namespace tisconv
