// SPDX-License-Identifier: MIT
// Line ends of the converted text, made all alike for one side or the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tisconv {

class Output;

enum class Newline { Keep, CrLf, Lf };

// "crlf" or "lf"; nothing for any other name.
std::optional<Newline> ParseNewline(std::string_view name);

// Rewrites the line ends of a text given in pieces: CR LF, a lone CR and a lone LF are
// each one line end, written as CR LF or as LF. A CR at the end of a piece waits for
// the next piece, or for Finish.
class NewlineRewriter {
 public:
  explicit NewlineRewriter(Newline to) : to_(to) {}
  // The rewritten bytes of the next piece, in `out` (replacing what it held).
  void Rewrite(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out);
  // What the end of the text still gives (a CR that ended it), in `out`.
  void Finish(std::vector<std::uint8_t>& out);

 private:
  void LineEnd(std::vector<std::uint8_t>& out) const;
  Newline to_;
  bool pendingCR_ = false;
};

// Where a converted input is written: `output`, with its line ends rewritten unless
// `to` is Keep. One for each input, so that a CR ending one input is a line end of its own.
class LineEndWriter {
 public:
  LineEndWriter(Output& output, Newline to) : output_(output), to_(to), lines_(to) {}
  // Writes all n bytes; throws Failure.
  void Write(const std::uint8_t* data, std::size_t n);
  // Writes what the end of the input still gives. Throws Failure.
  void Finish();

 private:
  Output& output_;
  Newline to_;
  NewlineRewriter lines_;
  std::vector<std::uint8_t> rewritten_;
};

}  // namespace tisconv
