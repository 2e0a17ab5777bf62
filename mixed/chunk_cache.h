// SPDX-License-Identifier: MIT
// The cache of chunk readings (mixed/ only): by the chunk's text, of a fixed size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/mman.h>

#include "mixed/splitter_parts.h"

namespace mixed {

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

}  // namespace mixed
