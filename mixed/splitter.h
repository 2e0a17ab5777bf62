// Finds the keymapped Thai in text that also holds real ASCII. A line is cut at spaces
// into chunks, and a chunk at most into three pieces: the signs it starts with, its
// core (from its first to its last letter or digit), the signs it ends with, cut
// anywhere inside the leading and the trailing signs. Each piece is read both ways and
// described by the features of mixed/features.h:
//   - as Thai: libthai's WTT 2.0 input-sequence rules, the best cut of its letters into
//     words of libthai's dictionary, and a character-pair model counted from those words;
//   - as ASCII: words of the distribution's word list, an English letter-pair model,
//     signs by kind, and the shapes of numbers, URLs, e-mail addresses, file names and
//     identifiers.
// A reading costs the dot product of its features with weights fitted on a tuning
// corpus, plus a cost for each change of reading inside a chunk and at a space; the
// line takes the cheapest sequence of readings, so that a short or neutral piece takes
// the reading of its neighbours. Numbers, URLs and e-mail addresses may stand aside,
// taking no part in that context. No state is kept from one line to the next beyond a
// cache of chunk readings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/features.h"
#include "mixed/latin_evidence.h"
#include "mixed/thai_evidence.h"

namespace mixed {

struct Options {
  // One word a line; empty, or a file that cannot be read: only the built-in
  // letter-pair model speaks for English.
  std::string word_list = "/usr/share/dict/words";
  // libthai's dictionary; empty, or a file that cannot be read: no dictionary words.
  std::string dictionary = ThaiDictionary::DefaultPath();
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

  // For fitting the weights. The weights in use (the built-in ones for a word list, or
  // for the letter-pair model alone, until set), and new ones, which empty the cache.
  const FeatureVector& weights() const { return weights_; }
  void SetWeights(const FeatureVector& weights);
  // Like Split, and adds the feature totals of the reading chosen to `totals`. With
  // `labels` (one a code: 'T' Thai, 'A' ASCII, anything else either), each code read
  // against its label adds `thai_missed` (a Thai code left as ASCII) or `ascii_missed`
  // (an ASCII code converted) to the cost of the reading: large to find the cheapest of
  // the readings that agree with the labels best, negative to find the reading that
  // most needs correcting.
  void Choose(std::string_view line, std::string_view labels, float thai_missed, float ascii_missed,
              std::vector<Run>& runs, FeatureVector& totals);

 private:
  struct Choice;
  struct Chunk;
  struct ChunkCache;
  void Evaluate(Chunk& chunk, std::string_view labels);
  float SegmentCost(std::size_t begin, std::size_t end, bool thai);
  void Decide(std::string_view line, std::string_view labels, std::vector<Run>& runs);
  void Scan(const Chunk& chunk, std::string_view line);
  void AddFeatures(std::string_view line, FeatureVector& totals);
  std::string Describe(std::string_view line, const Run& run, bool alone_thai);

  ThaiEvidence thai_;
  LatinEvidence latin_;
  FeatureVector weights_{};
  std::unique_ptr<ChunkCache> cache_;
  bool cache_stale_ = false;  // the weights changed since the cache was filled
  std::uint64_t cache_hits_ = 0, chunks_seen_ = 0;
  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;
  std::vector<int> chosen_;  // per chunk: the cell of its best choices taken, or -1 aside
  // The segments of the chunk being evaluated: [begin, end) under one reading.
  struct Segment {
    std::uint32_t begin, end;
    bool thai;
    float cost;
  };
  std::vector<Segment> segments_;
  std::string_view chunk_text_;
  bool chunk_stands_aside_ = false;  // the chunk read whole as ASCII is a number, URL or e-mail
  float thai_missed_ = 0, ascii_missed_ = 0;
  std::vector<std::uint32_t> labelled_thai_, labelled_ascii_;  // prefix counts over the chunk
};

}  // namespace mixed
