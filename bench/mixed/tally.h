// SPDX-License-Identifier: MIT
// The accuracy figures of the mixed-text splitter, counted line by line against the
// corpus's truth (one label a code: T keymapped Thai, A real ASCII, . alike either way).
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/splitter.h"

namespace mixed_bench {

struct Tally {
  long runs = 0, runs_right = 0;
  long codes = 0, codes_right = 0;
  long ascii_runs = 0, ascii_converted = 0;
  long thai_runs = 0, thai_left = 0;
  long english_words = 0, english_converted = 0;
  long lines = 0, lines_right = 0;
};

// One label a code for `runs` of a line of `size` codes: T, A, or . between runs.
inline std::string Decided(std::size_t size, const std::vector<mixed::Run>& runs) {
  std::string decided(size, '.');
  for (const auto& r : runs)
    for (std::size_t i = r.begin; i < r.end; ++i) decided[i] = r.thai ? 'T' : 'A';
  return decided;
}

// Counts a line. Truth runs are maximal stretches of one label, the spaces between
// them included; a run is right when every code of it is. on_wrong(begin, end, thai)
// is called for each wrong run.
template <typename OnWrong>
void Count(std::string_view line, std::string_view labels, std::string_view decided, Tally& t, OnWrong on_wrong) {
  ++t.lines;
  // A code that both readings give alike ('.') is right either way; '!' in a run is one.
  auto right = [&](std::size_t i) { return labels[i] == '.' || line[i] == '!' || decided[i] == labels[i]; };
  bool line_right = true;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (labels[i] != '.' && line[i] != '!') {
      ++t.codes;
      t.codes_right += right(i);
      line_right &= right(i);
    }
  t.lines_right += line_right;
  for (std::size_t i = 0; i < line.size();) {
    if (labels[i] == '.') {
      ++i;
      continue;
    }
    const char kind = labels[i];
    std::size_t e = i, last = i;
    bool ok = true;
    while (e < line.size() && (labels[e] == kind || labels[e] == '.')) {
      if (labels[e] == kind) last = e;
      ok &= right(e);
      ++e;
    }
    e = last + 1;
    ++t.runs;
    t.runs_right += ok;
    if (kind == 'A') {
      ++t.ascii_runs;
      t.ascii_converted += !ok;
      // English words: letter stretches of the ASCII run.
      for (std::size_t w = i; w < e;) {
        if (!std::isalpha(static_cast<unsigned char>(line[w]))) {
          ++w;
          continue;
        }
        std::size_t we = w;
        bool converted = false;
        while (we < e && std::isalpha(static_cast<unsigned char>(line[we]))) converted |= decided[we++] == 'T';
        ++t.english_words;
        t.english_converted += converted;
        w = we;
      }
    } else {
      ++t.thai_runs;
      t.thai_left += !ok;
    }
    if (!ok) on_wrong(i, e, kind == 'T');
    i = e;
  }
}

inline double Percent(long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; }
inline double PerThousand(long a, long b) {
  return b ? 1000.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0;
}

}  // namespace mixed_bench
