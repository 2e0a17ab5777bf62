// SPDX-License-Identifier: MIT
// Fits the weights of the mixed-text splitter (mixed/weights.h) on a tuning corpus made
// by make_corpus.py. The splitter's costs are read as a log-linear model of a line's
// readings, P(reading) proportional to exp(-cost), whose weights are fitted to make the
// readings that agree with the truth likely: the negative log-likelihood, with every
// reading that gets a chunk wrong made likelier by a margin (twice as much where it
// converts ASCII) and an L2 penalty, is minimised by L-BFGS. Every chunk's readings and
// their features are computed once; the fitting then only sums and compares.
//   usage: mixed_train PREFIX [--words PATH] [--l2 X] [--margin X] [--iterations N]
//                             [--dev PREFIX] [--name NAME] [--threads N] [--drop-words X]
//                             [--ascii-margin X] [--l2-words X]
//   --drop-words X: fit with a share X of the word list left out (by a hash of each word
//   in small letters), so that the fit sees English words the list lacks, as text to be
//   converted will hold (names, jargon, inflections); the figures are taken with the
//   whole list
//   prints the weights as a C++ array named NAME; to standard error, the progress and
//   the figures on the tuning corpus and on --dev (another tuning corpus: never the
//   evaluation one).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/mixed/tally.h"
#include "mixed/splitter.h"

namespace {

using mixed::FeatureVector;
using mixed::kFeatureCount;
constexpr double kInf = std::numeric_limits<double>::infinity();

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

// The margin against a reading that converts ASCII, as a multiple of the one against a
// reading that leaves Thai (--ascii-margin).
float ascii_margin = 2;

struct Option {
  FeatureVector features;
  bool first_thai, last_thai, aside;
  bool agrees;   // with the truth (or as close to it as any reading of the chunk comes)
  float wrong;   // the margin's weight: 0 right, 1 a Thai code left, 2 an ASCII code converted
};
struct Line {
  std::vector<std::vector<Option>> chunks;
};

// Every reading of every chunk of the corpus, with how it stands to the truth.
std::vector<Line> Lattices(mixed::Splitter& splitter, const Corpus& c) {
  std::vector<Line> lines(c.lines.size());
  std::vector<mixed::Splitter::ChunkReadings> chunks;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const std::string& text = c.lines[i];
    const std::string& labels = c.labels[i];
    splitter.Readings(text, chunks);
    for (const auto& chunk : chunks) {
      auto& options = lines[i].chunks.emplace_back();
      int fewest = std::numeric_limits<int>::max();
      std::vector<int> misses;
      for (const auto& r : chunk.readings) {
        int thai_left = 0, ascii_converted = 0;
        for (int p = 0; p < r.pieces; ++p) {
          const bool thai = r.thai >> p & 1;
          for (std::size_t k = chunk.begin + r.cut[p]; k < chunk.begin + r.cut[p + 1]; ++k) {
            if (text[k] == '!') continue;
            thai_left += !thai && labels[k] == 'T';
            ascii_converted += thai && labels[k] == 'A';
          }
        }
        misses.push_back(thai_left + ascii_converted);
        fewest = std::min(fewest, misses.back());
        options.push_back(Option{r.features, r.firstThai(), r.lastThai(), r.aside, false,
                                 ascii_converted ? ascii_margin : thai_left ? 1.0f : 0.0f});
      }
      for (std::size_t o = 0; o < options.size(); ++o) options[o].agrees = misses[o] == fewest;
    }
  }
  return lines;
}

double LogAdd(double a, double b) {
  if (a == -kInf) return b;
  if (b == -kInf) return a;
  return a > b ? a + std::log1p(std::exp(b - a)) : b + std::log1p(std::exp(a - b));
}

// log of the sum over the line's readings (those that agree with the truth, `clamped`)
// of exp(-cost + margin * wrong); adds the expected features, times `sign`, to `gradient`.
// States: 0 ASCII, 1 Thai, 2 no chunk yet that does not stand aside.
double LogSum(const Line& line, const FeatureVector& w, bool clamped, double margin, double sign,
              std::vector<double>& gradient) {
  const std::size_t n = line.chunks.size();
  if (n == 0) return 0;
  const double switch_cost = w[mixed::kJoinOffset + mixed::SwitchAtSpace];
  const double after_ascii = w[mixed::kJoinOffset + mixed::AsideAfterAscii];
  std::vector<std::vector<double>> score(n);
  for (std::size_t k = 0; k < n; ++k)
    for (const Option& o : line.chunks[k]) {
      double cost = 0;
      for (int f = 0; f < kFeatureCount; ++f) cost += w[f] * o.features[f];
      const bool allowed = !clamped || o.agrees;
      score[k].push_back(allowed ? -cost + (clamped ? 0 : margin * o.wrong) : -kInf);
    }
  auto next = [](const Option& o, int state) { return o.aside ? state : static_cast<int>(o.last_thai); };
  auto switched = [](const Option& o, int state) { return !o.aside && state != 2 && state != o.first_thai; };
  // The cost of the change of reading, or of standing aside after ASCII.
  auto join = [&](const Option& o, int state) {
    return switched(o, state) ? switch_cost : o.aside && state == 0 ? after_ascii : 0.0;
  };
  std::vector<std::array<double, 3>> alpha(n + 1), beta(n + 1);
  alpha[0] = {-kInf, -kInf, 0};
  for (std::size_t k = 0; k < n; ++k) {
    alpha[k + 1] = {-kInf, -kInf, -kInf};
    for (int s = 0; s < 3; ++s) {
      if (alpha[k][s] == -kInf) continue;
      for (std::size_t o = 0; o < line.chunks[k].size(); ++o) {
        const Option& opt = line.chunks[k][o];
        const double v = alpha[k][s] + score[k][o] - join(opt, s);
        alpha[k + 1][next(opt, s)] = LogAdd(alpha[k + 1][next(opt, s)], v);
      }
    }
  }
  beta[n] = {0, 0, 0};
  for (std::size_t k = n; k-- > 0;) {
    beta[k] = {-kInf, -kInf, -kInf};
    for (int s = 0; s < 3; ++s)
      for (std::size_t o = 0; o < line.chunks[k].size(); ++o) {
        const Option& opt = line.chunks[k][o];
        const double v = beta[k + 1][next(opt, s)] + score[k][o] - join(opt, s);
        beta[k][s] = LogAdd(beta[k][s], v);
      }
  }
  const double z = LogAdd(LogAdd(alpha[n][0], alpha[n][1]), alpha[n][2]);
  for (std::size_t k = 0; k < n; ++k)
    for (int s = 0; s < 3; ++s) {
      if (alpha[k][s] == -kInf) continue;
      for (std::size_t o = 0; o < line.chunks[k].size(); ++o) {
        if (score[k][o] == -kInf) continue;
        const Option& opt = line.chunks[k][o];
        const bool sw = switched(opt, s), after = opt.aside && s == 0;
        const double p = std::exp(alpha[k][s] + score[k][o] - join(opt, s) + beta[k + 1][next(opt, s)] - z);
        if (p < 1e-12) continue;
        for (int f = 0; f < kFeatureCount; ++f) gradient[f] += sign * p * opt.features[f];
        if (sw) gradient[mixed::kJoinOffset + mixed::SwitchAtSpace] += sign * p;
        if (after) gradient[mixed::kJoinOffset + mixed::AsideAfterAscii] += sign * p;
      }
    }
  return z;
}

// The L2 penalty of the weights of the English evidence of letter runs (--l2-words; < 0:
// the same as the others'): the tuning corpus's English is a few licences, whose words
// the list nearly always holds, and a weak penalty lets the fit lean on that.
double l2_words = -1;
bool IsWordEvidence(int f) {
  for (const int offset : {mixed::kAsciiOffset, mixed::kAsciiShortOffset}) {
    const int i = f - offset;
    if (i >= mixed::AsciiKnown && i <= mixed::AsciiKnownParts) return true;
  }
  return false;
}

// The L2 penalty of the weights of signs and of the joins (--l2-signs; < 0: the same as
// the others').
double l2_signs = -1;
bool IsSignEvidence(int f) {
  if (f >= mixed::kJoinOffset) return true;
  for (const int offset : {mixed::kAsciiOffset, mixed::kAsciiShortOffset}) {
    const int i = f - offset;
    if ((i >= mixed::AsciiPunctuation && i <= mixed::AsciiSignBeforeLetter) || i >= mixed::AsciiSignsOnly) return true;
  }
  for (const int offset : {mixed::kThaiOffset, mixed::kThaiShortOffset})
    if (f - offset == mixed::ThaiSigns) return true;
  return false;
}

// The objective and its gradient, the lines shared out among `threads` threads.
unsigned threads = 1;
double Objective(const std::vector<Line>& lines, const FeatureVector& w, double l2, double margin,
                 std::vector<double>& gradient) {
  std::vector<std::vector<double>> gradients(threads, std::vector<double>(kFeatureCount, 0));
  std::vector<double> losses(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < lines.size(); i += threads) {
        // -log P(truth) = log Z(all, with margins) - log Z(agreeing); d/dw of -log Z = E[features].
        losses[t] += LogSum(lines[i], w, false, margin, -1, gradients[t]) - LogSum(lines[i], w, true, 0, 1, gradients[t]);
      }
    });
  for (auto& worker : workers) worker.join();
  gradient.assign(kFeatureCount, 0);
  double loss = 0;
  for (unsigned t = 0; t < threads; ++t) {
    loss += losses[t];
    for (int f = 0; f < kFeatureCount; ++f) gradient[f] += gradients[t][f];
  }
  for (int f = 0; f < kFeatureCount; ++f) {
    const double penalty = IsWordEvidence(f) && l2_words >= 0 ? l2_words : IsSignEvidence(f) && l2_signs >= 0 ? l2_signs : l2;
    loss += 0.5 * penalty * w[f] * w[f];
    gradient[f] += penalty * w[f];
  }
  return loss;
}

// Minimises by L-BFGS with a backtracking line search.
FeatureVector Fit(const std::vector<Line>& lines, double l2, double margin, int iterations) {
  FeatureVector w{};
  // A start that reads every piece the same: changes of reading cost a little.
  w[mixed::kJoinOffset + mixed::SwitchAtSpace] = 1;
  w[mixed::kJoinOffset + mixed::SwitchInChunk] = 1;
  std::vector<double> g, g_new;
  double loss = Objective(lines, w, l2, margin, g);
  constexpr int kMemory = 10;
  std::vector<std::vector<double>> s_list, y_list;
  std::vector<double> rho;
  for (int it = 0; it < iterations; ++it) {
    // Two-loop recursion: the direction -H g.
    std::vector<double> q(g), a(s_list.size());
    for (std::size_t i = s_list.size(); i-- > 0;) {
      double dot = 0;
      for (int f = 0; f < kFeatureCount; ++f) dot += s_list[i][f] * q[f];
      a[i] = rho[i] * dot;
      for (int f = 0; f < kFeatureCount; ++f) q[f] -= a[i] * y_list[i][f];
    }
    double gamma = 1e-3;
    if (!s_list.empty()) {
      double sy = 0, yy = 0;
      for (int f = 0; f < kFeatureCount; ++f) sy += s_list.back()[f] * y_list.back()[f], yy += y_list.back()[f] * y_list.back()[f];
      gamma = sy / yy;
    }
    for (auto& v : q) v *= gamma;
    for (std::size_t i = 0; i < s_list.size(); ++i) {
      double dot = 0;
      for (int f = 0; f < kFeatureCount; ++f) dot += y_list[i][f] * q[f];
      const double b = rho[i] * dot;
      for (int f = 0; f < kFeatureCount; ++f) q[f] += s_list[i][f] * (a[i] - b);
    }
    double slope = 0;
    for (int f = 0; f < kFeatureCount; ++f) slope -= g[f] * q[f];
    if (slope >= 0) {  // not a descent direction: start over from the gradient
      s_list.clear(), y_list.clear(), rho.clear();
      for (int f = 0; f < kFeatureCount; ++f) q[f] = g[f] * 1e-3;
      slope = 0;
      for (int f = 0; f < kFeatureCount; ++f) slope -= g[f] * q[f];
    }
    double step = 1, new_loss = 0;
    FeatureVector trial;
    for (int tries = 0; tries < 30; ++tries, step /= 2) {
      for (int f = 0; f < kFeatureCount; ++f) trial[f] = static_cast<float>(w[f] - step * q[f]);
      new_loss = Objective(lines, trial, l2, margin, g_new);
      if (new_loss <= loss + 1e-4 * step * slope) break;
    }
    std::vector<double> s(kFeatureCount), y(kFeatureCount);
    double sy = 0;
    for (int f = 0; f < kFeatureCount; ++f) {
      s[f] = trial[f] - w[f];
      y[f] = g_new[f] - g[f];
      sy += s[f] * y[f];
    }
    const double improvement = loss - new_loss;
    w = trial;
    loss = new_loss;
    g = g_new;
    if (sy > 1e-10) {
      s_list.push_back(s), y_list.push_back(y), rho.push_back(1 / sy);
      if (s_list.size() > kMemory) s_list.erase(s_list.begin()), y_list.erase(y_list.begin()), rho.erase(rho.begin());
    }
    if (it % 10 == 0 || improvement < 1e-3) std::fprintf(stderr, "  iteration %3d: loss %.3f\n", it, loss);
    if (improvement < 1e-3 && improvement >= 0) break;
  }
  return w;
}

// A copy of the word list at `path` without a share `drop` of its words, in a file that
// is removed at exit; "" when the list cannot be read.
std::string ThinnedWordList(const std::string& path, double drop) {
  std::ifstream in(path);
  if (!in) return "";
  static char name[] = "/tmp/mixed-train-words-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "";
  close(fd);
  std::atexit([] { std::remove(name); });
  std::ofstream out(name);
  std::string word;
  std::size_t kept = 0, all = 0;
  while (std::getline(in, word)) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : word)
      h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 1099511628211ull;
    h ^= h >> 31;
    ++all;
    if (static_cast<double>(h % 1000000) < drop * 1e6) continue;
    out << word << '\n';
    ++kept;
  }
  std::fprintf(stderr, "  fitting with %zu of the %zu words of %s\n", kept, all, path.c_str());
  return name;
}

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

void Report(const char* what, const mixed_bench::Tally& t) {
  std::fprintf(stderr, "  %-5s runs right %7.3f %%, lines right %7.3f %%, English words converted %.2f per 1000\n",
               what, mixed_bench::Percent(t.runs_right, t.runs), mixed_bench::Percent(t.lines_right, t.lines),
               mixed_bench::PerThousand(t.english_converted, t.english_words));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: mixed_train PREFIX [--words PATH] [--l2 X] [--margin X] [--iterations N] [--dev PREFIX] "
                 "[--name NAME] [--threads N]\n");
    return 2;
  }
  mixed::Options options;
  double l2 = 0.1, margin = 1, drop = 0;
  int iterations = 300;
  std::string dev_prefix, name = "kWeights";
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--words")) options.word_list = argv[i + 1];
    else if (!std::strcmp(argv[i], "--l2")) l2 = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--l2-words")) l2_words = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--l2-signs")) l2_signs = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--margin")) margin = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--iterations")) iterations = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--dev")) dev_prefix = argv[i + 1];
    else if (!std::strcmp(argv[i], "--name")) name = argv[i + 1];
    else if (!std::strcmp(argv[i], "--ascii-margin")) ascii_margin = static_cast<float>(std::atof(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--drop-words")) drop = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--threads")) threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
  }
  Corpus train, dev;
  if (!Read(argv[1], train) || (!dev_prefix.empty() && !Read(dev_prefix, dev))) {
    std::fprintf(stderr, "mixed_train: cannot read the corpus\n");
    return 2;
  }
  mixed::Options fitting = options;
  if (drop > 0 && !options.word_list.empty()) fitting.word_list = ThinnedWordList(options.word_list, drop);
  FeatureVector w;
  {
    mixed::Splitter thinned(fitting);
    const std::vector<Line> lines = Lattices(thinned, train);
    w = Fit(lines, l2, margin, iterations);
  }
  mixed::Splitter splitter(options);
  splitter.SetWeights(w);
  Report("tune", Evaluate(splitter, train));
  if (!dev.lines.empty()) Report("dev", Evaluate(splitter, dev));

  std::printf("inline constexpr float %s[] = {\n", name.c_str());
  for (int f = 0; f < kFeatureCount; ++f) {
    char number[32];
    std::snprintf(number, sizeof number, "%.6g", static_cast<double>(w[f]));
    const bool point = std::strpbrk(number, ".e") != nullptr;
    std::printf("    %s%sf,  // %s\n", number, point ? "" : ".0", mixed::FeatureName(f).c_str());
  }
  std::printf("};\n");
  return 0;
}
