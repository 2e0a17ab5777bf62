// SPDX-License-Identifier: MIT
#include "mixed/thai_evidence.h"

#include <algorithm>
#include <cmath>
#include <thai/thinp.h>

#include "convert/tables.h"
#include "mixed/common_words.h"

namespace mixed {
namespace {

constexpr int kBoundary = 0, kDigit = 92, kSign = 93;

bool IsThaiDigit(int t) { return t >= 0xF0 && t <= 0xF9; }
bool IsLetter(int t) { return t >= 0xA1 && t <= 0xFB && !IsThaiDigit(t); }
bool IsLeadingVowel(int t) { return t >= 0xE0 && t <= 0xE4; }

// SARA AI MAIMUAN (ใ) starts only a fixed handful of words; what may follow it in
// them, in TIS-620 (ใหญ่ ใหม่ ให้ สะใภ้ ใช้ ใช่ ใฝ่ ใจ ใส่ ใส หลงใหล ใคร่ ใคร ใน ใด ใบ้
// ใบ ใต้ ใกล้ ใย). Its key is the ASCII full stop, so a full stop between Thai letters
// that makes none of them (ลบ.ฟุต, ชม./100) is no ใ.
constexpr const char* kAfterMaiMuan[] = {
    "\xCB\xAD\xE8", "\xCB\xC1\xE8", "\xCB\xE9", "\xC0\xE9", "\xAA\xE9", "\xAA\xE8", "\xBD\xE8",
    "\xA8",         "\xCA\xE8",     "\xCA",     "\xCB\xC5", "\xA4\xC3\xE8", "\xA4\xC3", "\xB9",
    "\xB4",         "\xBA\xE9",     "\xBA",     "\xB5\xE9", "\xA1\xC5\xE9", "\xC2"};
constexpr int kMaiMuan = 0xE3;

// Vowels and marks written after or over a consonant: none goes on a word of that list.
bool IsFollowingMark(int t) { return t == 0xD0 || (t >= 0xD1 && t <= 0xDA) || (t >= 0xE7 && t <= 0xEE); }

int Symbol(int t) {
  if (t < 0xA1) return kSign;
  if (IsThaiDigit(t)) return kDigit;
  return t - 0xA0;
}

}  // namespace

std::uint64_t ThaiEvidence::WordHash(const std::uint8_t* tis, std::size_t n) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ tis[i]) * 0x100000001B3ull;
  return h | 1;  // never 0, the empty slot
}

float ThaiEvidence::Rarity(const std::uint8_t* tis, std::size_t n) const {
  const std::uint64_t h = WordHash(tis, n);
  for (std::size_t i = h & (kCommonSlots - 1);; i = (i + 1) & (kCommonSlots - 1)) {
    if (common_[i] == h) return common_rarity_[i];
    if (common_[i] == 0) return kUncommonRarity;
  }
}

ThaiEvidence::ThaiEvidence(const std::string& dictionary) : dictionary_(dictionary) {
  // The common words, by a hash of their TIS-620 codes (U+0E01.. is 0xA1.. in order).
  common_.assign(kCommonSlots, 0);
  common_rarity_.assign(kCommonSlots, kUncommonRarity);
  int rank = 0;
  for (const char* word : detail::kCommonWords) {
    std::uint8_t tis[64];
    std::size_t n = 0;
    for (const auto* u = reinterpret_cast<const unsigned char*>(word); *u && n < sizeof tis; u += 3)
      tis[n++] = static_cast<std::uint8_t>(((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F)) - 0x0E00 + 0xA0);
    const std::uint64_t h = WordHash(tis, n);
    std::size_t i = h & (kCommonSlots - 1);
    while (common_[i] != 0 && common_[i] != h) i = (i + 1) & (kCommonSlots - 1);
    common_[i] = h;
    // The list is most common first: a word's rank stands for its frequency (Zipf).
    common_rarity_[i] = std::min(common_rarity_[i], static_cast<float>(std::log2(rank + 2.0)));
    ++rank;
  }
  for (int k = 0x21; k < 0x7F; ++k) {
    tis_[static_cast<std::size_t>(k)] = tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k));
    symbol_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(Symbol(tis_[static_cast<std::size_t>(k)]));
  }
  tis_[0x20] = 0x20;
  for (int k = 0x21; k < 0x7F; ++k) {
    const int t = tis_[static_cast<std::size_t>(k)];
    kind_[static_cast<std::size_t>(k)] = IsLetter(t) ? 1 : IsThaiDigit(t) ? std::uint64_t{1} << kDigitShift
                                                                        : std::uint64_t{1} << kSignShift;
  }
  // The rules ask for the character before; at the start of a piece that is a space.
  for (int p = 0x20; p < 0x7F; ++p)
    for (int k = 0x21; k < 0x7F; ++k)
      accept_[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] =
          th_isaccept(tis_[static_cast<std::size_t>(p)], tis_[static_cast<std::size_t>(k)], ISC_STRICT);
  // YAMAKKAN is Pali's, and KHO KHUAT, KHO KHON and LU are obsolete: Thai text today
  // holds none of them. Their keys are the underscore of access keys and identifiers
  // (_ชื่อ, พิมพ์_ภาพ), the closing bracket and brace ([$2], { $unit }/วินาที) and the
  // question mark.
  for (int k = 0x21; k < 0x7F; ++k) {
    const int t = tis_[static_cast<std::size_t>(k)];
    if (t == 0xEE || t == 0xA3 || t == 0xA5 || t == 0xC6)
      for (auto& after : accept_) after[static_cast<std::size_t>(k)] = false;
  }
  // SARA AM typed as NIKHAHIT and SARA AA, after the tone mark if any: the rules know
  // only SARA AM.
  for (int p = 0x20; p < 0x7F; ++p)
    for (int k = 0x21; k < 0x7F; ++k) {
      const int a = tis_[static_cast<std::size_t>(p)], b = tis_[static_cast<std::size_t>(k)];
      if ((a == 0xED && b == 0xD2) || (a >= 0xE8 && a <= 0xEB && b == 0xED))
        accept_[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] = true;
    }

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

bool ThaiEvidence::MaiMuanStartsAWord(std::string_view keymapped, std::size_t i) const {
  const std::size_t n = keymapped.size();
  auto tis_at = [&](std::size_t j) { return tis_[static_cast<unsigned char>(keymapped[j]) & 0x7F]; };
  for (const char* after : kAfterMaiMuan) {
    std::size_t j = i + 1;
    const auto* a = reinterpret_cast<const unsigned char*>(after);
    while (*a && j < n && tis_at(j) == *a) ++a, ++j;
    if (*a == 0 && (j == n || !IsFollowingMark(tis_at(j)))) return true;
  }
  return false;
}

bool ThaiEvidence::KeepsRules(std::string_view keymapped) const {
  unsigned prev = 0x20;
  for (std::size_t i = 0; i < keymapped.size(); ++i) {
    const unsigned k = static_cast<unsigned char>(keymapped[i]) & 0x7F;
    if (!accept_[prev][k]) return false;
    if (tis_[k] == kMaiMuan && i + 1 < keymapped.size() && !MaiMuanStartsAWord(keymapped, i)) return false;
    prev = k;
  }
  return !IsLeadingVowel(tis_[prev]);
}

bool ThaiEvidence::IsWord(std::string_view keymapped) const {
  std::uint8_t tis[16];
  const std::size_t n = keymapped.size();
  if (n < 2 || n > sizeof tis || !KeepsRules(keymapped)) return false;
  for (std::size_t i = 0; i < n; ++i) tis[i] = tis_[static_cast<unsigned char>(keymapped[i]) & 0x7F];
  bool whole = false;
  dictionary_.WordsFrom(tis, 0, n, [&](std::size_t end) { whole |= end == n; });
  return whole;
}

bool ThaiEvidence::AllInWords(std::string_view keymapped) {
  if (keymapped.empty() || !KeepsRules(keymapped)) return false;
  Scan(keymapped);
  const Step& last = BestCuts(0)[keymapped.size()];
  return last.key != kUnreached && (last.key >> 16) == 0 && (last.key & 0xFFFF) > 0;
}

void ThaiEvidence::Scan(std::string_view keymapped) {
  chunk_ = keymapped;
  const std::size_t n = keymapped.size();
  tis_codes_.resize(n);
  prefix_.resize(n + 1);
  prefix_[0] = Prefix{};
  Prefix sum;
  unsigned prev = 0x20;
  mai_muan_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned k = static_cast<unsigned char>(keymapped[i]) & 0x7F;
    tis_codes_[i] = tis_[k];
    sum.counts += kind_[k];
    if (i > 0) {
      sum.breaks += !accept_[prev][k];
      sum.pairs += pair_cost_[symbol_[prev]][symbol_[k]];
    }
    if (tis_[k] == kMaiMuan) mai_muan_.push_back(static_cast<std::uint32_t>(i));
    prefix_[i + 1] = sum;
    prev = k;
  }
  word_from_.resize(n);
  word_count_.assign(n, kNotLookedUp);
  words_used_ = 0;
  starts_used_ = 0;
}

void ThaiEvidence::LookUp(std::size_t i) {
  // No word of the dictionary is longer than kLongestWord: room for one ending at each.
  constexpr std::size_t kLongestWord = 64;
  const std::size_t from = words_used_;
  if (word_ends_.size() < from + kLongestWord) word_ends_.resize(2 * (from + kLongestWord));
  std::uint32_t* out = word_ends_.data() + from;
  std::size_t count = 0;
  dictionary_.WordsFrom(tis_codes_.data(), i, std::min(chunk_.size(), i + kLongestWord),
                        [&](std::size_t end) { out[count++] = static_cast<std::uint32_t>(end); });
  words_used_ = from + count;
  word_from_[i] = static_cast<std::uint32_t>(from);
  word_count_[i] = static_cast<std::uint16_t>(count);
}

const std::vector<ThaiEvidence::Step>& ThaiEvidence::BestCuts(std::size_t start) {
  for (int i = 0; i < starts_used_; ++i)
    if (start_of_[i] == start) return cuts_[i];
  const int slot = starts_used_ < kStarts ? starts_used_++ : static_cast<int>(start % kStarts);
  start_of_[slot] = start;
  std::vector<Step>& cuts = cuts_[slot];
  const std::size_t n = chunk_.size();
  cuts.resize(n + 1);
  std::fill(cuts.begin() + static_cast<std::ptrdiff_t>(start), cuts.end(), Step{});
  cuts[start].key = 0;
  auto relax = [&](std::size_t at, std::uint32_t key, std::size_t length, std::uint8_t kind) {
    if (key < cuts[at].key) cuts[at] = Step{key, static_cast<std::uint16_t>(length), kind};
  };
  for (std::size_t j = start; j < n; ++j) {
    const std::uint32_t key = cuts[j].key;
    if (key == kUnreached) continue;
    if (!IsLetter(tis_codes_[j])) {
      relax(j + 1, key, 1, SignStep);
      continue;
    }
    relax(j + 1, key + (1u << 16), 1, OutsideStep);
    if (word_count_[j] == kNotLookedUp) LookUp(j);
    for (std::uint32_t w = word_from_[j]; w < word_from_[j] + word_count_[j]; ++w)
      relax(word_ends_[w], key + 1, word_ends_[w] - j, WordStep);
  }
  return cuts;
}

void ThaiEvidence::Features(std::size_t begin, std::size_t end, float* f) {
  for (int i = 0; i < ThaiFeatureCount; ++i) f[i] = 0;
  const std::size_t n = end - begin;
  const auto first = static_cast<unsigned char>(chunk_[begin]) & 0x7F;
  const auto last = static_cast<unsigned char>(chunk_[end - 1]) & 0x7F;
  f[ThaiBias] = 1;
  f[ThaiCodes] = static_cast<float>(n);
  const std::uint64_t counts = prefix_[end].counts - prefix_[begin].counts;
  f[ThaiLetters] = static_cast<float>(counts & kCountMask);
  f[ThaiDigits] = static_cast<float>(counts >> kDigitShift & kCountMask);
  f[ThaiSigns] = static_cast<float>(counts >> kSignShift & kCountMask);
  // A leading vowel is written before its consonant: one at the end of a piece has none.
  f[ThaiBreaks] = static_cast<float>(prefix_[end].breaks - prefix_[begin + 1].breaks + !accept_[0x20][first] +
                                      IsLeadingVowel(tis_[last]));
  f[ThaiPairs] = static_cast<float>(prefix_[end].pairs - prefix_[begin + 1].pairs + pair_cost_[kBoundary][symbol_[first]] +
                                     pair_cost_[symbol_[last]][kBoundary]);
  // A ใ that starts none of its words in the piece breaks the rules too (what follows
  // the piece is not asked: an ASCII code after ใน is no vowel of it). A ใ at the end is
  // counted above, one before a code the rules reject there too.
  if (!mai_muan_.empty()) {
    const std::string_view piece_and_before = chunk_.substr(0, end);
    for (auto m = std::lower_bound(mai_muan_.begin(), mai_muan_.end(), begin); m != mai_muan_.end() && *m + 1 < end;
         ++m) {
      const unsigned at = *m, next = static_cast<unsigned char>(chunk_[at + 1]) & 0x7F;
      if (accept_[static_cast<unsigned char>(chunk_[at]) & 0x7F][next] && !MaiMuanStartsAWord(piece_and_before, at))
        f[ThaiBreaks] += 1;
    }
  }
  f[ThaiOneCode] = n == 1;
  f[ThaiTwoCodes] = n == 2;
  f[ThaiDigitsAndLetters] = f[ThaiDigits] > 0 && f[ThaiLetters] > 0;
  f[ThaiNumber] = f[ThaiLetters] == 0 && IsThaiDigit(tis_[first]) && IsThaiDigit(tis_[last]) &&
                   f[ThaiDigits] + f[ThaiSigns] == f[ThaiCodes];
  if (f[ThaiNumber] > 0)
    for (std::size_t i = begin; i < end; ++i) {
      const int t = tis_codes_[i];
      if (!IsThaiDigit(t) && t != ',' && t != '.' && t != '/') f[ThaiNumber] = 0;
    }
  if (f[ThaiLetters] == 0) return;
  // Only a piece that keeps the rules is looked for in the dictionary.
  if (f[ThaiBreaks] > 0) {
    f[ThaiNotLookedUp] = 1;
    return;
  }
  // The best cut's steps, then what they show, read from the first.
  const std::vector<Step>& cuts = BestCuts(begin);
  path_.clear();
  for (std::size_t j = end; j > begin; j -= cuts[j].length) path_.push_back(cuts[j]);
  int outside = 0, words = 0, in_words = 0, runs = 0, short_words = 0, long_word_letters = 0, common = 0;
  float rarity = 0;
  int run = 0;                  // letters outside just before, with no digit or sign between
  bool any_letter = false, first_outside = false, last_outside = false;
  bool run_after_word = false;  // that stretch follows a word's last letter directly
  bool first_run_open = false;  // the stretch of the first letter goes on to here
  bool lone_first = false, lone_last = false;
  std::size_t j = begin;
  for (auto step = path_.rbegin(); step != path_.rend(); j += step->length, ++step) {
    switch (step->kind) {
      case SignStep:  // a letter after a digit or sign starts a new stretch
        run = 0;
        run_after_word = first_run_open = false;
        break;
      case OutsideStep:
        if (run == 0) {
          ++runs;
          run_after_word = any_letter && !last_outside && IsLetter(tis_codes_[j - 1]);
        }
        ++run;
        ++outside;
        last_outside = true;
        lone_last = run == 1 && run_after_word;
        if (!any_letter) first_outside = first_run_open = true;
        any_letter = true;
        break;
      default:
        ++words;
        const float r = Rarity(tis_codes_.data() + j, step->length);
        common += r < kUncommonRarity;
        rarity += r;
        in_words += step->length;
        if (step->length <= 3) ++short_words;
        else long_word_letters += step->length;
        if (first_run_open && run == 1) lone_first = true;
        run = 0;
        last_outside = lone_last = run_after_word = first_run_open = false;
        any_letter = true;
    }
  }
  f[ThaiWords] = static_cast<float>(words);
  f[ThaiInWords] = static_cast<float>(in_words);
  f[ThaiOutside] = static_cast<float>(outside);
  f[ThaiOutsideRuns] = static_cast<float>(runs);
  f[ThaiFirstOutside] = first_outside;
  f[ThaiLastOutside] = last_outside;
  f[ThaiLoneFirst] = lone_first;
  f[ThaiLoneLast] = lone_last;
  f[ThaiShortWords] = static_cast<float>(short_words);
  f[ThaiLongWordLetters] = static_cast<float>(long_word_letters);
  f[ThaiCommonWords] = static_cast<float>(common);
  f[ThaiWordRarity] = rarity;
}

}  // namespace mixed
