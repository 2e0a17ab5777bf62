// SPDX-License-Identifier: MIT
// Line ends of the converted text, made all alike for one side or the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tisconv {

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

}  // namespace tisconv
