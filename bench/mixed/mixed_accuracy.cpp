// SPDX-License-Identifier: MIT
// Accuracy of the mixed-text splitter on a corpus made by make_corpus.py: each line of
// PREFIX.txt with its labels in PREFIX.truth (T keymapped Thai, A real ASCII, . alike
// either way). Prints per-run and per-code accuracy, English runs wrongly converted,
// Thai runs wrongly left, and the English words converted.
//   usage: mixed_accuracy PREFIX [--words PATH] [--errors N]
//   --words PATH: the word list ("" for none: the built-in letter-pair model alone)
//   --errors N:   also print the first N wrong runs with their lines and the evidence
//   --labels PATH: write the decided labels, one line per line of PREFIX.txt, as in PREFIX.truth
//   --weights PATH: weights as mixed_train prints them, in place of the built-in ones
//   --document W: the weight of the input's own evidence (0: not used)
//   --decided PATH: count the labels of PATH (as --labels writes them, or made from
//                   tisconv's output) instead of splitting
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/mixed/tally.h"
#include "mixed/splitter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mixed_accuracy PREFIX [--words PATH] [--errors N]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  mixed::Options options;
  long show_errors = 0;
  std::string labels_path, weights_path, decided_path;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--words")) options.word_list = argv[i + 1];
    else if (!std::strcmp(argv[i], "--document")) options.document_evidence = std::strtof(argv[i + 1], nullptr);
    else if (!std::strcmp(argv[i], "--errors")) show_errors = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--labels")) labels_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--weights")) weights_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--decided")) decided_path = argv[i + 1];
  }
  std::ifstream text(prefix + ".txt"), truth(prefix + ".truth");
  if (!text || !truth) {
    std::fprintf(stderr, "mixed_accuracy: cannot read %s.txt and %s.truth\n", prefix.c_str(), prefix.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  mixed::Splitter splitter(options);
  const auto loaded = std::chrono::steady_clock::now();
  if (!weights_path.empty()) {
    // One weight a line, "VALUE, // NAME", between the array's braces.
    std::ifstream in(weights_path);
    mixed::FeatureVector w{};
    std::size_t count = 0;
    for (std::string row; std::getline(in, row);) {
      const auto at = row.find_first_not_of(' ');
      if (at == std::string::npos || !(std::isdigit(static_cast<unsigned char>(row[at])) || row[at] == '-')) continue;
      if (count < w.size()) w[count] = std::stof(row.substr(at));
      ++count;
    }
    if (count != w.size()) {
      std::fprintf(stderr, "mixed_accuracy: %s holds %zu weights, not %zu\n", weights_path.c_str(), count, w.size());
      return 2;
    }
    splitter.SetWeights(w);
  }

  std::ofstream labels_out;
  if (!labels_path.empty()) labels_out.open(labels_path);
  mixed_bench::Tally t;
  std::string line, labels;
  std::vector<mixed::Run> runs;
  std::ifstream decided_in;
  if (!decided_path.empty()) decided_in.open(decided_path);
  std::string given;
  while (std::getline(text, line) && std::getline(truth, labels)) {
    std::string decided;
    if (!decided_path.empty()) {
      if (!std::getline(decided_in, given) || given.size() != line.size()) {
        std::fprintf(stderr, "mixed_accuracy: %s has no labels for line %ld\n", decided_path.c_str(), t.lines + 1);
        return 2;
      }
      decided = given;
    } else {
      splitter.Split(line, runs);
      decided = mixed_bench::Decided(line.size(), runs);
    }
    if (labels_out) labels_out << decided << '\n';
    mixed_bench::Count(line, labels, decided, t, [&](std::size_t b, std::size_t e, bool thai) {
      if (show_errors-- <= 0) return;
      std::printf("wrong %s run \"%s\" in line %ld:\n  %s\n  %s\n", thai ? "Thai" : "ASCII",
                  line.substr(b, e - b).c_str(), t.lines, line.c_str(), splitter.Explain(line).c_str());
    });
  }
  const auto end = std::chrono::steady_clock::now();
  const auto pct = mixed_bench::Percent;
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
              t.english_words, mixed_bench::PerThousand(t.english_converted, t.english_words));
  std::printf("  Thai runs left, per 1000   %7ld of %7ld  %7.2f\n", t.thai_left, t.thai_runs,
              mixed_bench::PerThousand(t.thai_left, t.thai_runs));
  std::printf("  lines right                %7ld of %7ld  %7.3f %%\n", t.lines_right, t.lines,
              pct(t.lines_right, t.lines));
  std::printf("  chunks %llu, of them from the cache %llu\n", static_cast<unsigned long long>(splitter.chunksSeen()), static_cast<unsigned long long>(splitter.cacheHits()));
  std::printf("  loading %.0f ms, splitting %.0f ms\n",
              std::chrono::duration<double, std::milli>(loaded - start).count(),
              std::chrono::duration<double, std::milli>(end - loaded).count());
  return 0;
}
