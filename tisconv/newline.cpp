// SPDX-License-Identifier: MIT
#include "tisconv/newline.h"

namespace tisconv {

// Makes line ends uniform however the text is cut into pieces: a CR is held in pendingCR_ until
// the next byte, or Finish, settles whether an LF belongs to it.
std::optional<Newline> ParseNewline(std::string_view name) {
  if (name == "crlf") return Newline::CrLf;
  if (name == "lf") return Newline::Lf;
  return std::nullopt;
}

void NewlineRewriter::LineEnd(std::vector<std::uint8_t>& out) const {
  if (to_ == Newline::CrLf) out.push_back('\r');
  out.push_back('\n');
}

void NewlineRewriter::Rewrite(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(n + n / 8 + 2);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = in[i];
    // The held CR is settled before c is looked at: with to_ Lf, CR CR LF gives two LFs.
    if (pendingCR_) {
      pendingCR_ = false;
      LineEnd(out);
      if (c == '\n') continue;  // the LF of a CR LF
    }
    if (c == '\r')
      pendingCR_ = true;
    else if (c == '\n')
      LineEnd(out);
    else
      out.push_back(c);
  }
}

void NewlineRewriter::Finish(std::vector<std::uint8_t>& out) {
  out.clear();
  if (pendingCR_) LineEnd(out);
  pendingCR_ = false;
}

}  // namespace tisconv
