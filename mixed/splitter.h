// SPDX-License-Identifier: MIT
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
// taking no part in that context. From one line to the next the splitter keeps a cache
// of chunk readings, and what the input showed of its chunks so far: how each was read
// where its neighbours agreed with it (mixed/document_evidence.h), which weighs on its
// later occurrences.
// The work is in files of its own: the scan of a line into chunks and what their shapes
// decide (scanning.cpp), the ways to cut a chunk (pieces.h, pieces.cpp), the price of a
// piece (evidence.cpp), the decision across the line (decision.cpp), the explanation
// (explanation.cpp), the cache of chunk readings (chunk_cache.h), the input's own
// evidence (document_evidence.h) and the readings for
// fitting, which go through the same scan and shapes (splitter.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/document_evidence.h"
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
  // How much more, for each earlier occurrence of a chunk that took one reading inside
  // a context that agreed with it, its other readings cost. 0, as tisconv uses it: the
  // input's own evidence is not used, and what a line becomes depends on that line
  // alone, so that a file cut into parts on line boundaries converts part by part as
  // a whole; with it, a line depends on the lines before it too.
  float document_evidence = 0.0f;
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

  // Replaces `runs` with the runs of `line` (without its line break), in order. `next`,
  // when not empty, is the line to be split next, whose text stays where it is, as it
  // is, until then: what the splitter keeps of its chunks is asked of memory meanwhile.
  void Split(std::string_view line, std::vector<Run>& runs, std::string_view next = {});
  // A new input starts: what the lines before showed of their words is forgotten.
  void StartInput() { document_.Reset(); }
  // The same runs, each described with the evidence that decided it, on one line:
  //   Thai "dkiN" (...) | ASCII "Firefox" (...)
  std::string Explain(std::string_view line);
  // The same for the runs that the last Split gave for `line`, without deciding again.
  std::string Explain(std::string_view line, const std::vector<Run>& runs);

  // Chunks whose readings came from the cache, and all chunks split so far.
  std::uint64_t cacheHits() const { return cache_hits_; }
  std::uint64_t chunksSeen() const { return chunks_seen_; }

  const ThaiEvidence& thai() const { return thai_; }
  const LatinEvidence& latin() const { return latin_; }

  // For fitting the weights. The weights in use (the built-in ones for a word list, or
  // for the letter-pair model alone, until set), and new ones, which empty the cache.
  const FeatureVector& weights() const { return weights_; }
  void SetWeights(const FeatureVector& weights);
  // Every way to read each chunk of a line, with the totals of its features (its
  // pieces', the changes of reading inside the chunk, standing aside), for fitting the
  // weights: the cost of a reading of the line is the sum of its chunks' readings' costs
  // and SwitchAtSpace's weight at each change of reading from one chunk to the next,
  // where a chunk standing aside takes no part.
  struct Reading {
    FeatureVector features{};
    std::uint32_t cut[10] = {};  // its pieces [cut[i], cut[i + 1]), offsets in the chunk
    std::uint8_t pieces = 0;
    std::uint16_t thai = 0;      // bit i: piece i Thai
    bool aside = false;
    bool ends_thai = false;  // read as Thai at both ends by its neighbours (an abbreviation)
    bool firstThai() const { return ends_thai || (thai & 1); }
    bool lastThai() const { return ends_thai || (thai >> (pieces - 1) & 1); }
  };
  struct ChunkReadings {
    std::size_t begin = 0, end = 0;  // in the line
    std::vector<Reading> readings;
  };
  void Readings(std::string_view line, std::vector<ChunkReadings>& chunks);

  struct Choice;  // a way to read a chunk (defined with the splitter's code)

 private:
  struct Chunk;
  struct ChunkCache;
  // Whether the chunk of `line` that ends at `end` ends in a colon and the next chunk,
  // [next, next_end), has the shape of a URL or e-mail address, or is a format code:
  // the colon of a label. The feature that says so (its index in FeatureVector), or 0.
  static int ColonBeforeShape(std::string_view line, std::size_t end, std::size_t next, std::size_t next_end);
  template <typename OnOption>
  void ForEachOption(OnOption on_option) const;
  bool MaiMuanMayStartAWord(std::string_view text, std::size_t k) const;
  void Evaluate(Chunk& chunk);
  // The pieces of reading `reading` (first piece Thai << 1 | last piece Thai) of `c`, a
  // chunk of `line`: expanded from the cache's entry, or the chunk read again where the
  // cache kept only their cost.
  const Choice& PiecesOf(std::string_view line, Chunk& c, int reading);
  float SegmentCost(std::size_t begin, std::size_t end, bool thai);
  void Decide(std::string_view line, std::vector<Run>& runs, std::string_view next);
  void Collect(std::string_view line, std::vector<Chunk>& chunks, std::size_t& used);
  static Chunk& NewChunk(std::vector<Chunk>& chunks, std::size_t& used, std::size_t begin, std::size_t end);
  // What the scan of a line has found so far: whether it holds a message's choice (-1:
  // not known yet), a date pattern, and chunks that may be the fields of one.
  struct LineShapes {
    int holds_choice = -1;
    bool date_pattern = false, date_fields = false;
  };
  // Adds [i, e) of `line` as a chunk, with what its shape decides; `kinds` are those of
  // the codes of the space-delimited chunk it is cut from.
  void AddChunk(std::string_view line, std::size_t i, std::size_t e, unsigned kinds, std::vector<Chunk>& chunks,
                std::size_t& used, LineShapes& shapes);
  std::size_t CutAtFormatCodes(std::string_view line, std::size_t i, std::size_t e, unsigned kinds,
                               std::vector<Chunk>& chunks, std::size_t& used, LineShapes& shapes);
  // AddChunk, or for a record of fields between colons its Thai abbreviations apart.
  void AddRecordOrChunk(std::string_view line, std::size_t i, std::size_t e, unsigned kinds,
                        std::vector<Chunk>& chunks, std::size_t& used, LineShapes& shapes);
  std::size_t CutRecord(std::string_view line, std::size_t i, std::size_t e, unsigned kinds,
                        std::vector<Chunk>& chunks, std::size_t& used, LineShapes& shapes);
  // Cuts a list of keywords [i, e) of `line` (ตัวจัดการไฟล์;file;manager;) at the semicolons
  // that end its words; returns where the rest starts: e, or i when it is no such list.
  std::size_t CutKeywordList(std::string_view line, std::size_t i, std::size_t e, unsigned kinds,
                             std::vector<Chunk>& chunks, std::size_t& used, LineShapes& shapes);
  bool ByShape(std::string_view text) const;
  // Whether `text`, the chunk of `line` that ends at `end`, is a piece of markup or a
  // placeholder cut by a space (a brace, a variable, a tag's start or an attribute).
  bool MarkupByShape(std::string_view line, std::string_view text, std::size_t end) const;
  void StartChunk(std::string_view line, std::size_t begin, std::size_t end);
  // Describes `run`, a run of chunks_[k].
  std::string Describe(std::string_view line, const Run& run, std::size_t k);

  ThaiEvidence thai_;
  LatinEvidence latin_;
  FeatureVector weights_{};
  std::unique_ptr<ChunkCache> cache_;
  DocumentEvidence document_;
  float document_weight_;
  bool cache_stale_ = false;  // the weights changed since the cache was filled
  std::uint64_t cache_hits_ = 0, chunks_seen_ = 0;
  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;
  // The chunks of the line announced as the next one.
  std::vector<Chunk> ahead_;
  std::size_t ahead_used_ = 0;
  const char* ahead_line_ = nullptr;
  std::size_t ahead_size_ = 0;
  std::vector<int> chosen_;  // per chunk: the cell of its best choices taken, or -1 aside
  struct ViterbiStep {
    float total[2];       // the cheapest reading so far, by the state after the chunk
    std::int8_t cell[2];  // the cell taken (first * 2 + last), or -1 aside
    std::int8_t from[2];  // the state before, or 2: every chunk before stood aside
  };
  std::vector<ViterbiStep> viterbi_;
  // The segments of the chunk being evaluated: [begin, end) under one reading.
  struct Segment {
    std::uint64_t chunk = 0;  // chunk_number_ when priced
    std::uint32_t begin, end;
    bool thai;
    float cost;
  };
  static constexpr std::size_t kSegmentSlots = 128;
  std::vector<Segment> segments_ = std::vector<Segment>(kSegmentSlots);
  std::uint64_t chunk_number_ = 0;
  std::size_t segments_used_ = 0;
  std::string_view chunk_text_;
  bool chunk_stands_aside_ = false;  // the chunk read whole as ASCII is a number, URL or e-mail
  // The format codes of the chunk being evaluated, [begin, end) in it: never Thai.
  struct Span {
    std::uint32_t begin, end;
  };
  Span format_codes_[8];
  std::size_t format_codes_used_ = 0;
  bool OverlapsFormatCode(std::size_t begin, std::size_t end) const;
};

}  // namespace mixed
