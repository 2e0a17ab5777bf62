#include "mixed/splitter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "mixed/weights.h"

namespace mixed {
namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();
// Cuts are tried at up to this many places inside the leading and the trailing signs.
constexpr std::size_t kMostCuts = 4;
// Signs inside a chunk's core read as ASCII between Thai pieces: at most this many.
constexpr int kMostInside = 2;
// Chunks up to this long are kept in the cache.
constexpr std::size_t kLongestCached = 56;

bool IsChunkCode(unsigned char c) { return c > 0x20 && c < 0x7F; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The keys of the Thai digits in the keymapped font.
bool IsThaiDigitKey(char c) { return std::string_view("Q\"#$%()~=|").find(c) != std::string_view::npos; }

// A solidus or a hyphen inside a chunk, or a colon between two Thai digits, may be an
// ASCII sign between two Thai pieces (เปิด/ปิด, ๒๕/๑๒/๒๕๖๗, ๑๐:๓๐): signs the keymapped
// font has no code for, or typed in a Latin font.
bool MayStandInside(std::string_view text, std::size_t k) {
  const char c = text[k];
  if (c == '/' || c == '-') return true;
  return (c == ':' || c == '.' || c == ',') && IsThaiDigitKey(text[k - 1]) && IsThaiDigitKey(text[k + 1]);
}

std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

float Dot(const float* w, const float* f, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += w[i] * f[i];
  return sum;
}

}  // namespace

// One way to read a chunk: its pieces [cut[i], cut[i + 1]) for i < pieces, offsets in
// the chunk, piece i Thai where bit i of `thai` is set.
struct Splitter::Choice {
  static constexpr int kMostPieces = 3 + 2 * kMostInside;
  float cost = kNever;
  std::uint32_t cut[kMostPieces + 1] = {};
  std::uint8_t pieces = 0;
  std::uint8_t thai = 0;
};

template <typename OnSegment>
void ForEachSegment(const Splitter::Choice& choice, OnSegment on_segment) {
  for (int p = 0; p < choice.pieces;) {
    const bool thai = choice.thai >> p & 1;
    int q = p;
    while (q + 1 < choice.pieces && ((choice.thai >> (q + 1) & 1) == thai)) ++q;
    on_segment(choice.cut[p], choice.cut[q + 1], thai);
    p = q + 1;
  }
}

// The features of the changes of reading inside a chunk `text` read as `choice`, into
// out[kSwitchInChunk..kSwitchAtAlnum], which are zero.
void SwitchFeatures(const Splitter::Choice& choice, std::string_view text, float* out) {
  auto opening = [](char c) { return std::string_view("([{<\"'`").find(c) != std::string_view::npos; };
  auto closing = [](char c) { return std::string_view(".,:;!?)]}>%").find(c) != std::string_view::npos; };
  for (int p = 1; p < choice.pieces; ++p) {
    const bool before = choice.thai >> (p - 1) & 1, after = choice.thai >> p & 1;
    if (before == after) continue;
    out[kSwitchInChunk] += 1;
    const std::size_t at = choice.cut[p];
    const std::size_t sign = before ? at : at - 1;  // the ASCII code at the change
    const char ascii = text[sign];
    const int ascii_piece = before ? p : p - 1;
    if (choice.cut[ascii_piece + 1] - choice.cut[ascii_piece] == 1 && sign > 0 && sign + 1 < text.size() &&
        IsThaiDigitKey(text[sign - 1]) && IsThaiDigitKey(text[sign + 1])) {
      out[kSwitchInNumber] += 1;
      continue;
    }
    if (before && opening(ascii)) out[kSwitchToOpening] += 1;
    if (after && closing(ascii)) out[kSwitchFromClosing] += 1;
    if (IsAlnum(ascii)) out[kSwitchAtAlnum] += 1;
    else if (std::string_view("()[]\"'.,:;!?%-/").find(ascii) == std::string_view::npos) out[kSwitchAtRareSign] += 1;
  }
}

struct Splitter::Chunk {
  std::size_t begin = 0, end = 0;  // in the line
  Choice best[2][2];               // the cheapest with its [first piece Thai][last piece Thai]
  float aside = kNever;            // the cost of standing aside, where it may
};

// Direct-mapped: a chunk seen again costs one look-up, and memory stays the same. A
// chunk's readings depend on its own text alone, so its choices are kept whole.
struct Splitter::ChunkCache {
  static constexpr std::size_t kSize = 1 << 15;
  struct Entry {
    std::uint8_t size = 0xFF;  // no chunk
    char key[kLongestCached];
    Choice best[2][2];
    float aside;
  };
  std::vector<Entry> entries = std::vector<Entry>(kSize);
};

Splitter::Splitter(const Options& options)
    : thai_(options.dictionary), latin_(options.word_list), cache_(std::make_unique<ChunkCache>()) {
  const float* built_in = latin_.words() > 0 ? kWeightsWithWordList : kWeightsLetterPairsOnly;
  std::copy(built_in, built_in + kFeatureCount, weights_.begin());
}

Splitter::~Splitter() = default;

void Splitter::SetWeights(const FeatureVector& weights) {
  weights_ = weights;
  cache_stale_ = true;
}

float Splitter::SegmentCost(std::size_t begin, std::size_t end, bool thai) {
  for (const Segment& s : segments_)
    if (s.begin == begin && s.end == end && s.thai == thai) return s.cost;
  float f[std::max<int>(kThaiFeatureCount, kAsciiFeatureCount)];
  float cost;
  if (thai) {
    thai_.Features(begin, end, f);
    cost = Dot(weights_.data() + ThaiOffset(end - begin), f, kThaiFeatureCount);
  } else {
    latin_.Features(chunk_text_.substr(begin, end - begin), f);
    cost = Dot(weights_.data() + AsciiOffset(end - begin), f, kAsciiFeatureCount);
    if (begin == 0 && end == chunk_text_.size())
      chunk_stands_aside_ = f[kAsciiUrl] + f[kAsciiHostPath] + f[kAsciiEmail] + f[kAsciiNumber] > 0;
  }
  segments_.push_back(Segment{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), thai, cost});
  return cost;
}

// Calls on_option(choice) for each way to cut the current chunk into pieces and read
// each piece, its cost not set.
template <typename OnOption>
void Splitter::ForEachOption(OnOption on_option) const {
  const std::string_view text = chunk_text_;
  const std::size_t n = text.size();
  std::size_t a = 0, z = n;
  while (a < n && !IsAlnum(text[a])) ++a;
  while (z > a && !IsAlnum(text[z - 1])) --z;
  if (a == n) a = z = 0;  // signs only: one run of trailing signs, cut once at most
  std::size_t xs[kMostCuts + 2], ys[kMostCuts + 2];
  int nx = 0, ny = 0;
  for (std::size_t x = 0; x <= a && x <= kMostCuts; ++x) xs[nx++] = x;
  if (xs[nx - 1] != a) xs[nx++] = a;
  for (std::size_t y = n; y >= z && n - y <= kMostCuts; --y) {
    ys[ny++] = y;
    if (y == 0) break;
  }
  if (ys[ny - 1] != z) ys[ny++] = z;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const std::size_t x = xs[i], y = ys[j];
      if (y < x) continue;
      Choice option;
      option.cut[0] = 0;
      for (const std::size_t cut : {x, y, n})
        if (cut > option.cut[option.pieces]) option.cut[++option.pieces] = static_cast<std::uint32_t>(cut);
      for (unsigned thai = 0; thai < (1u << option.pieces); ++thai) {
        option.thai = static_cast<std::uint8_t>(thai);
        on_option(option);
      }
    }
  // Signs inside the core read as ASCII, the rest of the core as Thai, the leading and
  // trailing signs either way.
  std::size_t ks[kMostInside];
  int nk = 0;
  for (std::size_t k = a + 1; k + 1 < z && nk < kMostInside; ++k)
    if (MayStandInside(text, k)) ks[nk++] = k;
  for (unsigned subset = 1; subset < (1u << nk); ++subset) {
    std::size_t inside[kMostInside];
    int ni = 0;
    bool apart = true;
    for (int k = 0; k < nk; ++k)
      if (subset >> k & 1) {
        if (ni > 0 && ks[k] == inside[ni - 1] + 1) apart = false;
        inside[ni++] = ks[k];
      }
    if (!apart) continue;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) {
        const std::size_t x = xs[i], y = ys[j];
        Choice option;
        unsigned thai = 0;
        int pieces = 0;
        auto piece = [&](std::size_t end, bool is_thai) {
          option.cut[++pieces] = static_cast<std::uint32_t>(end);
          if (is_thai) thai |= 1u << (pieces - 1);
        };
        const bool lead = x > 0, trail = y < n;
        for (unsigned edges = 0; edges < 4; ++edges) {
          if ((!lead && (edges & 1)) || (!trail && (edges & 2))) continue;
          thai = 0;
          pieces = 0;
          if (lead) piece(x, edges & 1);
          for (int k = 0; k < ni; ++k) {
            piece(inside[k], true);
            piece(inside[k] + 1, false);
          }
          piece(y, true);
          if (trail) piece(n, edges & 2);
          option.pieces = static_cast<std::uint8_t>(pieces);
          option.thai = static_cast<std::uint8_t>(thai);
          on_option(option);
        }
      }
  }
}

void Splitter::StartChunk(std::string_view line, std::size_t begin, std::size_t end) {
  chunk_text_ = line.substr(begin, end - begin);
  thai_.Scan(chunk_text_);
  latin_.NewChunk();
  segments_.clear();
  chunk_stands_aside_ = false;
}

void Splitter::Evaluate(Chunk& c) {
  for (auto& row : c.best) row[0] = row[1] = Choice{};
  ForEachOption([&](const Choice& option) {
    float cost = 0;
    ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { cost += SegmentCost(b, e, thai); });
    if (option.pieces > 1) {
      float joins[kJoinFeatureCount] = {};
      SwitchFeatures(option, chunk_text_, joins);
      cost += Dot(weights_.data() + kJoinOffset, joins, kJoinFeatureCount);
    }
    Choice& best = c.best[option.thai & 1][option.thai >> (option.pieces - 1) & 1];
    if (cost < best.cost) {
      best = option;
      best.cost = cost;
    }
  });
  const float whole = SegmentCost(0, chunk_text_.size(), false);
  c.aside = chunk_stands_aside_ ? whole + weights_[kJoinOffset + kAside] : kNever;
}

void Splitter::Decide(std::string_view line, std::vector<Run>& runs) {
  runs.clear();
  used_ = 0;  // chunks_ keeps its elements from line to line
  if (cache_stale_) {
    for (auto& entry : cache_->entries) entry.size = 0xFF;
    cache_stale_ = false;
  }
  for (std::size_t i = 0; i < line.size();) {
    if (!IsChunkCode(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < line.size() && IsChunkCode(static_cast<unsigned char>(line[e]))) ++e;
    if (used_ == chunks_.size()) chunks_.emplace_back();
    Chunk& c = chunks_[used_++];
    ++chunks_seen_;
    c.begin = i;
    c.end = e;
    chunk_text_ = line.substr(i, e - i);
    i = e;
    ChunkCache::Entry* cached = nullptr;
    if (chunk_text_.size() <= kLongestCached) {
      cached = &cache_->entries[Hash(chunk_text_) & (ChunkCache::kSize - 1)];
      if (cached->size == chunk_text_.size() && std::memcmp(cached->key, chunk_text_.data(), chunk_text_.size()) == 0) {
        ++cache_hits_;
        std::memcpy(c.best, cached->best, sizeof c.best);
        c.aside = cached->aside;
        continue;
      }
    }
    StartChunk(line, c.begin, c.end);
    Evaluate(c);
    if (cached) {
      cached->size = static_cast<std::uint8_t>(chunk_text_.size());
      std::memcpy(cached->key, chunk_text_.data(), chunk_text_.size());
      std::memcpy(cached->best, c.best, sizeof c.best);
      cached->aside = c.aside;
    }
  }

  // Across the line: the cheapest sequence, with a cost at each change at a space. The
  // state is the reading of the last piece of the last chunk that did not stand aside.
  const std::size_t n = used_;
  const float switch_at_space = weights_[kJoinOffset + kSwitchAtSpace];
  struct Step {
    float total[2];
    std::int8_t cell[2];  // the cell taken (first * 2 + last), or -1 aside
    std::int8_t from[2];  // the state before
  };
  static thread_local std::vector<Step> steps;
  steps.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Chunk& c = chunks_[k];
    for (int l = 0; l < 2; ++l) {
      Step& s = steps[k];
      s.total[l] = kNever;
      s.cell[l] = 0;
      s.from[l] = 0;
      for (int f = 0; f < 2; ++f)
        for (int pl = 0; pl < (k ? 2 : 1); ++pl) {
          const float before = k ? steps[k - 1].total[pl] + (pl != f ? switch_at_space : 0) : 0;
          const float cost = c.best[f][l].cost + before;
          if (cost < s.total[l]) {
            s.total[l] = cost;
            s.cell[l] = static_cast<std::int8_t>(f * 2 + l);
            s.from[l] = static_cast<std::int8_t>(k ? pl : 0);
          }
        }
      const float aside = c.aside + (k ? steps[k - 1].total[l] : 0);
      if (aside < s.total[l]) {
        s.total[l] = aside;
        s.cell[l] = -1;
        s.from[l] = static_cast<std::int8_t>(l);
      }
    }
  }
  chosen_.assign(n, 0);
  if (n) {
    int l = steps[n - 1].total[1] < steps[n - 1].total[0];
    for (std::size_t k = n; k-- > 0;) {
      chosen_[k] = steps[k].cell[l];
      l = steps[k].from[l];
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Chunk& c = chunks_[k];
    if (chosen_[k] < 0) {
      runs.push_back(Run{c.begin, c.end, false});
      continue;
    }
    ForEachSegment(c.best[chosen_[k] >> 1][chosen_[k] & 1], [&](std::size_t b, std::size_t e, bool thai) {
      runs.push_back(Run{c.begin + b, c.begin + e, thai});
    });
  }
}

void Splitter::Split(std::string_view line, std::vector<Run>& runs) { Decide(line, runs); }

void Splitter::Readings(std::string_view line, std::vector<ChunkReadings>& chunks) {
  chunks.clear();
  struct Piece {
    std::size_t begin, end;
    bool thai;
    std::array<float, std::max<int>(kThaiFeatureCount, kAsciiFeatureCount)> features;
  };
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < line.size();) {
    if (!IsChunkCode(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < line.size() && IsChunkCode(static_cast<unsigned char>(line[e]))) ++e;
    ChunkReadings& chunk = chunks.emplace_back();
    chunk.begin = i;
    chunk.end = e;
    StartChunk(line, i, e);
    i = e;
    pieces.clear();
    auto add = [&](FeatureVector& totals, std::size_t b, std::size_t e, bool thai) {
      auto it = std::find_if(pieces.begin(), pieces.end(),
                             [&](const Piece& p) { return p.begin == b && p.end == e && p.thai == thai; });
      if (it == pieces.end()) {
        Piece& p = pieces.emplace_back(Piece{b, e, thai, {}});
        if (thai) thai_.Features(b, e, p.features.data());
        else latin_.Features(chunk_text_.substr(b, e - b), p.features.data());
        it = pieces.end() - 1;
      }
      const int offset = thai ? ThaiOffset(e - b) : AsciiOffset(e - b);
      const int count = thai ? static_cast<int>(kThaiFeatureCount) : static_cast<int>(kAsciiFeatureCount);
      for (int f = 0; f < count; ++f) totals[offset + f] += it->features[f];
    };
    ForEachOption([&](const Choice& option) {
      Reading& r = chunk.readings.emplace_back();
      std::copy(std::begin(option.cut), std::end(option.cut), std::begin(r.cut));
      r.pieces = option.pieces;
      r.thai = option.thai;
      ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { add(r.features, b, e, thai); });
      SwitchFeatures(option, chunk_text_, r.features.data() + kJoinOffset);
    });
    SegmentCost(0, chunk_text_.size(), false);  // tells whether the chunk may stand aside
    if (chunk_stands_aside_) {
      Reading& r = chunk.readings.emplace_back();
      r.cut[1] = static_cast<std::uint32_t>(chunk_text_.size());
      r.pieces = 1;
      r.aside = true;
      add(r.features, 0, chunk_text_.size(), false);
      r.features[kJoinOffset + kAside] = 1;
    }
  }
}

std::string Splitter::Describe(std::string_view line, const Run& run) {
  // Both readings of the run, as a piece of its chunk.
  const bool thai = run.thai;
  std::size_t k = 0;
  while (k + 1 < used_ && chunks_[k].end <= run.begin) ++k;
  StartChunk(line, chunks_[k].begin, chunks_[k].end);
  const std::size_t b = run.begin - chunks_[k].begin, e = run.end - chunks_[k].begin;
  float t[kThaiFeatureCount], a[kAsciiFeatureCount];
  thai_.Features(b, e, t);
  latin_.Features(chunk_text_.substr(b, e - b), a);
  const float thai_cost = Dot(weights_.data() + ThaiOffset(e - b), t, kThaiFeatureCount);
  const float ascii_cost = Dot(weights_.data() + AsciiOffset(e - b), a, kAsciiFeatureCount);
  std::string why(thai ? "Thai \"" : "ASCII \"");
  why.append(line.substr(run.begin, run.end - run.begin)).append("\" (");
  const int breaks = static_cast<int>(t[kThaiBreaks]);
  why.append(breaks == 0 ? "keeps the Thai rules"
                         : std::to_string(breaks) + (breaks == 1 ? " break" : " breaks") + " of the Thai rules");
  if (t[kThaiLetters] > 0 && thai_.has_dictionary())
    why.append(", ")
        .append(std::to_string(static_cast<int>(t[kThaiInWords])))
        .append(" of ")
        .append(std::to_string(static_cast<int>(t[kThaiLetters])))
        .append(" letters in ")
        .append(std::to_string(static_cast<int>(t[kThaiWords])))
        .append(" dictionary words");
  if (const char* shape = LatinEvidence::Shape(chunk_text_.substr(b, e - b))) {
    why.append(", ").append(shape);
  } else {
    const int runs = static_cast<int>(a[kAsciiKnown] + a[kAsciiUnknown]);
    if (runs > 0)
      why.append(", ")
          .append(std::to_string(static_cast<int>(a[kAsciiKnown])))
          .append(" of ")
          .append(std::to_string(runs))
          .append(" words in the word list");
  }
  char costs[96];
  std::snprintf(costs, sizeof costs, "; Thai %.1f, ASCII %.1f", static_cast<double>(thai_cost),
                static_cast<double>(ascii_cost));
  why.append(costs);
  if (thai ? thai_cost > ascii_cost : ascii_cost > thai_cost) why.append(", taken with its neighbours");
  return why.append(")");
}

std::string Splitter::Explain(std::string_view line) {
  std::vector<Run> runs;
  Decide(line, runs);
  std::string why;
  for (const Run& r : runs) {
    if (!why.empty()) why.append(" | ");
    why.append(Describe(line, r));
  }
  return why;
}

}  // namespace mixed
