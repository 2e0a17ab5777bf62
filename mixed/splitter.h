// Finds the keymapped Thai in text that also holds real ASCII. A line is cut at spaces
// into chunks, and each chunk at most into three pieces: the signs it starts with, its
// core, the signs it ends with. Each piece is taken as Thai (keymapped codes) or as
// ASCII by weighing, in nats, how likely the text is under each reading:
//   - as Thai: libthai's WTT 2.0 input-sequence rules, a character-pair model counted
//     from libthai's dictionary, and (for close calls) how much of it libthai's word
//     breaker finds in that dictionary;
//   - as ASCII: words of the distribution's word list, an English letter-pair model,
//     and the shapes of numbers, URLs, e-mail addresses, file names and identifiers;
// plus a cost for changing from one reading to the other, larger inside a chunk than
// at a space, so that a short or neutral piece takes the reading of its neighbours.
// Plain C++ over libthai; no state is kept from one line to the next beyond caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/latin_evidence.h"
#include "mixed/thai_evidence.h"

namespace mixed {

struct Options {
  // One word a line; empty, or a file that cannot be read: only the built-in
  // letter-pair model speaks for English.
  std::string word_list = "/usr/share/dict/words";
};

// A stretch of a line, [begin, end), of codes 33..126, taken as keymapped Thai or as
// ASCII. Runs never hold the bytes between chunks (spaces, tabs, control codes, codes
// 127..255), which both readings treat alike.
struct Run {
  std::size_t begin = 0, end = 0;
  bool thai = false;
};

class Splitter {
 public:
  explicit Splitter(const Options& options = {});
  ~Splitter();
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  // Replaces `runs` with the runs of `line` (without its line break), in order.
  void Split(std::string_view line, std::vector<Run>& runs);
  // The same runs, each described with the evidence that decided it, on one line:
  //   Thai "dkiN" (...) | ASCII "Firefox" (...)
  std::string Explain(std::string_view line);

  // Chunks whose readings came from the cache, and all chunks split so far.
  std::uint64_t cache_hits() const { return cache_hits_; }
  std::uint64_t chunks_seen() const { return chunks_seen_; }

  const ThaiEvidence& thai() const { return thai_; }
  const LatinEvidence& latin() const { return latin_; }

 private:
  struct Segment;  // a piece or pieces of a chunk, read both ways
  struct Chunk;
  const Segment& Evaluate(Chunk& chunk, std::size_t begin, std::size_t end);
  void ChooseReadings(Chunk& chunk);
  ThaiEvidence::Words Words(std::string_view keymapped);
  double ByWords(std::string_view text, const ThaiEvidence::Words& words) const;
  double DictionaryGain(std::string_view part);
  void Decide(std::string_view line, bool explain, std::string* why, std::vector<Run>& runs);

  ThaiEvidence thai_;
  LatinEvidence latin_;
  struct CoverageCache;
  struct ChunkCache;
  std::unique_ptr<CoverageCache> coverage_cache_;
  std::unique_ptr<ChunkCache> chunk_cache_;
  std::uint64_t cache_hits_ = 0, chunks_seen_ = 0;
  std::vector<Chunk> chunks_;
};

}  // namespace mixed
