// Accuracy of the mixed-text splitter on a corpus made by make_corpus.py: each line of
// PREFIX.txt with its labels in PREFIX.truth (T keymapped Thai, A real ASCII, . alike
// either way). Prints per-run and per-code accuracy, English runs wrongly converted,
// Thai runs wrongly left, and the English words converted.
//   usage: mixed_accuracy PREFIX [--words PATH] [--errors N]
//   --words PATH: the word list ("" for none: the built-in letter-pair model alone)
//   --errors N:   also print the first N wrong runs with their lines and the evidence
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "mixed/splitter.h"

namespace {

struct Tally {
  long runs = 0, runs_right = 0;
  long codes = 0, codes_right = 0;
  long ascii_runs = 0, ascii_converted = 0;
  long thai_runs = 0, thai_left = 0;
  long english_words = 0, english_converted = 0;
  long lines = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mixed_accuracy PREFIX [--words PATH] [--errors N]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  mixed::Options options;
  long show_errors = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--words")) options.word_list = argv[i + 1];
    else if (!std::strcmp(argv[i], "--errors")) show_errors = std::atol(argv[i + 1]);
  }
  std::ifstream text(prefix + ".txt"), truth(prefix + ".truth");
  if (!text || !truth) {
    std::fprintf(stderr, "mixed_accuracy: cannot read %s.txt and %s.truth\n", prefix.c_str(), prefix.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  mixed::Splitter splitter(options);
  const auto loaded = std::chrono::steady_clock::now();

  Tally t;
  std::string line, labels;
  std::vector<mixed::Run> runs;
  std::vector<char> decided;
  while (std::getline(text, line) && std::getline(truth, labels)) {
    ++t.lines;
    splitter.Split(line, runs);
    decided.assign(line.size(), '.');
    for (const auto& r : runs)
      for (std::size_t i = r.begin; i < r.end; ++i) decided[i] = r.thai ? 'T' : 'A';
    // A code that both readings give alike ('.') is right either way; '!' in a run is one.
    auto right = [&](std::size_t i) { return labels[i] == '.' || line[i] == '!' || decided[i] == labels[i]; };
    for (std::size_t i = 0; i < line.size(); ++i)
      if (labels[i] != '.' && line[i] != '!') {
        ++t.codes;
        t.codes_right += right(i);
      }
    // Truth runs: maximal stretches of one label, spaces between them included.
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
      if (!ok && show_errors > 0) {
        --show_errors;
        std::printf("wrong %s run \"%s\" in line %ld:\n  %s\n  %s\n", kind == 'T' ? "Thai" : "ASCII",
                    line.substr(i, e - i).c_str(), t.lines, line.c_str(), splitter.Explain(line).c_str());
      }
      i = e;
    }
  }
  const auto end = std::chrono::steady_clock::now();
  auto pct = [](long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
  std::printf("mixed-text accuracy on %s (%ld lines), word list: %s (%zu words)\n", prefix.c_str(), t.lines,
              options.word_list.empty() ? "none" : options.word_list.c_str(), splitter.latin().words());
  std::printf("  runs right                 %7ld of %7ld  %7.3f %%   (goal >= 99.5 %%)\n", t.runs_right, t.runs,
              pct(t.runs_right, t.runs));
  std::printf("  codes right                %7ld of %7ld  %7.3f %%\n", t.codes_right, t.codes, pct(t.codes_right, t.codes));
  std::printf("  ASCII runs converted       %7ld of %7ld  %7.3f %%\n", t.ascii_converted, t.ascii_runs,
              pct(t.ascii_converted, t.ascii_runs));
  std::printf("  Thai runs left as ASCII    %7ld of %7ld  %7.3f %%\n", t.thai_left, t.thai_runs,
              pct(t.thai_left, t.thai_runs));
  std::printf("  English words converted    %7ld of %7ld  %7.2f per 1000 (goal < 1)\n", t.english_converted,
              t.english_words, t.english_words ? 1000.0 * static_cast<double>(t.english_converted) / static_cast<double>(t.english_words) : 0.0);
  std::printf("  chunks %llu, of them from the cache %llu\n", static_cast<unsigned long long>(splitter.chunks_seen()), static_cast<unsigned long long>(splitter.cache_hits()));
  std::printf("  loading %.0f ms, splitting %.0f ms\n",
              std::chrono::duration<double, std::milli>(loaded - start).count(),
              std::chrono::duration<double, std::milli>(end - loaded).count());
  return 0;
}
