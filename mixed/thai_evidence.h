// Evidence that a run of keymapped codes is Thai, read from the run's TIS-620 form with
// libthai: the input-sequence rules of WTT 2.0 (th_isaccept), the word breaker with its
// dictionary (th_brk_find_breaks), and a model of which character follows which, counted
// from the words of that same dictionary when it is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct _ThBrk;
struct _Trie;

namespace mixed {

class ThaiEvidence {
 public:
  // Loads libthai's dictionary from its default place. Without it (libthai-data not
  // installed) the character model is flat and DictionaryCoverage() answers -1.
  ThaiEvidence();
  ~ThaiEvidence();
  ThaiEvidence(const ThaiEvidence&) = delete;
  ThaiEvidence& operator=(const ThaiEvidence&) = delete;

  bool has_dictionary() const { return trie_ != nullptr; }

  struct Reading {
    double cost = 0;      // -log P of the run as Thai, in nats, violations included
    int violations = 0;   // places where WTT 2.0 rejects the character after the one before
  };
  // Reads the keymapped codes 33..126 of `keymapped` as Thai.
  Reading Read(std::string_view keymapped) const;

  struct Words {
    int words = 0;       // dictionary words of two or more letters
    int covered = 0;     // letters in them
    int letters = 0;     // Thai letters of the run (digits and signs not counted)
  };
  // How libthai's word breaker cuts the run's Thai letters, and which of the pieces are
  // words of its dictionary. All zero without a dictionary.
  Words DictionaryWords(std::string_view keymapped) const;

 private:
  static constexpr int kSymbols = 96;  // 0 boundary, 1..91 TIS-620 0xA1..0xFB, 92 digit, 93 punctuation
  std::array<std::array<float, kSymbols>, kSymbols> cost_{};
  _ThBrk* breaker_ = nullptr;
  _Trie* trie_ = nullptr;
};

}  // namespace mixed
