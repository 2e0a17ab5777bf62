#include "mixed/splitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace mixed {
namespace {

// Weights, in nats. Tuned on a corpus built with other seeds and other halves of its
// sources than the one the accuracy benchmark reports on.
constexpr double kViolation = 7.0;         // each place WTT 2.0 rejects, read as Thai
constexpr double kAmbiguous = 8.0;         // below this margin the dictionary is asked
constexpr double kDictionaryPerLetter = 1.6;
constexpr double kDictionaryNeutral = 0.5; // coverage that neither helps nor hurts
constexpr double kSwitchInChunk = 5.0;     // the reading changes inside a chunk
constexpr double kSwitchAtSpace = 1.5;     // the reading changes at a space
constexpr std::size_t kLongestCached = 48;

bool IsChunkCode(unsigned char c) { return c > 0x20 && c < 0x7F; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 31);
}

}  // namespace

struct Splitter::Segment {
  bool done = false;
  double thai = 0, ascii = 0;   // total costs of the two readings
  ThaiEvidence::Reading as_thai;
  LatinEvidence::Reading as_ascii;
  double coverage = -2;         // -2: not asked
};

struct Splitter::Chunk {
  std::size_t begin = 0, end = 0;
  std::array<std::size_t, 4> cut{};  // pieces [cut[i], cut[i+1]) that are not empty
  int pieces = 0;
  std::array<Segment, 6> segments;   // by (first, last) piece
  double best[2][2] = {};            // [first piece Thai][last piece Thai]
  std::uint8_t labels[2][2] = {};    // bit i: piece i Thai
  std::string_view text;
};

// Direct-mapped: a chunk seen again costs one look-up; memory stays the same.
struct Splitter::CoverageCache {
  static constexpr std::size_t kSize = 1 << 13;
  struct Entry {
    std::string key;
    double value = 0;
  };
  std::vector<Entry> entries = std::vector<Entry>(kSize);
};

Splitter::Splitter(const Options& options)
    : latin_(options.word_list), coverage_cache_(std::make_unique<CoverageCache>()) {}

Splitter::~Splitter() = default;

double Splitter::Coverage(std::string_view keymapped) {
  if (keymapped.size() > kLongestCached) return thai_.DictionaryCoverage(keymapped);
  auto& entry = coverage_cache_->entries[Hash(keymapped) & (CoverageCache::kSize - 1)];
  if (entry.key != keymapped) {
    entry.key.assign(keymapped);
    entry.value = thai_.DictionaryCoverage(keymapped);
  }
  return entry.value;
}

const Splitter::Segment& Splitter::Evaluate(Chunk& chunk, int first, int last) {
  static constexpr int kIndex[3][3] = {{0, 1, 2}, {-1, 3, 4}, {-1, -1, 5}};
  Segment& s = chunk.segments[kIndex[first][last]];
  if (s.done) return s;
  s.done = true;
  const std::string_view text = chunk.text.substr(chunk.cut[first] - chunk.begin,
                                                  chunk.cut[last + 1] - chunk.cut[first]);
  s.as_thai = thai_.Read(text);
  s.as_ascii = latin_.Read(text);
  s.thai = s.as_thai.cost + kViolation * s.as_thai.violations;
  s.ascii = s.as_ascii.cost;
  if (s.as_thai.violations == 0 && std::abs(s.thai - s.ascii) < kAmbiguous && thai_.has_dictionary()) {
    s.coverage = Coverage(text);
    std::size_t letters = 0;
    for (const char c : text) letters += IsAlnum(c) || static_cast<unsigned char>(c) > 0x20;
    s.thai += kDictionaryPerLetter * (kDictionaryNeutral - s.coverage) * static_cast<double>(letters);
  }
  return s;
}

void Splitter::Decide(std::string_view line, bool explain, std::string* why, std::vector<Run>& runs) {
  runs.clear();
  chunks_.clear();
  for (std::size_t i = 0; i < line.size();) {
    if (!IsChunkCode(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < line.size() && IsChunkCode(static_cast<unsigned char>(line[e]))) ++e;
    Chunk& c = chunks_.emplace_back();
    c.begin = i;
    c.end = e;
    c.text = line.substr(i, e - i);
    // Pieces: leading signs, the core from the first to the last letter or digit,
    // trailing signs.
    std::size_t a = i, b = e;
    while (a < e && !IsAlnum(line[a])) ++a;
    while (b > a && !IsAlnum(line[b - 1])) --b;
    c.cut[0] = i;
    int n = 0;
    for (const std::size_t cut : {a, b, e})
      if (cut > c.cut[n]) c.cut[++n] = cut;
    c.pieces = n;
    i = e;
  }

  // Each chunk: the cheapest reading of its pieces for each reading of its first and
  // last piece.
  for (Chunk& c : chunks_) {
    for (auto& row : c.best) row[0] = row[1] = 1e300;
    for (unsigned labels = 0; labels < (1u << c.pieces); ++labels) {
      double cost = 0;
      for (int p = 0; p < c.pieces;) {
        const bool thai = labels >> p & 1;
        int q = p;
        while (q + 1 < c.pieces && ((labels >> (q + 1) & 1) == thai)) ++q;
        const Segment& s = Evaluate(c, p, q);
        cost += thai ? s.thai : s.ascii;
        if (q + 1 < c.pieces) cost += kSwitchInChunk;
        p = q + 1;
      }
      const int f = labels & 1, l = labels >> (c.pieces - 1) & 1;
      if (cost < c.best[f][l]) {
        c.best[f][l] = cost;
        c.labels[f][l] = static_cast<std::uint8_t>(labels);
      }
    }
  }

  // Across the line: the cheapest sequence, with a cost at each change at a space.
  const std::size_t n = chunks_.size();
  std::vector<std::array<double, 2>> total(n);
  std::vector<std::array<std::uint8_t, 2>> from(n);  // [last] -> first<<1 | previous last
  for (std::size_t k = 0; k < n; ++k)
    for (int l = 0; l < 2; ++l) {
      total[k][l] = 1e300;
      for (int f = 0; f < 2; ++f)
        for (int pl = 0; pl < (k ? 2 : 1); ++pl) {
          const double cost = chunks_[k].best[f][l] + (k ? total[k - 1][pl] + (pl != f ? kSwitchAtSpace : 0) : 0);
          if (cost < total[k][l]) {
            total[k][l] = cost;
            from[k][l] = static_cast<std::uint8_t>(f << 1 | pl);
          }
        }
    }
  std::vector<std::uint8_t> chosen(n);
  if (n) {
    int l = total[n - 1][1] < total[n - 1][0];
    for (std::size_t k = n; k-- > 0;) {
      const int f = from[k][l] >> 1;
      chosen[k] = chunks_[k].labels[f][l];
      l = from[k][l] & 1;
    }
  }

  for (std::size_t k = 0; k < n; ++k) {
    Chunk& c = chunks_[k];
    for (int p = 0; p < c.pieces;) {
      const bool thai = chosen[k] >> p & 1;
      int q = p;
      while (q + 1 < c.pieces && ((chosen[k] >> (q + 1) & 1) == thai)) ++q;
      runs.push_back(Run{c.cut[p], c.cut[q + 1], thai});
      if (explain) {
        const Segment& s = Evaluate(c, p, q);
        const double codes = static_cast<double>(c.cut[q + 1] - c.cut[p]);
        char evidence[320];
        std::snprintf(evidence, sizeof evidence, "%s: Thai %.1f, ASCII %.1f nats a code; ",
                      thai ? "Thai" : "ASCII", s.thai / codes, s.ascii / codes);
        std::string text(line.substr(c.cut[p], c.cut[q + 1] - c.cut[p]));
        if (!why->empty()) why->append(" | ");
        why->append(thai ? "Thai \"" : "ASCII \"").append(text).append("\" (");
        why->append(s.as_thai.violations == 0 ? "keeps the Thai rules"
                                              : std::to_string(s.as_thai.violations) + " breaks of the Thai rules");
        if (s.coverage >= 0) why->append(", ").append(std::to_string(static_cast<int>(std::lround(s.coverage * 100)))).append("% in the dictionary");
        if (s.as_ascii.shape) why->append(", ").append(s.as_ascii.shape);
        else if (s.as_ascii.letter_runs)
          why->append(", ").append(std::to_string(s.as_ascii.known_words)).append(" of ").append(std::to_string(s.as_ascii.letter_runs)).append(" words in the word list");
        std::snprintf(evidence, sizeof evidence, "; Thai %.1f, ASCII %.1f nats", s.thai, s.ascii);
        why->append(evidence);
        const bool alone = thai ? s.thai < s.ascii : s.ascii < s.thai;
        if (!alone) why->append(", taken with its neighbours");
        why->append(")");
      }
      p = q + 1;
    }
  }
}

void Splitter::Split(std::string_view line, std::vector<Run>& runs) { Decide(line, false, nullptr, runs); }

std::string Splitter::Explain(std::string_view line) {
  std::string why;
  std::vector<Run> runs;
  Decide(line, true, &why, runs);
  return why;
}

}  // namespace mixed
