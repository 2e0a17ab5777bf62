// Fits the weights of the mixed-text splitter (mixed/weights.h) on a tuning corpus made
// by make_corpus.py, by the averaged structured perceptron: each line is read with the
// weights so far, the best reading that agrees with the truth is found too, and where
// they differ the weights move from the first towards the second. Training decodes
// against a margin: a reading that gets a code wrong is made cheaper by the cost of
// that mistake, so that the right one must win by at least that much.
//   usage: mixed_train PREFIX [--words PATH] [--epochs N] [--dev PREFIX] [--name NAME]
//   prints the weights as a C++ array named NAME, and per epoch the figures on the
//   tuning corpus and on --dev (another tuning corpus: never the evaluation one) to
//   standard error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/mixed/tally.h"
#include "mixed/splitter.h"

namespace {

struct Corpus {
  std::vector<std::string> lines, labels;
};

bool Read(const std::string& prefix, Corpus& c) {
  std::ifstream text(prefix + ".txt"), truth(prefix + ".truth");
  if (!text || !truth) return false;
  std::string line, labels;
  while (std::getline(text, line) && std::getline(truth, labels)) {
    c.lines.push_back(line);
    c.labels.push_back(labels);
  }
  return true;
}

// Costs of a mistake in training: converting English is the worse one.
constexpr float kThaiLeftMargin = 1.0f, kAsciiConvertedMargin = 2.0f;

mixed_bench::Tally Evaluate(mixed::Splitter& splitter, const Corpus& c) {
  mixed_bench::Tally t;
  std::vector<mixed::Run> runs;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    splitter.Split(c.lines[i], runs);
    mixed_bench::Count(c.lines[i], c.labels[i], mixed_bench::Decided(c.lines[i].size(), runs), t,
                       [](std::size_t, std::size_t, bool) {});
  }
  return t;
}

void Report(const char* what, int epoch, const mixed_bench::Tally& t) {
  std::fprintf(stderr, "epoch %2d %-5s runs right %7.3f %%, lines right %7.3f %%, English words converted %.2f per 1000\n",
               epoch, what, mixed_bench::Percent(t.runs_right, t.runs), mixed_bench::Percent(t.lines_right, t.lines),
               mixed_bench::PerThousand(t.english_converted, t.english_words));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mixed_train PREFIX [--words PATH] [--epochs N] [--dev PREFIX] [--name NAME]\n");
    return 2;
  }
  mixed::Options options;
  int epochs = 10;
  std::string dev_prefix, name = "kWeights";
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--words")) options.word_list = argv[i + 1];
    else if (!std::strcmp(argv[i], "--epochs")) epochs = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--dev")) dev_prefix = argv[i + 1];
    else if (!std::strcmp(argv[i], "--name")) name = argv[i + 1];
  }
  Corpus train, dev;
  if (!Read(argv[1], train) || (!dev_prefix.empty() && !Read(dev_prefix, dev))) {
    std::fprintf(stderr, "mixed_train: cannot read the corpus\n");
    return 2;
  }
  mixed::Splitter splitter(options);
  mixed::FeatureVector w{}, sum{}, best{};
  long steps = 0;
  double best_score = -1;
  std::vector<std::size_t> order(train.lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 random(1);
  std::vector<mixed::Run> runs;
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    std::shuffle(order.begin(), order.end(), random);
    splitter.SetWeights(w);
    for (const std::size_t i : order) {
      const std::string& line = train.lines[i];
      const std::string& labels = train.labels[i];
      mixed::FeatureVector guess{}, truth{};
      splitter.Choose(line, labels, -kThaiLeftMargin, -kAsciiConvertedMargin, runs, guess);
      const std::string decided = mixed_bench::Decided(line.size(), runs);
      bool wrong = false;
      for (std::size_t k = 0; k < line.size() && !wrong; ++k)
        wrong = labels[k] != '.' && line[k] != '!' && decided[k] != labels[k];
      if (wrong) {
        splitter.Choose(line, labels, 1e4f, 1e4f, runs, truth);
        for (int f = 0; f < mixed::kFeatureCount; ++f) w[f] += guess[f] - truth[f];
        splitter.SetWeights(w);
      }
      for (int f = 0; f < mixed::kFeatureCount; ++f) sum[f] += w[f];
      ++steps;
    }
    mixed::FeatureVector average;
    for (int f = 0; f < mixed::kFeatureCount; ++f) average[f] = sum[f] / static_cast<float>(steps);
    splitter.SetWeights(average);
    const mixed_bench::Tally on_train = Evaluate(splitter, train);
    Report("tune", epoch, on_train);
    mixed_bench::Tally on_dev = on_train;
    if (!dev.lines.empty()) {
      on_dev = Evaluate(splitter, dev);
      Report("dev", epoch, on_dev);
    }
    // The epoch chosen by the runs right on the development corpus, less the English
    // words converted (per 1,000) counted as much as a tenth of a per cent of runs.
    const double score = mixed_bench::Percent(on_dev.runs_right, on_dev.runs) -
                         0.1 * mixed_bench::PerThousand(on_dev.english_converted, on_dev.english_words);
    if (score > best_score) {
      best_score = score;
      best = average;
    }
  }
  // Scaled so that a change of reading at a space costs 1: only the ratios matter.
  const float scale = std::abs(best[mixed::kJoinOffset + mixed::kSwitchAtSpace]) > 1e-6f
                          ? std::abs(best[mixed::kJoinOffset + mixed::kSwitchAtSpace])
                          : 1.0f;
  std::printf("inline constexpr std::array<float, kFeatureCount> %s = {\n", name.c_str());
  for (int f = 0; f < mixed::kFeatureCount; ++f) {
    char number[32];
    std::snprintf(number, sizeof number, "%.6g", static_cast<double>(best[f] / scale));
    const bool point = std::strpbrk(number, ".e") != nullptr;
    std::printf("    %s%sf,  // %s\n", number, point ? "" : ".0", mixed::kFeatureNames[f]);
  }
  std::printf("};\n");
  return 0;
}
