// Evidence that a run of codes is real ASCII as it stands: English (or other Latin)
// words from a word list of the distribution, a letter-pair model of English, and the
// shapes of numbers, URLs, e-mail addresses, file names and identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/features.h"

namespace mixed {

class LatinEvidence {
 public:
  // Reads the word list at `word_list` (one word a line; empty: none) and counts its
  // letter pairs. When it cannot be read, the built-in letter-pair model is used and
  // no word is known.
  explicit LatinEvidence(const std::string& word_list);

  std::size_t words() const { return word_count_; }

  // The features of `text` read as ASCII, into out[0..kAsciiFeatureCount).
  void Features(std::string_view text, float* out);
  // Its shape: "URL", "e-mail", "number", "file name", "identifier", or null.
  static const char* Shape(std::string_view text);
  // Forgets the words looked up for the chunk before; pieces of one chunk share them.
  void NewChunk() { memo_used_ = 0; }

  // Whether `word` (letters and apostrophes) is in the word list as it is written, or
  // in lower case when it is capitalised or in capitals.
  bool Knows(std::string_view word) const;

 private:
  double LetterCost(std::string_view letters) const;
  bool Contains(std::string_view word) const;

  struct Looked {
    const char* at;
    std::size_t size;
    bool known;
    float pairs;
  };
  const Looked& Look(std::string_view word);

  float pair_cost_[28][28] = {};
  static constexpr int kMemo = 32;
  Looked memo_[kMemo] = {};
  int memo_used_ = 0;
  std::string pool_;                    // the words, each ended by '\n'
  std::vector<std::uint32_t> slots_;    // open addressing: pool offset + 1, 0 = empty
  std::size_t word_count_ = 0;
};

}  // namespace mixed
