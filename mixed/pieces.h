// SPDX-License-Identifier: MIT
// The ways to cut a chunk into pieces read in turn as Thai and as ASCII (mixed/ only).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "mixed/format_codes.h"
#include "mixed/splitter_parts.h"

namespace mixed {

// Whether the full stop at text[k] may be ใ starting one of its words: as far as the
// next capital, which would start ASCII (ในBEGIN_LINK), and no further than its longest.
inline bool Splitter::MaiMuanMayStartAWord(std::string_view text, std::size_t k) const {
  std::size_t stop = k + 1;
  while (stop < text.size() && stop <= k + 4 && !(text[stop] >= 'A' && text[stop] <= 'Z')) ++stop;
  return thai_.MaiMuanStartsAWord(text.substr(0, stop), k);
}

// Calls on_option(choice) for each way to cut the current chunk into pieces read in
// turn one way and the other (a piece read like the one before would be one with it),
// its cost not set.
template <typename OnOption>
void Splitter::ForEachOption(OnOption on_option) const {
  const std::string_view text = chunk_text_;
  const auto n = static_cast<std::uint32_t>(text.size());
  std::uint32_t a = 0, z = n;
  while (a < n && !IsAlnum(text[a])) ++a;
  while (z > a && !IsAlnum(text[z - 1])) --z;
  if (a == n) a = z = 0;  // signs only: one run of trailing signs, cut once at most
  // Cuts inside the leading signs (x) and inside the trailing signs (y), the ends of
  // the chunk left out. ASCII before Thai in one chunk opens something: a bracket or a
  // quotation mark; after it, it closes or ends something.
  std::uint32_t xs[kMostLeadingCuts + 1], ys[kMostTrailingCuts + 1];
  int nx = 0, ny = 0;
  std::uint32_t x_end = 0, y_begin = n;
  while (x_end < a && kLeadingAscii.Has(text[x_end])) ++x_end;
  while (y_begin > z && (kTrailingAscii.Has(text[y_begin - 1]) || (text[y_begin - 1] == '*' && text[0] == '*')))
    --y_begin;
  for (std::uint32_t x = 1; x <= x_end && x <= kMostLeadingCuts; ++x) xs[nx++] = x;
  if (x_end > kMostLeadingCuts && x_end == a) xs[nx++] = a;
  for (std::uint32_t y = n - 1; y + 1 > y_begin && y > 0 && n - y <= kMostTrailingCuts; --y) ys[ny++] = y;
  if (n - y_begin > kMostTrailingCuts && y_begin == z && z > 0) ys[ny++] = z;

  Choice option;
  auto emit = [&](std::initializer_list<std::uint32_t> cuts, unsigned thai) {
    option.pieces = 0;
    option.cut[0] = 0;
    for (const auto cut : cuts) option.cut[++option.pieces] = cut;
    option.thai = static_cast<std::uint8_t>(thai);
    on_option(option);
  };
  for (unsigned thai = 0; thai < 2; ++thai) emit({n}, thai);
  // One cut: at each place inside the leading or the trailing signs.
  std::uint32_t bs[kMostLeadingCuts + kMostTrailingCuts + 2];
  int nb = 0;
  for (int i = 0; i < nx; ++i) bs[nb++] = xs[i];
  for (int j = 0; j < ny; ++j)
    if (std::find(bs, bs + nb, ys[j]) == bs + nb) bs[nb++] = ys[j];
  for (int i = 0; i < nb; ++i) {
    emit({bs[i], n}, 0b01);
    emit({bs[i], n}, 0b10);
  }
  // Two cuts, one in each.
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      if (xs[i] < ys[j]) {
        emit({xs[i], ys[j], n}, 0b101);
        emit({xs[i], ys[j], n}, 0b010);
      }
  // Pieces inside the chunk read as ASCII, the rest as Thai but the leading and
  // trailing signs, which may be ASCII from a cut on: signs that may stand between Thai
  // pieces (Thai numbers are all signs but Q), and capitalised words of the word list
  // glued to Thai (a name put into a Thai sentence without spaces).
  struct Inside {
    std::uint32_t begin, end;
  };
  Inside inside[kMostInside];
  int ni = 0;
  for (std::uint32_t k = 0; k < n && ni < kMostInside; ++k) {
    if (MayStartFormatCode(text[k]) || text[k] == '}' || k == 0) {
      if (const auto length = static_cast<std::uint32_t>(FormatCodeAt(text, k))) {
        // A colon glued before it may be a label's: ASCII with it, or ง of the word before.
        if (k > 1 && text[k - 1] == ':' && ni + 1 < kMostInside) inside[ni++] = {k - 1, k + length};
        inside[ni++] = {k, k + length};
        k += length - 1;
        continue;
      }
    }
    if (k > 0 && k + 1 < n && (MayStandInside(text, k) || (text[k] == '.' && !MaiMuanMayStartAWord(text, k)))) {
      // Signs side by side stand together (กว.-ชม.), and one after a word glued to Thai
      // goes with it (URL/ชื่อ).
      if (ni > 0 && inside[ni - 1].end == k && (IsAlnum(text[k - 1]) || k - inside[ni - 1].begin <= 2))
        inside[ni - 1].end = k + 1;
      else
        inside[ni++] = {k, k + 1};
      continue;
    }
    if (!(text[k] >= 'A' && text[k] <= 'Z')) continue;
    // The longest capitalised word of the word list of `least` letters or more at `at`
    // (keymapped Thai in small letters may follow it without a break), or a run of
    // capitals: an acronym or a code (USB, PDF, EEEE), with underscores between capitals
    // (BEGIN_LINK). Its end, or `at`.
    auto glued_word = [&](std::uint32_t at, std::uint32_t least) {
      std::uint32_t e = at + 1;
      while (e < n && e - at < kLongestGluedWord && text[e] >= 'a' && text[e] <= 'z') ++e;
      for (; e >= at + least; --e)
        if ((at > 0 || e < n) && latin_.Knows(text.substr(at, e - at))) return e;
      if (at > 0 && text[at - 1] >= 'A' && text[at - 1] <= 'Z') return at;
      e = at + 1;
      while (e < n && ((text[e] >= 'A' && text[e] <= 'Z') ||
                       (text[e] == '_' && e + 1 < n && text[e + 1] >= 'A' && text[e + 1] <= 'Z')))
        ++e;
      // Two capitals do before a solidus and Thai: a unit per another (MB/วินาที, not MB/s).
      const bool unit = e - at == 2 && e + 2 < n && text[e] == '/';
      return (e - at >= kShortestGluedCapitals || unit) && (at > 0 || e < n) ? e : at;
    };
    std::uint32_t e = glued_word(k, 4);
    if (e == k) continue;
    // Capitalised words glued after it make one identifier with it, with the digits and
    // capitals that end the chunk (CanvasRenderingContext2D).
    while (e < n && text[e] >= 'A' && text[e] <= 'Z') {
      const std::uint32_t next = glued_word(e, 3);
      if (next == e) break;
      e = next;
    }
    if (e > k + 4) {
      std::uint32_t t = e;
      while (t < n && ((text[t] >= 'A' && text[t] <= 'Z') || (text[t] >= '0' && text[t] <= '9'))) ++t;
      if (t == n) e = t;
    }
    // Words of a list glued to it by one sign go with it (เว็บ;Internet;WWW;Browser;Web;).
    while (e + 1 < n && !IsAlnum(text[e]) && text[e + 1] >= 'A' && text[e + 1] <= 'Z') {
      const std::uint32_t next = glued_word(e + 1, 3);
      if (next == e + 1) break;
      e = next;
    }
    // A hyphen or plus sign after a word goes with it: Ctrl-คลิก, Shift+คลิก.
    if (e + 1 < n && (text[e] == '-' || text[e] == '+') && text[e - 1] >= 'a' && text[e - 1] <= 'z') ++e;
    inside[ni++] = {k, e};
    k = e - 1;
  }
  for (unsigned subset = 1; subset < (1u << ni); ++subset)
    for (int i = -1; i < nx; ++i)
      for (int j = -1; j < ny; ++j) {
        const std::uint32_t x = i < 0 ? 0 : xs[i], y = j < 0 ? n : ys[j];
        unsigned thai = 0;
        option.pieces = 0;
        option.cut[0] = 0;
        auto piece = [&](std::uint32_t end, bool is_thai) {
          option.cut[++option.pieces] = end;
          if (is_thai) thai |= 1u << (option.pieces - 1);
        };
        bool ok = true, ascii_last = false;
        std::uint32_t at = 0;
        if (x > 0) piece(at = x, false), ascii_last = true;
        for (int k = 0; k < ni && ok; ++k) {
          if (!(subset >> k & 1)) continue;
          const Inside& p = inside[k];
          if (p.begin < at || (p.begin == at && ascii_last)) ok = false;  // overlapping, or ASCII next to ASCII
          if (!ok) break;
          if (p.begin > at) piece(p.begin, true);
          piece(at = p.end, false);
          ascii_last = true;
        }
        if (!ok || y < at) continue;
        if (y == at && ascii_last && y < n) {
          option.cut[option.pieces] = n;  // the trailing signs go on the ASCII piece before them (&gt;:)
        } else {
          if (y > at) piece(y, true);
          if (y < n) piece(n, false);
        }
        if (thai == 0) continue;
        option.thai = static_cast<std::uint16_t>(thai);
        on_option(option);
      }
}

}  // namespace mixed
