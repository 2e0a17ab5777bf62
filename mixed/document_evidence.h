// SPDX-License-Identifier: MIT
// What an input has shown of its own words (mixed/ only): how a chunk was read where its
// neighbours agreed with it. A chunk's readings depend on its text alone, so its
// occurrences differ only by their context; where the context of one occurrence says
// little (a line of one or two words) or pulls against the chunk, the way the same text
// was read inside a clear context earlier in the input speaks for it.
// A table of a fixed size, emptied for each input (by a generation number, so that a
// new input costs nothing): memory stays the same whatever the input. Evidence flows
// forward only: a line is decided with what the lines before it showed, never with what
// comes after, so that the output of a stream does not depend on how it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixed {

class DocumentEvidence {
 public:
  // The cell a chunk took: its [first piece Thai][last piece Thai] as first * 2 + last,
  // or kAside.
  static constexpr int kAside = 4;
  // How many agreeing occurrences count at most.
  static constexpr int kMostStrength = 4;

  // Forgets everything: a new input starts.
  void Reset() {
    if (++generation_ == 0) {
      for (Entry& e : entries_) e = Entry{};
      generation_ = 1;
    }
  }
  // The cell that the chunk of `hash` took where its context agreed, and how often
  // (0: nothing known).
  int Find(std::uint64_t hash, int& cell) const {
    const Entry& e = entries_[hash & (kEntries - 1)];
    if (e.generation != generation_ || e.tag != Tag(hash)) return 0;
    cell = e.cell;
    return e.strength;
  }
  // The chunk of `hash` took `cell` in a context that agreed with it.
  void Note(std::uint64_t hash, int cell) {
    Entry& e = entries_[hash & (kEntries - 1)];
    if (e.generation != generation_ || e.tag != Tag(hash)) {
      e = Entry{Tag(hash), generation_, static_cast<std::int8_t>(cell), 1};
      return;
    }
    if (e.cell == cell) {
      if (e.strength < kMostStrength) ++e.strength;
    } else if (--e.strength == 0) {
      e.cell = static_cast<std::int8_t>(cell);
      e.strength = 1;
    }
  }

 private:
  static constexpr std::size_t kEntries = std::size_t{1} << 15;
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32) | 1; }
  struct Entry {
    std::uint32_t tag = 0;
    std::uint16_t generation = 0;
    std::int8_t cell = 0;
    std::int8_t strength = 0;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(kEntries);
  std::uint16_t generation_ = 1;
};

}  // namespace mixed
