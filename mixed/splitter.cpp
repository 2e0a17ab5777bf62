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
// Read through the dictionary, a run costs this much per word found, per letter in
// those words, and per letter outside them; signs and digits as the character model says.
constexpr double kThaiWord = 5.0;
constexpr double kThaiWordLetter = 0.6;
constexpr double kThaiOtherLetter = 6.0;
constexpr double kThaiSign = 3.0;
constexpr double kSwitchInChunk = 3.0;     // the reading changes inside a chunk
constexpr double kSwitchAtSpace = 1.5;     // the reading changes at a space
constexpr std::size_t kLongestCached = 48;
// Runs up to this long are read whole through the dictionary when the call is close;
// of longer ones only the letters at an edge next to signs.
constexpr std::size_t kEdge = 12;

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
  bool asked = false;           // whether the dictionary was asked
  ThaiEvidence::Words words;
};

// A chunk is read as up to three pieces [begin, x), [x, y), [y, end): x within the signs
// it starts with, y within the signs it ends with.
struct Splitter::Chunk {
  std::size_t begin = 0, end = 0;
  std::size_t core_begin = 0, core_end = 0;  // from the first to the last letter or digit
  std::string_view text;
  // The segments read so far, by their offsets in the chunk.
  std::vector<std::pair<std::uint32_t, Segment>> segments;
  struct Choice {
    double cost = 1e300;
    std::size_t cut[4] = {};   // the pieces [cut[i], cut[i+1]) for i < pieces
    int pieces = 0;
    unsigned thai = 0;         // bit i: piece i taken as Thai
  };
  Choice best[2][2];           // [first piece Thai][last piece Thai]
  // A number or URL read as ASCII stands in Thai text as in English: it takes no part in
  // the context of its neighbours. Its cost, when the chunk is one.
  double aside = 1e300;
};

// Direct-mapped: a chunk seen again costs one look-up; memory stays the same. A
// chunk's readings depend on its own text alone, so its choices are kept whole.
struct Splitter::ChunkCache {
  static constexpr std::size_t kSize = 1 << 14;
  struct Entry {
    std::string key;
    Chunk::Choice best[2][2];  // cuts counted from the chunk's start
    double aside = 1e300;
  };
  std::vector<Entry> entries = std::vector<Entry>(kSize);
};

struct Splitter::CoverageCache {
  static constexpr std::size_t kSize = 1 << 13;
  struct Entry {
    std::string key;
    ThaiEvidence::Words value;
  };
  std::vector<Entry> entries = std::vector<Entry>(kSize);
};

Splitter::Splitter(const Options& options)
    : latin_(options.word_list),
      coverage_cache_(std::make_unique<CoverageCache>()),
      chunk_cache_(std::make_unique<ChunkCache>()) {}

Splitter::~Splitter() = default;

ThaiEvidence::Words Splitter::Words(std::string_view keymapped) {
  if (keymapped.size() > kLongestCached) return thai_.DictionaryWords(keymapped);
  auto& entry = coverage_cache_->entries[Hash(keymapped) & (CoverageCache::kSize - 1)];
  if (entry.key != keymapped) {
    entry.key.assign(keymapped);
    entry.value = thai_.DictionaryWords(keymapped);
  }
  return entry.value;
}

const Splitter::Segment& Splitter::Evaluate(Chunk& c, std::size_t begin, std::size_t end) {
  const auto key = static_cast<std::uint32_t>((begin - c.begin) << 16 | (end - c.begin));
  for (auto& [k, segment] : c.segments)
    if (k == key) return segment;
  Segment& s = c.segments.emplace_back(key, Segment{}).second;
  const std::string_view text = c.text.substr(begin - c.begin, end - begin);
  s.as_thai = thai_.Read(text);
  s.as_ascii = latin_.Read(text);
  s.thai = s.as_thai.cost + kViolation * s.as_thai.violations;
  s.ascii = s.as_ascii.cost;
  if (s.as_thai.violations == 0 && std::abs(s.thai - s.ascii) < kAmbiguous && thai_.has_dictionary() &&
      text.size() <= kEdge) {
    s.asked = true;
    s.words = Words(text);
    s.thai = std::min(s.thai, ByWords(text, s.words));
  } else if (s.as_thai.violations == 0 && thai_.has_dictionary() && s.thai < s.ascii + kAmbiguous) {
    // A long run that ends (or starts) where signs begin: whether the dictionary reads
    // its last (first) letters better with the signs or without them tells a Thai
    // letter at a sign's code (ง at ':') from an ASCII sign after Thai.
    const bool at_trailing_signs = c.core_end < c.end && end >= c.core_end;
    const bool at_leading_signs = c.begin < c.core_begin && begin <= c.core_begin;
    if (at_trailing_signs) s.thai += DictionaryGain(text.substr(text.size() - std::min(text.size(), kEdge)));
    if (at_leading_signs) s.thai += DictionaryGain(text.substr(0, kEdge));
  }
  return s;
}

double Splitter::ByWords(std::string_view text, const ThaiEvidence::Words& words) const {
  const int signs = static_cast<int>(text.size()) - words.letters;
  return kThaiWord * words.words + kThaiWordLetter * words.covered + kThaiOtherLetter * (words.letters - words.covered) +
         kThaiSign * signs;
}

double Splitter::DictionaryGain(std::string_view part) {
  return std::min(0.0, ByWords(part, Words(part)) - thai_.Read(part).cost);
}

void Splitter::ChooseReadings(Chunk& c) {
  // Cuts inside the leading and the trailing signs; a chunk without letters or digits is
  // one run of signs, cut at most once.
  constexpr std::size_t kMostCuts = 2;
  std::size_t xs[kMostCuts + 1], ys[kMostCuts + 1];
  int nx = 0, ny = 0;
  for (std::size_t x = c.begin; x <= c.core_begin && nx < static_cast<int>(kMostCuts); ++x) xs[nx++] = x;
  if (xs[nx - 1] != c.core_begin) xs[nx++] = c.core_begin;
  for (std::size_t y = c.end; y >= c.core_end && ny < static_cast<int>(kMostCuts); --y) ys[ny++] = y;
  if (ys[ny - 1] != c.core_end) ys[ny++] = c.core_end;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const std::size_t x = xs[i], y = ys[j];
      if (y < x) continue;
      Chunk::Choice option;
      option.cut[0] = c.begin;
      for (const std::size_t cut : {x, y, c.end})
        if (cut > option.cut[option.pieces]) option.cut[++option.pieces] = cut;
      for (unsigned labels = 0; labels < (1u << option.pieces); ++labels) {
        double cost = 0;
        for (int p = 0; p < option.pieces;) {
          const bool thai = labels >> p & 1;
          int q = p;
          while (q + 1 < option.pieces && ((labels >> (q + 1) & 1) == thai)) ++q;
          const Segment& s = Evaluate(c, option.cut[p], option.cut[q + 1]);
          cost += thai ? s.thai : s.ascii;
          if (q + 1 < option.pieces) cost += kSwitchInChunk;
          p = q + 1;
        }
        const int f = labels & 1, l = labels >> (option.pieces - 1) & 1;
        if (cost < c.best[f][l].cost) {
          c.best[f][l] = option;
          c.best[f][l].cost = cost;
          c.best[f][l].thai = labels;
        }
      }
    }
}

void Splitter::Decide(std::string_view line, bool explain, std::string* why, std::vector<Run>& runs) {
  runs.clear();
  std::size_t used = 0;  // chunks_ keeps its elements, and their segment lists, from line to line
  for (std::size_t i = 0; i < line.size();) {
    if (!IsChunkCode(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < line.size() && IsChunkCode(static_cast<unsigned char>(line[e]))) ++e;
    if (used == chunks_.size()) chunks_.emplace_back();
    Chunk& c = chunks_[used++];
    ++chunks_seen_;
    c.begin = i;
    c.end = e;
    c.text = line.substr(i, e - i);
    c.segments.clear();
    std::size_t a = i, b = e;
    while (a < e && !IsAlnum(line[a])) ++a;
    while (b > a && !IsAlnum(line[b - 1])) --b;
    if (a == e) a = b = i;  // signs only: one run, to be cut once at most
    c.core_begin = a;
    c.core_end = b;
    ChunkCache::Entry* cached = nullptr;
    if (c.text.size() <= kLongestCached) {
      cached = &chunk_cache_->entries[Hash(c.text) & (ChunkCache::kSize - 1)];
      if (cached->key == c.text) {
        ++cache_hits_;
        for (int f = 0; f < 2; ++f)
          for (int l = 0; l < 2; ++l) {
            c.best[f][l] = cached->best[f][l];
            for (auto& cut : c.best[f][l].cut) cut += c.begin;
          }
        c.aside = cached->aside;
        i = e;
        continue;
      }
    }
    for (auto& row : c.best) row[0] = row[1] = Chunk::Choice{};
    c.aside = 1e300;
    ChooseReadings(c);
    const Segment& whole = Evaluate(c, c.begin, c.end);
    if (whole.as_ascii.by_shape) c.aside = whole.ascii;
    if (cached) {
      cached->key.assign(c.text);
      for (int f = 0; f < 2; ++f)
        for (int l = 0; l < 2; ++l) {
          cached->best[f][l] = c.best[f][l];
          for (auto& cut : cached->best[f][l].cut) cut -= c.begin;
        }
      cached->aside = c.aside;
    }
    i = e;
  }

  // Across the line: the cheapest sequence, with a cost at each change at a space.
  const std::size_t n = used;
  std::vector<std::array<double, 2>> total(n);
  // from[k][l]: bit 2 the chunk stands aside, bit 1 its first piece is Thai, bit 0 the
  // previous chunk's last piece is Thai.
  std::vector<std::array<std::uint8_t, 2>> from(n);
  for (std::size_t k = 0; k < n; ++k)
    for (int l = 0; l < 2; ++l) {
      total[k][l] = 1e300;
      for (int f = 0; f < 2; ++f)
        for (int pl = 0; pl < (k ? 2 : 1); ++pl) {
          const double cost = chunks_[k].best[f][l].cost + (k ? total[k - 1][pl] + (pl != f ? kSwitchAtSpace : 0) : 0);
          if (cost < total[k][l]) {
            total[k][l] = cost;
            from[k][l] = static_cast<std::uint8_t>(f << 1 | pl);
          }
        }
      const double aside = chunks_[k].aside + (k ? total[k - 1][l] : 0);
      if (aside < total[k][l]) {
        total[k][l] = aside;
        from[k][l] = static_cast<std::uint8_t>(4 | l);
      }
    }
  std::vector<Chunk::Choice> chosen(n);
  if (n) {
    int l = total[n - 1][1] < total[n - 1][0];
    for (std::size_t k = n; k-- > 0;) {
      if (from[k][l] & 4) {
        Chunk::Choice& aside = chosen[k];
        aside.cut[0] = chunks_[k].begin;
        aside.cut[1] = chunks_[k].end;
        aside.pieces = 1;
        aside.thai = 0;
      } else {
        chosen[k] = chunks_[k].best[from[k][l] >> 1 & 1][l];
      }
      l = from[k][l] & 1;
    }
  }

  for (std::size_t k = 0; k < n; ++k) {
    Chunk& c = chunks_[k];
    const Chunk::Choice& choice = chosen[k];
    for (int p = 0; p < choice.pieces;) {
      const bool thai = choice.thai >> p & 1;
      int q = p;
      while (q + 1 < choice.pieces && ((choice.thai >> (q + 1) & 1) == thai)) ++q;
      runs.push_back(Run{choice.cut[p], choice.cut[q + 1], thai});
      if (explain) {
        const Segment& s = Evaluate(c, choice.cut[p], choice.cut[q + 1]);
        char evidence[96];
        std::string text(line.substr(choice.cut[p], choice.cut[q + 1] - choice.cut[p]));
        if (!why->empty()) why->append(" | ");
        why->append(thai ? "Thai \"" : "ASCII \"").append(text).append("\" (");
        why->append(s.as_thai.violations == 0 ? "keeps the Thai rules"
                                              : std::to_string(s.as_thai.violations) + " breaks of the Thai rules");
        if (s.asked)
          why->append(", ").append(std::to_string(s.words.covered)).append(" of ").append(std::to_string(s.words.letters)).append(" letters in ").append(std::to_string(s.words.words)).append(" dictionary words");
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
