#include "mixed/thai_evidence.h"

#include <cmath>
#include <thai/thinp.h>

#include "convert/tables.h"

namespace mixed {
namespace {

constexpr int kBoundary = 0, kDigit = 92, kSign = 93;

bool IsThaiDigit(int t) { return t >= 0xF0 && t <= 0xF9; }
bool IsLetter(int t) { return t >= 0xA1 && t <= 0xFB && !IsThaiDigit(t); }
bool IsLeadingVowel(int t) { return t >= 0xE0 && t <= 0xE4; }

int Symbol(int t) {
  if (t < 0xA1) return kSign;
  if (IsThaiDigit(t)) return kDigit;
  return t - 0xA0;
}

}  // namespace

ThaiEvidence::ThaiEvidence(const std::string& dictionary) : dictionary_(dictionary) {
  for (int k = 0x21; k < 0x7F; ++k) {
    tis_[static_cast<std::size_t>(k)] = tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k));
    symbol_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(Symbol(tis_[static_cast<std::size_t>(k)]));
  }
  tis_[0x20] = 0x20;
  // The rules ask for the character before; at the start of a piece that is a space.
  for (int p = 0x20; p < 0x7F; ++p)
    for (int k = 0x21; k < 0x7F; ++k)
      accept_[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] =
          th_isaccept(tis_[static_cast<std::size_t>(p)], tis_[static_cast<std::size_t>(k)], ISC_STRICT);

  // Character pairs of the dictionary's words, each word between two boundaries.
  std::vector<std::vector<double>> pairs(kSymbols, std::vector<double>(kSymbols, 0));
  dictionary_.ForEachWord([&](const std::uint8_t* word, std::size_t n) {
    int prev = kBoundary;
    for (std::size_t i = 0; i < n; ++i) {
      const int s = Symbol(word[i]);
      pairs[prev][s] += 1;
      prev = s;
    }
    pairs[prev][kBoundary] += 1;
  });
  // Digits follow digits; signs are rare inside Thai and start over like a word.
  double letters = 0;
  for (int a = 0; a < kSymbols; ++a)
    for (int b = 1; b < kDigit; ++b) letters += pairs[a][b];
  const double scale = letters > 0 ? letters / 1000 : 1;
  for (int a = 0; a < kSymbols; ++a) {
    pairs[a][kDigit] += 0.5 * scale / 100;
    pairs[a][kSign] += 2 * scale / 100;
  }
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
  pairs[kDigit][kSign] += 10 * scale;
  for (int b = 0; b < kSymbols; ++b) pairs[kSign][b] = pairs[kBoundary][b];
  pairs[kSign][kBoundary] += 30 * scale;
  // P(b | a) with add-k smoothing towards how often b occurs at all.
  std::vector<double> unigram(kSymbols, 1);
  double total = kSymbols;
  for (int a = 0; a < kSymbols; ++a)
    for (int b = 0; b < kSymbols; ++b) unigram[b] += pairs[a][b], total += pairs[a][b];
  for (int a = 0; a < kSymbols; ++a) {
    double row = 0;
    for (int b = 0; b < kSymbols; ++b) row += pairs[a][b];
    for (int b = 0; b < kSymbols; ++b)
      pair_cost_[a][b] = static_cast<float>(-std::log((pairs[a][b] + unigram[b] / total) / (row + 1)));
  }
}

void ThaiEvidence::Scan(std::string_view keymapped) {
  chunk_ = keymapped;
  const std::size_t n = keymapped.size();
  tis_codes_.resize(n);
  letters_.assign(n + 1, 0);
  digits_.assign(n + 1, 0);
  signs_.assign(n + 1, 0);
  breaks_.assign(n + 1, 0);
  pairs_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<unsigned char>(keymapped[i]) & 0x7F;
    const int t = tis_[k];
    tis_codes_[i] = static_cast<std::uint8_t>(t);
    letters_[i + 1] = letters_[i] + IsLetter(t);
    digits_[i + 1] = digits_[i] + IsThaiDigit(t);
    signs_[i + 1] = signs_[i] + (t < 0xA1);
    if (i > 0) {
      const auto p = static_cast<unsigned char>(keymapped[i - 1]) & 0x7F;
      breaks_[i + 1] = breaks_[i] + !accept_[p][k];
      pairs_[i + 1] = pairs_[i] + pair_cost_[symbol_[p]][symbol_[k]];
    }
  }
  word_from_.assign(n + 1, 0);
  word_ends_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    word_from_[i] = static_cast<std::uint32_t>(word_ends_.size());
    if (IsLetter(tis_codes_[i]))
      dictionary_.WordsFrom(tis_codes_.data(), i, n,
                            [&](std::size_t end) { word_ends_.push_back(static_cast<std::uint32_t>(end)); });
  }
  word_from_[n] = static_cast<std::uint32_t>(word_ends_.size());
  starts_used_ = 0;
}

const std::vector<ThaiEvidence::Cut>& ThaiEvidence::CutsFrom(std::size_t start) {
  for (int i = 0; i < starts_used_; ++i)
    if (start_of_[i] == start) return cuts_[i];
  const int slot = starts_used_ < kStarts ? starts_used_++ : static_cast<int>(start % kStarts);
  start_of_[slot] = start;
  std::vector<Cut>& cuts = cuts_[slot];
  const std::size_t n = chunk_.size();
  cuts.assign(n + 1, Cut{});
  cuts[start].reached = true;
  auto relax = [&](std::size_t at, const Cut& c) {
    Cut& t = cuts[at];
    if (!t.reached || c.outside < t.outside || (c.outside == t.outside && c.words < t.words)) t = c;
  };
  for (std::size_t j = start; j < n; ++j) {
    const Cut here = cuts[j];
    if (!here.reached) continue;
    if (!IsLetter(tis_codes_[j])) {
      Cut c = here;
      c.run = 0;  // a letter after a digit or sign starts a new stretch
      c.run_after_word = c.first_run_open = false;
      relax(j + 1, c);
      continue;
    }
    Cut out = here;
    out.runs += here.run == 0;
    out.run_after_word = here.run == 0 ? here.any_letter && !here.last_outside && IsLetter(tis_codes_[j - 1])
                                       : here.run_after_word;
    ++out.run;
    ++out.outside;
    out.last_outside = true;
    out.lone_last = out.run == 1 && out.run_after_word;
    if (!here.any_letter) out.first_outside = out.first_run_open = true;
    out.any_letter = true;
    relax(j + 1, out);
    for (std::uint32_t w = word_from_[j]; w < word_from_[j + 1]; ++w) {
      const auto letters = static_cast<std::int32_t>(word_ends_[w] - j);
      Cut in = here;
      ++in.words;
      in.in_words += letters;
      if (letters <= 3) ++in.short_words;
      else in.long_word_letters += letters;
      in.run = 0;
      in.last_outside = in.lone_last = in.run_after_word = false;
      in.lone_first = here.lone_first || (here.first_run_open && here.run == 1);
      in.first_run_open = false;
      in.any_letter = true;
      relax(word_ends_[w], in);
    }
  }
  return cuts;
}

void ThaiEvidence::Features(std::size_t begin, std::size_t end, float* f) {
  for (int i = 0; i < kThaiFeatureCount; ++i) f[i] = 0;
  const std::size_t n = end - begin;
  const auto first = static_cast<unsigned char>(chunk_[begin]) & 0x7F;
  const auto last = static_cast<unsigned char>(chunk_[end - 1]) & 0x7F;
  f[kThaiBias] = 1;
  f[kThaiCodes] = static_cast<float>(n);
  f[kThaiLetters] = static_cast<float>(letters_[end] - letters_[begin]);
  f[kThaiDigits] = static_cast<float>(digits_[end] - digits_[begin]);
  f[kThaiSigns] = static_cast<float>(signs_[end] - signs_[begin]);
  // A leading vowel is written before its consonant: one at the end of a piece has none.
  f[kThaiBreaks] = static_cast<float>(breaks_[end] - breaks_[begin + 1] + !accept_[0x20][first] +
                                      IsLeadingVowel(tis_[last]));
  f[kThaiPairs] = static_cast<float>(pairs_[end] - pairs_[begin + 1] + pair_cost_[kBoundary][symbol_[first]] +
                                     pair_cost_[symbol_[last]][kBoundary]);
  f[kThaiOneCode] = n == 1;
  f[kThaiTwoCodes] = n == 2;
  f[kThaiDigitsAndLetters] = f[kThaiDigits] > 0 && f[kThaiLetters] > 0;
  f[kThaiNumber] = f[kThaiLetters] == 0 && IsThaiDigit(tis_[first]) && IsThaiDigit(tis_[last]) &&
                   f[kThaiDigits] + f[kThaiSigns] == f[kThaiCodes];
  if (f[kThaiNumber] > 0)
    for (std::size_t i = begin; i < end; ++i) {
      const int t = tis_codes_[i];
      if (!IsThaiDigit(t) && t != ',' && t != '.' && t != '/') f[kThaiNumber] = 0;
    }
  if (f[kThaiLetters] == 0) return;
  const Cut& c = CutsFrom(begin)[end];
  f[kThaiWords] = static_cast<float>(c.words);
  f[kThaiInWords] = static_cast<float>(c.in_words);
  f[kThaiOutside] = static_cast<float>(c.outside);
  f[kThaiOutsideRuns] = static_cast<float>(c.runs);
  f[kThaiFirstOutside] = c.first_outside;
  f[kThaiLastOutside] = c.last_outside;
  f[kThaiLoneFirst] = c.lone_first;
  f[kThaiLoneLast] = c.lone_last;
  f[kThaiShortWords] = static_cast<float>(c.short_words);
  f[kThaiLongWordLetters] = static_cast<float>(c.long_word_letters);
}

}  // namespace mixed
