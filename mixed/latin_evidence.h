// SPDX-License-Identifier: MIT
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

  // Takes a chunk of codes 33..126 for Features(); it must stay alive until the next.
  void NewChunk(std::string_view chunk);
  // The features of the chunk's codes [begin, end) read as ASCII, into
  // out[0..AsciiOneSign). Returns the feature of the AsciiOneSign block that is 1 (a
  // piece of one sign), or -1: the others are 0.
  int Features(std::size_t begin, std::size_t end, float* out);
  // The shape of `text`: "URL", "e-mail", "number", "file name", "identifier", or null.
  static const char* Shape(std::string_view text);
  // Whether `text`, a whole chunk, is a number or a URL with a scheme or www. (Sure),
  // or an e-mail address or a host with a path (Likely: keymapped Thai can take that
  // shape), as the text stands; otherwise None. Cheap for other text.
  enum class Aside { None, Likely, Sure };
  static Aside AsideShape(std::string_view text);

  // Whether `word` (letters and apostrophes) is in the word list as it is written, or
  // in lower case when it is capitalised or in capitals.
  bool Knows(std::string_view word) const;
  // Whether `word`, not in the list, is a listed word with an English ending or prefix
  // (Stem: licensees, relicensing) or two listed words of three letters or more joined
  // (Parts: copyleft, hereunder); otherwise None. Words in small letters, or capitalised,
  // or in capitals.
  enum class Near { None, Stem, Parts };
  Near Nearest(std::string_view word) const;

 private:
  double LetterCost(std::string_view letters) const;
  bool Contains(std::string_view word) const;

  // The word list's answer for the word of `size` letters at `at` in the chunk, asked
  // once for all the pieces of the chunk.
  struct Looked {
    std::uint64_t chunk = 0;
    std::uint32_t size = 0;
    bool known = false;
    Near near = Near::None;
    float pairs = 0;
  };
  const Looked& Look(std::size_t at, std::size_t size);
  void AddBody(std::size_t begin, std::size_t end, float* f);
  static void AddSign(char c, float* f);

  float pair_cost_[28][28] = {};
  std::string_view chunk_;
  std::uint64_t chunk_number_ = 0;
  std::vector<Looked> memo_;  // by the offset of the word in the chunk
  // The chunk's core, from its first to its last letter or digit, and its features.
  std::size_t core_begin_ = 0, core_end_ = 0;
  bool core_done_ = false;
  float core_[AsciiOneSign] = {};
  std::string pool_;                    // the words, each ended by '\n'
  // Open addressing: the word's hash in the high half, its pool offset + 1 in the low
  // half; 0 empty.
  std::vector<std::uint64_t> slots_;
  // A Bloom filter of the words: two bits of each word's hash.
  static constexpr std::size_t kFilterBits = std::size_t{1} << 20;
  std::vector<std::uint64_t> filter_;
  std::size_t word_count_ = 0;
};

}  // namespace mixed
