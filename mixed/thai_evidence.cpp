#include "mixed/thai_evidence.h"

#include <cmath>
#include <thai/thbrk.h>
#include <thai/thinp.h>
#include <thai/thwchar.h>
#include <datrie/trie.h>
#include <vector>

#include "convert/tables.h"

namespace mixed {
namespace {

constexpr int kBoundary = 0, kDigit = 92, kPunctuation = 93;

// The TIS-620 code that keymapped code k stands for; codes outside 33..126 are no
// part of a run and never reach here.
std::uint8_t ToTIS(unsigned char k) { return tis::kTables.KeyToTIS(k); }

bool IsThaiDigit(int t) { return t >= 0xF0 && t <= 0xF9; }
bool IsLeadingVowel(int t) { return t >= 0xE0 && t <= 0xE4; }

int Symbol(int t) {
  if (t < 0xA1) return kPunctuation;
  if (IsThaiDigit(t)) return kDigit;
  return t - 0xA0;
}

struct Counts {
  std::vector<std::vector<double>> pairs = std::vector<std::vector<double>>(96, std::vector<double>(96, 0));
};

Bool CountWord(const AlphaChar* key, TrieData, void* user) {
  auto& counts = *static_cast<Counts*>(user);
  int prev = kBoundary;
  for (; *key; ++key) {
    const thchar_t t = th_uni2tis(static_cast<thwchar_t>(*key));
    if (t < 0xA1 || t > 0xFB) return TRUE;  // not a Thai letter: the rest of the word is skipped
    const int s = Symbol(t);
    counts.pairs[prev][s] += 1;
    prev = s;
  }
  counts.pairs[prev][kBoundary] += 1;
  return TRUE;
}

}  // namespace

ThaiEvidence::ThaiEvidence() {
  // libthai's own dictionary, found where libthai looks for it.
  breaker_ = th_brk_new(nullptr);
  const char* dictionary = std::getenv("LIBTHAI_DICTDIR");
  const std::string path = std::string(dictionary ? dictionary : "/usr/share/libthai") + "/thbrk.tri";
  trie_ = trie_new_from_file(path.c_str());

  Counts counts;
  if (trie_) trie_enumerate(trie_, CountWord, &counts);
  // Digits follow digits; punctuation is rare inside Thai and starts over like a word.
  auto& pairs = counts.pairs;
  double letters = 0;
  for (int a = 0; a < kSymbols; ++a)
    for (int b = 1; b < kDigit; ++b) letters += pairs[a][b];
  const double scale = letters > 0 ? letters / 1000 : 1;
  for (int a = 0; a < kSymbols; ++a) {
    pairs[a][kDigit] += 0.5 * scale / 100;
    pairs[a][kPunctuation] += 2 * scale / 100;
  }
  // Thai numbers stand as words of their own.
  pairs[kBoundary][kDigit] += 20 * scale;
  // MAIYAMOK repeats the word before it and PAIYANNOI abbreviates it: both follow a
  // word (or stand alone after a space) and end it. Dictionary words hold neither.
  for (const int mark : {Symbol(0xE6), Symbol(0xCF)}) {
    for (int a = 1; a < kDigit; ++a) pairs[a][mark] += pairs[a][kBoundary] / 4;
    pairs[kBoundary][mark] += 10 * scale;
    pairs[mark][kBoundary] += 60 * scale;
  }
  pairs[kDigit][kDigit] += 60 * scale;
  pairs[kDigit][kBoundary] += 30 * scale;
  pairs[kDigit][kPunctuation] += 10 * scale;
  for (int b = 0; b < kSymbols; ++b) pairs[kPunctuation][b] = pairs[kBoundary][b];
  pairs[kPunctuation][kBoundary] += 30 * scale;

  // P(b | a) with add-k smoothing towards how often b occurs at all.
  std::vector<double> unigram(kSymbols, 1);
  double total = kSymbols;
  for (int a = 0; a < kSymbols; ++a)
    for (int b = 0; b < kSymbols; ++b) unigram[b] += pairs[a][b], total += pairs[a][b];
  for (int a = 0; a < kSymbols; ++a) {
    double row = 0;
    for (int b = 0; b < kSymbols; ++b) row += pairs[a][b];
    for (int b = 0; b < kSymbols; ++b)
      cost_[a][b] = static_cast<float>(-std::log((pairs[a][b] + unigram[b] / total) / (row + 1)));
  }
}

ThaiEvidence::~ThaiEvidence() {
  if (trie_) trie_free(trie_);
  if (breaker_) th_brk_delete(breaker_);
}

ThaiEvidence::Reading ThaiEvidence::Read(std::string_view keymapped) const {
  Reading r;
  int prev_symbol = kBoundary;
  thchar_t prev = ' ';
  double cost = 0;
  for (const char c : keymapped) {
    const thchar_t t = ToTIS(static_cast<unsigned char>(c));
    const int s = Symbol(t);
    cost += cost_[prev_symbol][s];
    if (!th_isaccept(prev, t, ISC_STRICT)) ++r.violations;
    prev_symbol = s;
    prev = t;
  }
  cost += cost_[prev_symbol][kBoundary];
  // A leading vowel is written before its consonant: one at the end of a run has none.
  if (IsLeadingVowel(prev)) ++r.violations;
  r.cost = cost;
  return r;
}

ThaiEvidence::Words ThaiEvidence::DictionaryWords(std::string_view keymapped) const {
  Words w;
  if (!trie_ || !breaker_) return w;
  // The Thai letters of the run as one TIS-620 string; digits and punctuation end a word.
  std::vector<thchar_t> text;
  text.reserve(keymapped.size() + 1);
  for (const char c : keymapped) {
    const thchar_t t = ToTIS(static_cast<unsigned char>(c));
    text.push_back(t >= 0xA1 && !IsThaiDigit(t) ? t : ' ');
  }
  text.push_back(0);
  std::vector<int> breaks(text.size() + 1);
  const int n = th_brk_find_breaks(breaker_, text.data(), breaks.data(), breaks.size());
  breaks.resize(static_cast<std::size_t>(n));
  breaks.push_back(static_cast<int>(text.size() - 1));
  std::size_t start = 0;
  std::vector<AlphaChar> key;
  for (const int end : breaks) {
    // A segment may hold spaces where digits or punctuation stood: take its letters only.
    std::size_t b = start;
    while (b < static_cast<std::size_t>(end)) {
      while (b < static_cast<std::size_t>(end) && text[b] == ' ') ++b;
      std::size_t e = b;
      while (e < static_cast<std::size_t>(end) && text[e] != ' ') ++e;
      if (e > b) {
        w.letters += static_cast<int>(e - b);
        key.assign(text.begin() + static_cast<long>(b), text.begin() + static_cast<long>(e));
        for (auto& k : key) k = th_tis2uni(static_cast<thchar_t>(k));
        key.push_back(0);
        if (e - b >= 2 && trie_retrieve(trie_, key.data(), nullptr)) {
          ++w.words;
          w.covered += static_cast<int>(e - b);
        }
      }
      b = e;
    }
    start = static_cast<std::size_t>(end);
  }
  return w;
}

}  // namespace mixed
