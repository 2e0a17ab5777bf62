// SPDX-License-Identifier: MIT
// Evidence that a piece of keymapped codes is Thai, read from its TIS-620 form with
// libthai: the input-sequence rules of WTT 2.0 (th_isaccept, asked once for every pair
// of codes and kept in a table), with two of Thai spelling added (ใ starts only its
// few words; the obsolete letters and YAMAKKAN are not written), the words of libthai's
// dictionary (the best cut of the piece's letters into them), and a model of which
// character follows which, counted from those same words, and how common those words
// are in interface text (their rank in mixed/common_words.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mixed/features.h"
#include "mixed/thai_dictionary.h"

namespace mixed {

class ThaiEvidence {
 public:
  // Reads the dictionary at `dictionary` (empty or unreadable: no dictionary, a flat
  // character model, and no word features).
  explicit ThaiEvidence(const std::string& dictionary = ThaiDictionary::DefaultPath());

  bool hasDictionary() const { return !dictionary_.empty(); }
  std::size_t dictionaryWords() const { return dictionary_.words(); }

  // Whether keymapped codes 33..126 read as Thai keep the input rules throughout.
  bool KeepsRules(std::string_view keymapped) const;

  // Whether keymapped codes (at most 16) read as Thai are one word of the dictionary.
  bool IsWord(std::string_view keymapped) const;
  // Whether keymapped codes read as Thai keep the rules and are words of the dictionary
  // throughout. Scans them: the next Features() needs a Scan of its own.
  bool AllInWords(std::string_view keymapped);
  // Whether a Thai word may start with the keymapped code (not with a tone mark or a
  // vowel written above, below or after its consonant).
  bool MayStartWord(char key) const { return accept_[0x20][static_cast<unsigned char>(key) & 0x7F]; }

  // Whether the code at keymapped[i], read as ใ (its key is the ASCII full stop),
  // starts one of the few words it starts, as far as the codes go.
  bool MaiMuanStartsAWord(std::string_view keymapped, std::size_t i) const;

  // Prepares a chunk of keymapped codes 33..126 for Features(). The chunk must stay
  // alive until the next Scan.
  void Scan(std::string_view keymapped);
  // The features of the scanned chunk's codes [begin, end) read as Thai, into
  // out[0..ThaiFeatureCount).
  void Features(std::size_t begin, std::size_t end, float* out);

 private:
  // The best cut of the letters of [start, j) into dictionary words and letters outside
  // them, for every j: fewest letters outside, then fewest words, the first found of
  // equals. Each j keeps the cost of the best and the step that reached it.
  static constexpr std::uint32_t kUnreached = 0xFFFFFFFF;
  enum : std::uint8_t { SignStep, OutsideStep, WordStep };
  struct Step {
    std::uint32_t key = kUnreached;  // letters outside << 16 | words: the lower the better
    std::uint16_t length = 0;        // codes of the step into j: a word's letters, or 1
    std::uint8_t kind = SignStep;
  };
  const std::vector<Step>& BestCuts(std::size_t start);

  ThaiDictionary dictionary_;
  // The words of mixed/common_words.h, by a hash of their TIS-620 codes.
  static constexpr std::size_t kCommonSlots = 4096;
  std::vector<std::uint64_t> common_;
  std::vector<float> common_rarity_;  // log2(rank + 2) of the word in each slot
  // The rarity of a word the list lacks: above that of its last word.
  static constexpr float kUncommonRarity = 11;
  static std::uint64_t WordHash(const std::uint8_t* tis, std::size_t n);
  // The rarity of the dictionary word tis[0, n): log2(its rank in the list + 2), or
  // kUncommonRarity.
  float Rarity(const std::uint8_t* tis, std::size_t n) const;
  static constexpr int kSymbols = 94;  // 0 boundary, 1..91 TIS-620 0xA1..0xFB, 92 digit, 93 sign
  std::array<std::uint8_t, 128> symbol_{};   // by keymapped code
  std::array<std::uint8_t, 128> tis_{};      // by keymapped code
  std::array<std::array<float, kSymbols>, kSymbols> pair_cost_{};
  std::array<std::array<bool, 128>, 128> accept_{};  // [previous code, or 0x20 at the start][code]

  // The dictionary words starting at code i of the chunk, looked up at the first need:
  // their ends, word_ends_[word_from_[i]..word_from_[i] + word_count_[i]).
  void LookUp(std::size_t i);

  // The scanned chunk: prefix counts over its codes, and the dictionary words starting
  // at its codes.
  std::string_view chunk_;
  std::vector<std::uint8_t> tis_codes_;
  // Totals over the codes before i: letters, Thai digits and signs in one word
  // (kDigitShift, kSignShift), the places the rules reject, the character pairs' costs.
  static constexpr int kDigitShift = 21, kSignShift = 42;
  static constexpr std::uint64_t kCountMask = (std::uint64_t{1} << kDigitShift) - 1;
  struct Prefix {
    std::uint64_t counts = 0;
    std::int32_t breaks = 0;
    float pairs = 0;
  };
  std::vector<Prefix> prefix_;
  std::vector<std::uint32_t> mai_muan_;  // where the chunk's codes read as ใ
  std::array<std::uint64_t, 128> kind_{};  // by keymapped code: 1, 1 << kDigitShift or 1 << kSignShift
  std::vector<std::uint32_t> word_from_;
  std::vector<std::uint16_t> word_count_;  // kNotLookedUp before the first need
  static constexpr std::uint16_t kNotLookedUp = 0xFFFF;
  std::vector<std::uint32_t> word_ends_;  // of which words_used_ hold this chunk's
  std::size_t words_used_ = 0;
  static constexpr int kStarts = 12;
  std::size_t start_of_[kStarts] = {};
  std::vector<Step> cuts_[kStarts];
  std::vector<Step> path_;  // the steps of one best cut, last first
  int starts_used_ = 0;
};

}  // namespace mixed
