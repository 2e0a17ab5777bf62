// SPDX-License-Identifier: MIT
#include "mixed/splitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

#include "mixed/abbreviations.h"
#include "mixed/char_set.h"
#include "mixed/format_codes.h"
#include "mixed/weights.h"

namespace mixed {
namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();
// Cuts are tried at up to this many places inside the leading and the trailing signs
// (and where the signs end): ASCII before Thai in one chunk is an opening bracket or
// quotation mark, after it a sign or two, or an ellipsis.
constexpr std::uint32_t kMostLeadingCuts = 2, kMostTrailingCuts = 3;
// Pieces inside a chunk read as ASCII between Thai pieces: at most this many.
constexpr int kMostInside = 3;
constexpr std::uint32_t kLongestGluedWord = 20;

constexpr CharSet kLeadingAscii("([{<\"'`"), kTrailingAscii(".,:;!?)]}>%\"'`");
constexpr CharSet kThaiDigitKeys("Q\"#$%()~=|"), kOpening("([{<\"'`"), kClosing(".,:;!?)]}>%"),
    kCommonSigns("()[]\"'.,:;!?%-/");

bool IsChunkCode(unsigned char c) { return c > 0x20 && c < 0x7F; }

// What the chunks' scan needs to know of each code.
// A number starts with a digit or a sign before one; a URL with a scheme or www. starts
// with h, f or w and holds a solidus or a full stop.
// A format code starts with one of % $ < & {, or after an opening bracket or quotation mark.
enum : std::uint8_t {
  kInChunk = 1,
  kStartsNumber = 2,
  kFullStop = 4,
  kAtOrSolidus = 8,
  kStartsUrl = 16,
  kStartsCode = 32
};
constexpr std::array<std::uint8_t, 256> CodeKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0x21; c < 0x7F; ++c) {
    std::uint8_t k = kInChunk;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '$' || c == '#') k |= kStartsNumber;
    if (c == 'h' || c == 'f' || c == 'w') k |= kStartsUrl;
    if (c == '.') k |= kFullStop;
    if (MayStartFormatCode(static_cast<char>(c)) || c == '(' || c == '"' || c == '\'') k |= kStartsCode;
    if (c == '@' || c == '/') k |= kAtOrSolidus;
    kinds[static_cast<std::size_t>(c)] = k;
  }
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kCodeKind = CodeKinds();

// The top bit of each byte of w that equals c; of those above the lowest such byte some
// may be set too.
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
std::uint64_t BytesEqual(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kTops;
}

// The end of the chunk that starts at codes[begin] (a code 33..126), the first code
// after it that is not one, or n; the kinds of its codes (kFullStop, kAtOrSolidus) into
// `kinds`. Eight codes at a time where the line has room.
std::size_t ChunkEnd(const unsigned char* codes, std::size_t begin, std::size_t n, unsigned& kinds) {
  std::size_t e = begin;
  if constexpr (std::endian::native == std::endian::little) {
    for (; e + 8 <= n; e += 8) {
      std::uint64_t w;
      std::memcpy(&w, codes + e, 8);
      // The top bit of a byte below 33 (less 33) or above 126 (plus 1, or as it is); a
      // borrow or a carry reaches only the bytes above such a byte.
      const std::uint64_t ends = ((w - kOnes * 0x21) | (w + kOnes) | w) & kTops;
      const std::uint64_t inside = ends ? (ends & (0 - ends)) - 1 : ~std::uint64_t{0};
      if (BytesEqual(w, '.') & inside) kinds |= kFullStop;
      if ((BytesEqual(w, '@') | BytesEqual(w, '/')) & inside) kinds |= kAtOrSolidus;
      if (ends) return e + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
    }
  }
  for (unsigned kind; e < n && ((kind = kCodeKind[codes[e]]) & kInChunk); ++e) kinds |= kind;
  return e;
}
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The keys of the Thai digits in the keymapped font.
bool IsThaiDigitKey(char c) { return kThaiDigitKeys.Has(c); }

// A solidus or a hyphen inside a chunk, or a colon, full stop or comma between two Thai
// digits, may be an ASCII sign between two Thai pieces (เปิด/ปิด, ๒๕/๑๒/๒๕๖๗, ๑๐:๓๐):
// signs the keymapped font has no code for, or typed in a Latin font.
bool MayStandInside(std::string_view text, std::size_t k) {
  const char c = text[k];
  if (c == '/' || c == '-') return true;
  return (c == ':' || c == '.' || c == ',') && IsThaiDigitKey(text[k - 1]) && IsThaiDigitKey(text[k + 1]);
}

float Dot(const float* w, const float* f, int n) {
  float sum[4] = {};  // four sums, which need not wait for one another
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) sum[k] += w[i + k] * f[i + k];
  for (; i < n; ++i) sum[0] += w[i] * f[i];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

}  // namespace

// One way to read a chunk: its pieces [cut[i], cut[i + 1]) for i < pieces, offsets in
// the chunk, piece i Thai where bit i of `thai` is set.
struct Splitter::Choice {
  static constexpr int kMostPieces = 3 + 2 * kMostInside;
  float cost = kNever;
  std::uint32_t cut[kMostPieces + 1] = {};
  std::uint8_t pieces = 0;
  std::uint16_t thai = 0;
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
// out[SwitchInChunk..SwitchAtAlnum], which are zero.
void SwitchFeatures(const Splitter::Choice& choice, std::string_view text, float* out) {
  for (int p = 1; p < choice.pieces; ++p) {
    const bool before = choice.thai >> (p - 1) & 1, after = choice.thai >> p & 1;
    if (before == after) continue;
    out[SwitchInChunk] += 1;
    const std::size_t at = choice.cut[p];
    const std::size_t sign = before ? at : at - 1;  // the ASCII code at the change
    const char ascii = text[sign];
    const int ascii_piece = before ? p : p - 1;
    if (choice.cut[ascii_piece + 1] - choice.cut[ascii_piece] == 1 && sign > 0 && sign + 1 < text.size() &&
        IsThaiDigitKey(text[sign - 1]) && IsThaiDigitKey(text[sign + 1])) {
      out[SwitchInNumber] += 1;
      continue;
    }
    if (before && kOpening.Has(ascii)) out[SwitchToOpening] += 1;
    if (after && kClosing.Has(ascii)) out[SwitchFromClosing] += 1;
    if (IsAlnum(ascii)) out[SwitchAtAlnum] += 1;
    else if (!kCommonSigns.Has(ascii)) out[SwitchAtRareSign] += 1;
  }
}

struct Splitter::Chunk {
  std::size_t begin = 0, end = 0;  // in the line
  std::uint64_t hash = 0;          // of its codes, for the cache
  std::uint64_t head[3] = {};      // its first codes as the cache keeps them
  std::uint8_t kept[2][2][4];      // of best[][] as the cache keeps them: cuts, pieces, readings
  bool by_shape = false;           // a number, URL, e-mail address or format code: ASCII, standing aside
  bool abbreviation = false;       // a Thai abbreviation: its letters Thai, its ASCII full stops ASCII
  Choice best[2][2];               // the cheapest with its [first piece Thai][last piece Thai]
  float aside = kNever;            // the cost of standing aside, where it may
};

// An array of n zeroed elements, on pages of 2 MiB where the system grants them: random
// look-ups in a table of some MiB cost a walk of the page tables on most of them on
// pages of 4 KiB.
template <typename T>
class HugeArray {
 public:
  explicit HugeArray(std::size_t n) : bytes_((n * sizeof(T) + kHuge - 1) / kHuge * kHuge) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes_, MADV_HUGEPAGE);
    data_ = static_cast<T*>(p);
  }
  ~HugeArray() { munmap(data_, bytes_); }
  HugeArray(const HugeArray&) = delete;
  HugeArray& operator=(const HugeArray&) = delete;
  T& operator[](std::size_t i) { return data_[i]; }
  T* operator&() = delete;

 private:
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  std::size_t bytes_;
  T* data_;
};

// A chunk's readings depend on its own text alone, so a chunk seen again is read from
// here, in one look-up: three tables, by the chunk's length, of a fixed size, so that
// memory stays the same whatever the input. Chunks longer than the longest key are read
// every time. An entry of the first table, which holds nearly every chunk, is one cache
// line.
struct Splitter::ChunkCache {
  // A choice as kept: its cost, its cuts (of up to three pieces: cut[pieces] is the end
  // of the chunk) and its readings. Of a choice of more pieces only the cost is kept,
  // and the chunk is read again when that choice is taken.
  static constexpr std::uint8_t kMorePieces = 0xFF;
  struct Kept {
    float cost;
    std::uint8_t cut[2];
    std::uint8_t pieces, thai;
  };
  static_assert(offsetof(Kept, thai) == offsetof(Kept, cut) + 3 && sizeof Chunk{}.kept[0][0] == 4);
  // The pieces of a choice found here whose cuts are still in Chunk::kept.
  static constexpr std::uint8_t kNotExpanded = 0xFE;
  // Sets the cuts, pieces and readings of such a choice of a chunk of `size` codes.
  static void Expand(const std::uint8_t* kept, std::size_t size, Choice& choice) {
    choice.cut[0] = 0;
    choice.cut[1] = kept[0];
    choice.cut[2] = kept[1];
    choice.pieces = kept[2];
    choice.thai = kept[3];
    if (choice.pieces <= 3) choice.cut[choice.pieces] = static_cast<std::uint32_t>(size);
  }
  static constexpr std::size_t kShortKey = 24, kMediumKey = 64, kLongestKey = 256;

  // The first words of a chunk's codes, kept with the chunk from its scan to its look-up.
  static constexpr std::size_t kHeadWords = kShortKey / 8;
  static_assert(std::size(Chunk{}.head) == kHeadWords);

  // A chunk's codes (not empty) as Words(size) words, the last padded with zeros.
  static void Load(std::string_view text, std::uint64_t* words, std::size_t count) {
    words[count - 1] = 0;
    std::memcpy(words, text.data(), text.size());
  }
  static std::size_t Words(std::size_t size) { return (size + 7) / 8; }
  // The word of a chunk's codes at p, of which `left` (1 or more) are the chunk's, as
  // Load makes it: the codes past the chunk's end as zeros. The line holds `before`
  // codes before p and `after` codes from p on, which may be read: a word is read at
  // once, not code by code, where the line has room for it on either side.
  static std::uint64_t WordAt(const char* p, std::size_t left, std::size_t before, std::size_t after) {
    std::uint64_t w = 0;
    if (left >= 8) {
      std::memcpy(&w, p, 8);
      return w;
    }
    if constexpr (std::endian::native == std::endian::little) {
      if (after >= 8) {
        std::memcpy(&w, p, 8);
        return w & ((std::uint64_t{1} << (8 * left)) - 1);
      }
      if (before + left >= 8) {
        std::memcpy(&w, p + left - 8, 8);
        return w >> (8 * (8 - left));
      }
      for (std::size_t k = 0; k < left; ++k) w |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
      return w;
    }
    std::memcpy(&w, p, left);
    return w;
  }

  // Two ways: a chunk is in one of the two entries of its set, the one used last first.
  template <std::size_t kKeyBytes, std::size_t kSets>
  struct Table {
    static constexpr std::size_t kKeyWords = kKeyBytes / 8;
    struct alignas(64) Entry {
      std::uint64_t key[kKeyWords];
      Kept best[2][2];
      float aside;
      std::uint32_t size;  // 0: none
    };
    HugeArray<Entry> entries{2 * kSets};
    Entry* SetOf(std::uint64_t hash) { return &entries[(hash & (kSets - 1)) * 2]; }
    void Clear() {
      for (std::size_t i = 0; i < 2 * kSets; ++i) entries[i].size = 0;
    }
    // Whether e holds the chunk `text` whose first words are `head`.
    static bool Holds(const Entry& e, const std::uint64_t* head, std::string_view text) {
      const std::size_t size = text.size();
      if (e.size != size) return false;
      const std::size_t words = std::min(Words(size), kHeadWords);
      for (std::size_t i = 0; i < words; ++i)
        if (e.key[i] != head[i]) return false;
      if constexpr (kKeyWords > kHeadWords)
        return size <= kShortKey || std::memcmp(e.key + kHeadWords, text.data() + kShortKey, size - kShortKey) == 0;
      return true;
    }
    bool Find(const std::uint64_t* head, std::string_view text, std::uint64_t hash, Chunk& c) {
      Entry* set = SetOf(hash);
      if (!Holds(set[0], head, text)) {
        if (!Holds(set[1], head, text)) return false;
        std::swap(set[0], set[1]);
      }
      // The costs now; the cuts of the one choice the line takes, later (Expand).
      const Entry& e = set[0];
      for (int f = 0; f < 2; ++f)
        for (int l = 0; l < 2; ++l) {
          const Kept& k = e.best[f][l];
          c.best[f][l].cost = k.cost;
          c.best[f][l].pieces = kNotExpanded;
          std::memcpy(c.kept[f][l], k.cut, sizeof c.kept[f][l]);  // cuts, pieces, readings
        }
      c.aside = e.aside;
      return true;
    }
    void Keep(const std::uint64_t* key, std::size_t size, std::uint64_t hash, const Chunk& c) {
      Entry* set = SetOf(hash);
      set[1] = set[0];
      Entry& e = set[0];
      e.size = static_cast<std::uint32_t>(size);
      std::copy(key, key + Words(size), e.key);
      for (int f = 0; f < 2; ++f)
        for (int l = 0; l < 2; ++l) {
          const Choice& choice = c.best[f][l];
          e.best[f][l] = Kept{choice.cost,
                              {static_cast<std::uint8_t>(choice.cut[1]), static_cast<std::uint8_t>(choice.cut[2])},
                              choice.pieces <= 3 ? choice.pieces : kMorePieces,
                              static_cast<std::uint8_t>(choice.thai)};
        }
      e.aside = c.aside;
    }
  };
  static_assert(sizeof(Table<kShortKey, 1>::Entry) == 64);
  Table<kShortKey, 1 << 17> short_chunks;
  Table<kMediumKey, 1 << 13> medium_chunks;
  Table<kLongestKey, 1 << 10> long_chunks;

  // The hash of the chunk [begin, end) of `line` (0 for one longer than kLongestKey),
  // and its first words into head[0..kHeadWords), padded with zeros.
  static std::uint64_t HashOf(std::string_view line, std::size_t begin, std::size_t end, std::uint64_t* head) {
    const std::size_t size = end - begin;
    for (std::size_t i = 0; i < kHeadWords; ++i) head[i] = 0;
    if (size == 0 || size > kLongestKey) return 0;
    std::uint64_t h = size * 0x9E3779B97F4A7C15ull;
    for (std::size_t at = begin, i = 0; at < end; at += 8, ++i) {
      const std::uint64_t w = WordAt(line.data() + at, end - at, at, line.size() - at);
      if (i < kHeadWords) head[i] = w;
      h = (h ^ w) * 0xFF51AFD7ED558CCDull, h ^= h >> 32;
    }
    return h;
  }
  // Starts reading the entries of a chunk (of up to kLongestKey codes) from memory, to be
  // looked up soon. (The prefetches are not made conditional: the compiler has been seen
  // to drop them there.)
  void Prefetch(std::size_t size, std::uint64_t hash) {
    const char* set = size <= kShortKey    ? reinterpret_cast<const char*>(short_chunks.SetOf(hash))
                      : size <= kMediumKey ? reinterpret_cast<const char*>(medium_chunks.SetOf(hash))
                                           : reinterpret_cast<const char*>(long_chunks.SetOf(hash));
    __builtin_prefetch(set);
    __builtin_prefetch(set + 64);
  }
  // Whether `text` is kept; if so, its choices into `c`.
  bool Find(std::string_view text, std::uint64_t hash, Chunk& c) {
    if (text.size() > kLongestKey) return false;
    if (text.size() <= kShortKey) return short_chunks.Find(c.head, text, hash, c);
    if (text.size() <= kMediumKey) return medium_chunks.Find(c.head, text, hash, c);
    return long_chunks.Find(c.head, text, hash, c);
  }
  void Keep(std::string_view text, std::uint64_t hash, const Chunk& c) {
    if (text.size() > kLongestKey) return;
    std::uint64_t key[kLongestKey / 8];
    Load(text, key, Words(text.size()));
    if (text.size() <= kShortKey) short_chunks.Keep(key, text.size(), hash, c);
    else if (text.size() <= kMediumKey) medium_chunks.Keep(key, text.size(), hash, c);
    else long_chunks.Keep(key, text.size(), hash, c);
  }
  void Clear() {
    short_chunks.Clear();
    medium_chunks.Clear();
    long_chunks.Clear();
  }
};

Splitter::Splitter(const Options& options)
    : thai_(options.dictionary), latin_(options.word_list), cache_(std::make_unique<ChunkCache>()) {
  // The tests check that the weights file has a weight for every feature; while it is
  // being made again for new features, the missing ones are 0.
  if (latin_.words() > 0)
    std::copy_n(kWeightsWithWordList, std::min<std::size_t>(std::size(kWeightsWithWordList), kFeatureCount),
                weights_.begin());
  else
    std::copy_n(kWeightsLetterPairsOnly, std::min<std::size_t>(std::size(kWeightsLetterPairsOnly), kFeatureCount),
                weights_.begin());
}

Splitter::~Splitter() = default;

void Splitter::SetWeights(const FeatureVector& weights) {
  weights_ = weights;
  cache_stale_ = true;
}

float Splitter::SegmentCost(std::size_t begin, std::size_t end, bool thai) {
  // The segments of this chunk priced so far, by open addressing; slots of an older
  // chunk count as empty.
  const auto key = static_cast<std::uint32_t>(begin) * 0x9E3779B1u ^ static_cast<std::uint32_t>(end) * 0x85EBCA77u;
  std::size_t slot = (key ^ thai) & (kSegmentSlots - 1);
  for (; segments_[slot].chunk == chunk_number_; slot = (slot + 1) & (kSegmentSlots - 1)) {
    const Segment& s = segments_[slot];
    if (s.begin == begin && s.end == end && s.thai == thai) return s.cost;
  }
  float f[std::max<int>(ThaiFeatureCount, AsciiFeatureCount)];
  float cost;
  if (thai && OverlapsFormatCode(begin, end)) {
    cost = kNever;  // a format code is ASCII by its shape
  } else if (thai) {
    thai_.Features(begin, end, f);
    cost = Dot(weights_.data() + ThaiOffset(end - begin), f, ThaiFeatureCount);
  } else {
    const int one_sign = latin_.Features(begin, end, f);
    const float* w = weights_.data() + AsciiOffset(end - begin);
    cost = Dot(w, f, AsciiOneSign) + (one_sign >= 0 ? w[one_sign] : 0.0f);
    if (begin == 0 && end == chunk_text_.size())
      chunk_stands_aside_ = f[AsciiUrl] + f[AsciiHostPath] + f[AsciiEmail] + f[AsciiNumber] > 0;
  }
  if (++segments_used_ < kSegmentSlots / 2)
    segments_[slot] = Segment{chunk_number_, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), thai, cost};
  return cost;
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
  while (y_begin > z && kTrailingAscii.Has(text[y_begin - 1])) --y_begin;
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
    if (MayStartFormatCode(text[k]) || k == 0) {
      if (const auto length = static_cast<std::uint32_t>(FormatCodeAt(text, k))) {
        inside[ni++] = {k, k + length};
        k += length - 1;
        continue;
      }
    }
    if (k > 0 && k + 1 < n && MayStandInside(text, k)) {
      inside[ni++] = {k, k + 1};
      continue;
    }
    if (!(text[k] >= 'A' && text[k] <= 'Z')) continue;
    // The longest word of four letters or more; keymapped Thai in small letters may
    // follow it without a break.
    std::uint32_t e = k + 1;
    while (e < n && e - k < kLongestGluedWord && text[e] >= 'a' && text[e] <= 'z') ++e;
    for (; e >= k + 4; --e)
      if ((k > 0 || e < n) && latin_.Knows(text.substr(k, e - k))) {
        inside[ni++] = {k, e};
        k = e - 1;
        break;
      }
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
        if (!ok || y < at || (y == at && ascii_last && y < n)) continue;
        if (y > at) piece(y, true);
        if (y < n) piece(n, false);
        if (thai == 0) continue;
        option.thai = static_cast<std::uint16_t>(thai);
        on_option(option);
      }
}

void Splitter::StartChunk(std::string_view line, std::size_t begin, std::size_t end) {
  chunk_text_ = line.substr(begin, end - begin);
  thai_.Scan(chunk_text_);
  latin_.NewChunk(chunk_text_);
  ++chunk_number_;
  segments_used_ = 0;
  chunk_stands_aside_ = false;
  format_codes_used_ = 0;
  for (std::size_t k = 0; k < chunk_text_.size(); ++k) {
    if (!MayStartFormatCode(chunk_text_[k]) && k > 0) continue;
    if (const std::size_t length = FormatCodeAt(chunk_text_, k)) {
      if (format_codes_used_ < std::size(format_codes_))
        format_codes_[format_codes_used_++] = {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + length)};
      k += length - 1;
    }
  }
}

bool Splitter::OverlapsFormatCode(std::size_t begin, std::size_t end) const {
  for (std::size_t i = 0; i < format_codes_used_; ++i)
    if (format_codes_[i].begin < end && begin < format_codes_[i].end) return true;
  return false;
}

void Splitter::Evaluate(Chunk& c) {
  for (auto& row : c.best) row[0] = row[1] = Choice{};
  ForEachOption([&](const Choice& option) {
    float cost = 0;
    ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { cost += SegmentCost(b, e, thai); });
    if (option.pieces > 1) {
      float joins[JoinFeatureCount] = {};
      SwitchFeatures(option, chunk_text_, joins);
      cost += Dot(weights_.data() + kJoinOffset, joins, JoinFeatureCount);
    }
    Choice& best = c.best[option.thai & 1][option.thai >> (option.pieces - 1) & 1];
    if (cost < best.cost) {
      best = option;
      best.cost = cost;
    }
  });
  const float whole = SegmentCost(0, chunk_text_.size(), false);
  c.aside = chunk_stands_aside_ ? whole + weights_[kJoinOffset + Aside] : kNever;
}

bool Splitter::ColonBeforeShape(std::string_view line, std::size_t end, std::size_t next, std::size_t next_end) {
  // Not before a number: a Thai word ending in NGO NGU before a number is common.
  const char first = line[next];
  if (end == 0 || line[end - 1] != ':') return false;
  const std::string_view text = line.substr(next, next_end - next);
  return (((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) &&
          LatinEvidence::AsideShape(text) != LatinEvidence::Aside::None) ||
         (MayStartFormatCode(first) && IsFormatCodeChunk(text));
}

bool Splitter::MarkupByShape(std::string_view line, std::string_view text, std::size_t end) const {
  switch (MarkupPartOf(text)) {
    case MarkupPart::Brace:
    case MarkupPart::Attribute: return true;
    case MarkupPart::Variable: return !thai_.KeepsRules(text);
    case MarkupPart::TagStart: {
      // A tag that goes on past a space: its attribute follows.
      std::size_t next = end;
      while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
      std::size_t next_end = next;
      while (next_end < line.size() && IsChunkCode(static_cast<unsigned char>(line[next_end]))) ++next_end;
      return FormatCodeAt(line.substr(next, next_end - next), 0) > 0 && line[next] != '%' && line[next] != '$' &&
             line[next] != '<' && line[next] != '&' && line[next] != '{';
    }
    case MarkupPart::None: break;
  }
  return false;
}

bool Splitter::ByShape(std::string_view text) const {
  // A number, a URL or an e-mail address is read as ASCII by its shape alone, unless
  // keymapped Thai could take that shape: then only when its Thai reading breaks the
  // input rules.
  const LatinEvidence::Aside shape = LatinEvidence::AsideShape(text);
  return shape == LatinEvidence::Aside::Sure || (shape == LatinEvidence::Aside::Likely && !thai_.KeepsRules(text)) ||
         IsFormatCodeChunk(text);
}

void Splitter::Collect(std::string_view line, std::vector<Chunk>& chunks, std::size_t& used) {
  // chunks keeps its elements from line to line.
  used = 0;
  const auto* codes = reinterpret_cast<const unsigned char*>(line.data());
  for (std::size_t i = 0; i < line.size();) {
    if (!(kCodeKind[codes[i]] & kInChunk)) {
      ++i;
      continue;
    }
    unsigned kinds = 0;
    const std::size_t e = ChunkEnd(codes, i, line.size(), kinds);
    if (used == chunks.size()) chunks.emplace_back();
    Chunk& c = chunks[used++];
    c.begin = i;
    c.end = e;
    const std::string_view text = line.substr(i, e - i);
    // Only a chunk that starts as a number does, or as a URL does and holds a solidus or
    // a full stop, or holds a full stop and an at sign or a solidus, can have the shape
    // of one. (Keymapped Thai starts with h, f or w often: ้ ด ไ.)
    const unsigned first = kCodeKind[codes[i]];
    c.by_shape = (((first & (kStartsNumber | kStartsCode)) ||
                   ((first & kStartsUrl) && (kinds & (kFullStop | kAtOrSolidus))) ||
                   (kinds & (kFullStop | kAtOrSolidus)) == (kFullStop | kAtOrSolidus)) &&
                  ByShape(text)) ||
                 (((first & kStartsCode) || text.back() == '"' || text.back() == '\'' || text.back() == '>') &&
                  MarkupByShape(line, text, e));
    // A Thai abbreviation ends in a full stop.
    c.abbreviation = !c.by_shape && text.size() <= 16 && (text.back() == '*' || text.back() == '.') &&
                     IsThaiAbbreviation(text);
    if (!c.by_shape && !c.abbreviation) {
      c.hash = ChunkCache::HashOf(line, i, e, c.head);
      cache_->Prefetch(text.size(), c.hash);
    }
    i = e;
  }
}

void Splitter::Decide(std::string_view line, std::vector<Run>& runs, std::string_view next) {
  runs.clear();
  if (cache_stale_) {
    cache_->Clear();
    cache_stale_ = false;
  }
  // The chunks, found when the line was announced as the next one, or now; then those
  // of the next line, whose cache entries are asked of memory while this one is read.
  if (ahead_line_ == line.data() && ahead_size_ == line.size()) {
    std::swap(chunks_, ahead_);
    used_ = ahead_used_;
  } else {
    Collect(line, chunks_, used_);
  }
  ahead_line_ = next.empty() ? nullptr : next.data();
  ahead_size_ = next.size();
  if (ahead_line_) Collect(next, ahead_, ahead_used_);
  for (std::size_t k = 0; k < used_; ++k) {
    Chunk& c = chunks_[k];
    ++chunks_seen_;
    if (c.by_shape) {
      for (auto& row : c.best) row[0].cost = row[1].cost = kNever;
      c.aside = 0;
      continue;
    }
    chunk_text_ = line.substr(c.begin, c.end - c.begin);
    if (c.abbreviation) {
      // Its one reading: the letters and the font's full stops Thai, ASCII full stops
      // ASCII; Thai for its neighbours at both ends.
      for (auto& row : c.best) row[0].cost = row[1].cost = kNever;
      c.aside = kNever;
      Choice& choice = c.best[1][1];
      choice = Choice{};
      choice.cost = 0;
      for (std::uint32_t at = 0; at < chunk_text_.size();) {
        const bool thai = chunk_text_[at] != '.';
        std::uint32_t e = at;
        while (e < chunk_text_.size() && (chunk_text_[e] != '.') == thai) ++e;
        if (choice.pieces == Choice::kMostPieces) break;
        if (thai) choice.thai |= static_cast<std::uint16_t>(1u << choice.pieces);
        choice.cut[++choice.pieces] = e;
        at = e;
      }
      if (choice.cut[choice.pieces] == chunk_text_.size()) continue;
      c.abbreviation = false;  // more pieces than a choice holds: read as any chunk
      c.hash = ChunkCache::HashOf(line, c.begin, c.end, c.head);
    }
    if (cache_->Find(chunk_text_, c.hash, c)) {
      ++cache_hits_;
      continue;
    }
    StartChunk(line, c.begin, c.end);
    Evaluate(c);
    cache_->Keep(chunk_text_, c.hash, c);
  }

  // Across the line: the cheapest sequence, with a cost at each change at a space. The
  // state is the reading of the last piece of the last chunk that did not stand aside.
  const std::size_t n = used_;
  const float switch_at_space = weights_[kJoinOffset + SwitchAtSpace];
  // An aside chunk after ASCII: the ASCII label of a URL, e-mail address or number.
  const float aside_after_ascii = weights_[kJoinOffset + AsideAfterAscii];
  const float thai_colon_before_shape = weights_[kJoinOffset + ThaiColonBeforeShape];
  std::vector<ViterbiStep>& steps = viterbi_;
  steps.resize(n);
  float none = 0;  // every chunk so far standing aside: no state yet, no change of reading
  for (std::size_t k = 0; k < n; ++k) {
    const Chunk& c = chunks_[k];
    const float colon = k + 1 < n && ColonBeforeShape(line, c.end, chunks_[k + 1].begin, chunks_[k + 1].end)
                            ? thai_colon_before_shape
                            : 0.0f;
    for (int l = 0; l < 2; ++l) {
      ViterbiStep& s = steps[k];
      s.total[l] = kNever;
      s.cell[l] = 0;
      s.from[l] = 2;
      for (int f = 0; f < 2; ++f) {
        const float own = c.best[f][l].cost + (l ? colon : 0.0f);
        float cost = own + none;
        if (cost < s.total[l]) {
          s.total[l] = cost;
          s.cell[l] = static_cast<std::int8_t>(f * 2 + l);
          s.from[l] = 2;
        }
        for (int pl = 0; pl < (k ? 2 : 0); ++pl) {
          cost = own + steps[k - 1].total[pl] + (pl != f ? switch_at_space : 0);
          if (cost < s.total[l]) {
            s.total[l] = cost;
            s.cell[l] = static_cast<std::int8_t>(f * 2 + l);
            s.from[l] = static_cast<std::int8_t>(pl);
          }
        }
      }
      const float aside = k ? c.aside + steps[k - 1].total[l] + (l == 0 ? aside_after_ascii : 0) : kNever;
      if (aside < s.total[l]) {
        s.total[l] = aside;
        s.cell[l] = -1;
        s.from[l] = static_cast<std::int8_t>(l);
      }
    }
    none += c.aside;
  }
  chosen_.assign(n, -1);
  if (n) {
    int l = steps[n - 1].total[1] < steps[n - 1].total[0];
    if (none <= steps[n - 1].total[l]) l = 2;  // the whole line stands aside
    for (std::size_t k = n; k-- > 0 && l != 2;) {
      chosen_[k] = steps[k].cell[l];
      l = steps[k].from[l];
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    Chunk& c = chunks_[k];
    if (chosen_[k] < 0) {
      runs.push_back(Run{c.begin, c.end, false});
      continue;
    }
    Choice& choice = c.best[chosen_[k] >> 1][chosen_[k] & 1];
    if (choice.pieces == ChunkCache::kNotExpanded)
      ChunkCache::Expand(c.kept[chosen_[k] >> 1][chosen_[k] & 1], c.end - c.begin, choice);
    if (choice.pieces == ChunkCache::kMorePieces) {
      StartChunk(line, c.begin, c.end);  // the cache kept only the cost of this choice
      Evaluate(c);
    }
    ForEachSegment(c.best[chosen_[k] >> 1][chosen_[k] & 1], [&](std::size_t b, std::size_t e, bool thai) {
      runs.push_back(Run{c.begin + b, c.begin + e, thai});
    });
  }
}

void Splitter::Split(std::string_view line, std::vector<Run>& runs, std::string_view next) {
  Decide(line, runs, next);
}

void Splitter::Readings(std::string_view line, std::vector<ChunkReadings>& chunks) {
  chunks.clear();
  struct Piece {
    std::size_t begin, end;
    bool thai;
    std::array<float, std::max<int>(ThaiFeatureCount, AsciiFeatureCount)> features;
  };
  std::vector<Piece> pieces;
  // The chunks as the converter finds them, with what their shapes decide.
  ahead_line_ = nullptr;
  Collect(line, chunks_, used_);
  for (std::size_t k = 0; k < used_; ++k) {
    const Chunk& c = chunks_[k];
    const std::size_t e = c.end;
    ChunkReadings& chunk = chunks.emplace_back();
    chunk.begin = c.begin;
    chunk.end = e;
    const std::string_view text = line.substr(c.begin, e - c.begin);
    if (c.by_shape) {
      // Read by its shape: its one reading, standing aside, weighs nothing.
      Reading& r = chunk.readings.emplace_back();
      r.cut[1] = static_cast<std::uint32_t>(text.size());
      r.pieces = 1;
      r.aside = true;
      continue;
    }
    if (c.abbreviation) {
      // A Thai abbreviation: its one reading, Thai at both ends for its neighbours.
      Reading& r = chunk.readings.emplace_back();
      for (std::uint32_t at = 0; at < text.size() && r.pieces < 9;) {
        const bool thai = text[at] != '.';
        std::uint32_t to = at;
        while (to < text.size() && (text[to] != '.') == thai) ++to;
        if (thai) r.thai |= static_cast<std::uint16_t>(1u << r.pieces);
        r.cut[++r.pieces] = to;
        at = to;
      }
      r.ends_thai = true;
      continue;
    }
    StartChunk(line, chunk.begin, chunk.end);
    pieces.clear();
    auto add = [&](FeatureVector& totals, std::size_t b, std::size_t e, bool thai) {
      auto it = std::find_if(pieces.begin(), pieces.end(),
                             [&](const Piece& p) { return p.begin == b && p.end == e && p.thai == thai; });
      if (it == pieces.end()) {
        Piece& p = pieces.emplace_back(Piece{b, e, thai, {}});
        if (thai) thai_.Features(b, e, p.features.data());
        else if (const int one_sign = latin_.Features(b, e, p.features.data()); one_sign >= 0)
          p.features[static_cast<std::size_t>(one_sign)] = 1;
        it = pieces.end() - 1;
      }
      const int offset = thai ? ThaiOffset(e - b) : AsciiOffset(e - b);
      const int count = thai ? static_cast<int>(ThaiFeatureCount) : static_cast<int>(AsciiFeatureCount);
      for (int f = 0; f < count; ++f) totals[offset + f] += it->features[f];
    };
    ForEachOption([&](const Choice& option) {
      // A format code is never Thai: the converter gives such a reading no cost.
      bool never = false;
      ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { never |= thai && OverlapsFormatCode(b, e); });
      if (never) return;
      Reading& r = chunk.readings.emplace_back();
      std::copy(std::begin(option.cut), std::end(option.cut), std::begin(r.cut));
      r.pieces = option.pieces;
      r.thai = option.thai;
      ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { add(r.features, b, e, thai); });
      SwitchFeatures(option, chunk_text_, r.features.data() + kJoinOffset);
    });
    SegmentCost(0, chunk_text_.size(), false);  // tells whether the chunk may stand aside
    std::size_t next = e;
    while (next < line.size() && !IsChunkCode(static_cast<unsigned char>(line[next]))) ++next;
    std::size_t next_end = next;
    while (next_end < line.size() && IsChunkCode(static_cast<unsigned char>(line[next_end]))) ++next_end;
    if (next < next_end && ColonBeforeShape(line, e, next, next_end))
      for (Reading& r : chunk.readings)
        if (r.lastThai()) r.features[kJoinOffset + ThaiColonBeforeShape] = 1;
    if (chunk_stands_aside_) {
      Reading& r = chunk.readings.emplace_back();
      r.cut[1] = static_cast<std::uint32_t>(chunk_text_.size());
      r.pieces = 1;
      r.aside = true;
      add(r.features, 0, chunk_text_.size(), false);
      r.features[kJoinOffset + Aside] = 1;
    }
  }
}

std::string Splitter::Describe(std::string_view line, const Run& run, std::size_t k) {
  // Both readings of the run, as a piece of its chunk.
  const bool thai = run.thai;
  StartChunk(line, chunks_[k].begin, chunks_[k].end);
  const std::size_t b = run.begin - chunks_[k].begin, e = run.end - chunks_[k].begin;
  float t[ThaiFeatureCount], a[AsciiFeatureCount] = {};
  thai_.Features(b, e, t);
  if (const int one_sign = latin_.Features(b, e, a); one_sign >= 0) a[one_sign] = 1;
  const float thai_cost = Dot(weights_.data() + ThaiOffset(e - b), t, ThaiFeatureCount);
  const float ascii_cost = Dot(weights_.data() + AsciiOffset(e - b), a, AsciiFeatureCount);
  std::string why(thai ? "Thai \"" : "ASCII \"");
  why.append(line.substr(run.begin, run.end - run.begin)).append("\" (");
  const int breaks = static_cast<int>(t[ThaiBreaks]);
  why.append(breaks == 0 ? "keeps the Thai rules"
                         : std::to_string(breaks) + (breaks == 1 ? " break" : " breaks") + " of the Thai rules");
  if (t[ThaiLetters] > 0 && thai_.hasDictionary())
    why.append(", ")
        .append(std::to_string(static_cast<int>(t[ThaiInWords])))
        .append(" of ")
        .append(std::to_string(static_cast<int>(t[ThaiLetters])))
        .append(" letters in ")
        .append(std::to_string(static_cast<int>(t[ThaiWords])))
        .append(" dictionary words");
  if (const char* shape = LatinEvidence::Shape(chunk_text_.substr(b, e - b))) {
    why.append(", ").append(shape);
  } else {
    const int runs = static_cast<int>(a[AsciiWords]);
    if (runs > 0)
      why.append(", ")
          .append(std::to_string(static_cast<int>(a[AsciiKnown])))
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
  Decide(line, runs, {});
  return Explain(line, runs);
}

std::string Splitter::Explain(std::string_view line, const std::vector<Run>& runs) {
  // The runs come in the order of the chunks they are cut from: one walk over both.
  std::string why;
  std::size_t k = 0;
  for (const Run& r : runs) {
    while (k + 1 < used_ && chunks_[k].end <= r.begin) ++k;
    if (!why.empty()) why.append(" | ");
    why.append(Describe(line, r, k));
  }
  return why;
}

}  // namespace mixed
