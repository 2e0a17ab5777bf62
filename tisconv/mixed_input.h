// The two input forms that need more than a code-by-code map: keymap-mixed (keymapped
// Thai inside text that also holds real ASCII, told apart line by line by the mixed/
// splitter) and auto (the form found from the start of each input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/splitter.h"
#include "tisconv/byte_map.h"
#include "tisconv/converter.h"
#include "tisconv/output.h"

namespace tisconv {

// Converts keymap-mixed text to `to` (kTIS620 or kUtf8), line by line: the runs the
// splitter takes as Thai through the keymap table, every other code 0..126 as itself,
// 127..255 to a space, counted as having no counterpart (as the keymap form does).
// A line is decided when its line feed arrives; a line longer than kLongestLine is cut
// at its last space (or there, without one) so that memory stays bounded.
class MixedConverter {
 public:
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // `explain`: write each line's runs and their evidence to standard error, as
  // "NAME:LINE: ...".
  MixedConverter(mixed::Splitter& splitter, Form to, bool explain, std::string name);

  // Converts the next n bytes of the stream onto `output`. Throws Failure.
  void Convert(const std::uint8_t* in, std::size_t n, Output& output);
  // Converts the last line, which has no line feed. Throws Failure.
  void Finish(Output& output);

  const Replacements& replaced() const { return replaced_; }
  bool thai_seen() const { return thai_seen_; }

 private:
  void Flush(std::size_t length, Output& output);

  mixed::Splitter& splitter_;
  Form to_;
  bool explain_;
  std::string name_;
  std::string line_;                 // the line gathered so far
  std::vector<mixed::Run> runs_;
  static constexpr std::size_t kOutputBlock = 256 * 1024;
  std::vector<std::uint8_t> out_;    // converted lines not yet written: out_[0..used_)
  std::size_t used_ = 0;
  std::uint64_t offset_ = 0;         // stream offset of line_[0]
  std::uint64_t line_number_ = 1;
  Replacements replaced_;
  bool thai_seen_ = false;
};

// What -f auto found in the start of an input.
struct Detection {
  enum Kind { kUtf8, kTIS620, kKeymap, kMixed } kind = kUtf8;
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

// What a conversion of one input leaves for its caller to report.
struct InputReport {
  Replacements replaced;
  bool thai_seen = false;  // some code stood for a Thai character (or nothing was converted)
};

// Converts the input `path` ("-": standard input) from keymap-mixed (`detect` false) or
// from the form that Detect finds in its first kSampleSize bytes (`detect` true, with
// the finding reported on standard error; an input already in the form `to` is copied
// unchanged). Returns whether some code had no counterpart. Throws Failure.
inline constexpr std::size_t kSampleSize = 64 * 1024;
bool ConvertMixedOrDetected(const std::string& path, bool detect, Form to, bool explain, Output& output,
                            InputReport& report);

}  // namespace tisconv
