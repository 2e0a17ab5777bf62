// SPDX-License-Identifier: MIT
#include "mixed/latin_evidence.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "mixed/char_set.h"
#include "mixed/letter_pairs.h"

namespace mixed {
namespace {

// Plain range tests give the same answer in any locale and take a negative char, which the
// functions of <cctype> do not.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsLower(c) || IsUpper(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c + 32) : c; }
// kShapeCodes is a quick test for Features(): a piece with none of these codes can only have the
// shape of an identifier.
constexpr CharSet kPunctuation(".,:;!?"), kBrackets("()[]\"'"), kJoiners("-/_@&+"), kInsideWord("'-./&@_"),
    kOpening("([{\"'<`"), kNumberJoints(",.:/-x"), kShapeCodes("./0123456789");

// Xors in a byte, then multiplies, in the manner of FNV-1a. The last shift folds high bits into
// the low ones, which choose the slot in the word table. The constructor and Contains() must hash
// alike, or stored words are not found.
std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

// host: labels of letters, digits and hyphens joined by dots, the last of 2..6 letters.
bool IsHost(std::string_view s) {
  // Splits at the last full stop: example.org gives the label example and the ending org. A stop
  // at the very start leaves no label and is refused.
  const auto dot = s.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const auto tld = s.substr(dot + 1);
  if (tld.size() < 2 || tld.size() > 6) return false;
  for (const char c : tld)
    if (!IsLetter(c)) return false;
  // Starting as if after a full stop refuses a leading stop by the same test as two in a row. The
  // check after the loop refuses a stop just before the last one (a..com).
  char prev = '.';
  for (const char c : s.substr(0, dot)) {
    if (!(IsAlnum(c) || c == '-' || c == '.')) return false;
    if (c == '.' && prev == '.') return false;
    prev = c;
  }
  return prev != '.';
}

// substr() cuts the length to what `s` has, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool IsUrl(std::string_view s) {
  // Whatever follows a scheme is accepted unread, but a scheme with nothing after it is no URL.
  for (const std::string_view scheme : {"http://", "https://", "ftp://", "file://"})
    if (StartsWith(s, scheme)) return s.size() > scheme.size();
  std::string_view host = s.substr(0, s.find('/'));
  if (StartsWith(host, "www.")) return IsHost(host);
  // A bare host with a path: example.org/page
  return host.size() < s.size() && IsHost(host);
}

bool IsEmail(std::string_view s) {
  const auto at = s.find('@');
  // Exactly one at sign, with something before it.
  if (at == std::string_view::npos || at == 0 || s.find('@', at + 1) != std::string_view::npos) return false;
  for (const char c : s.substr(0, at))
    if (!(IsAlnum(c) || c == '.' || c == '_' || c == '-' || c == '+')) return false;
  return IsHost(s.substr(at + 1));
}

// 12, 1,234.50, 3.5%, 10:30, 25/12/2024, 02-123-4567, +66, -5, $20
bool IsNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == '$' || s[i] == '#')) ++i;
  if (i >= s.size() || !IsDigit(s[i])) return false;
  // Each round takes a run of digits, then one joint that must have a digit after it. 3.5% takes 3
  // and the full stop, then 5, and ends at the per cent sign; 10: and 1,,2 fail for want of that
  // digit.
  while (i < s.size()) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == s.size()) return true;
    if (s[i] == '%' && i + 1 == s.size()) return true;
    if (!kNumberJoints.Has(s[i])) return false;
    ++i;
    if (i >= s.size() || !IsDigit(s[i])) return false;
  }
  return true;
}

// readme.txt, main.cpp, docs/index.html, /usr/share/dict
bool IsFileName(std::string_view s) {
  bool dot_ext = false, slash = false;
  const auto dot = s.rfind('.');
  // An extension has one to four codes and a name before it, so .profile has none.
  if (dot != std::string_view::npos && dot > 0 && s.size() - dot - 1 >= 1 && s.size() - dot - 1 <= 4) {
    dot_ext = true;
    for (const char c : s.substr(dot + 1))
      if (!IsAlnum(c)) dot_ext = false;
    // The extension must start with a small letter or a digit: a.txt has one, A.B does not.
    if (dot_ext && !IsLower(s[dot + 1]) && !IsDigit(s[dot + 1])) dot_ext = false;
  }
  for (const char c : s) {
    if (c == '/') slash = true;
    else if (!(IsAlnum(c) || c == '_' || c == '-' || c == '.' || c == '~')) return false;
  }
  if (slash) {
    // Path components of letters: at least two of them, each starting with a letter or a dot.
    int parts = 0;
    // Empty components are skipped, so the leading solidus of /usr/share/dict adds none and it
    // counts three. The step to e + 1 passes the size after the last component, which ends the
    // loop.
    std::size_t b = 0;
    while (b <= s.size()) {
      auto e = s.find('/', b);
      if (e == std::string_view::npos) e = s.size();
      if (e > b) {
        if (!(IsLetter(s[b]) || s[b] == '.' || s[b] == '_' || s[b] == '~')) return false;
        ++parts;
      }
      b = e + 1;
    }
    // Two words with a solidus between them (and/or) are no path: it must also start with a
    // solidus, a tilde or a full stop, or end in an extension.
    return parts >= 2 && (s[0] == '/' || s[0] == '~' || s[0] == '.' || dot_ext);
  }
  return dot_ext && IsLetter(s[0]);
}

// snake_case, x86_64, utf8, mp3, getValue(), --help, -f
bool IsIdentifier(std::string_view s) {
  // A long option: small letters and hyphens, the first after the two hyphens a letter, so a row
  // of hyphens alone fails.
  if (s.size() >= 3 && s.substr(0, 2) == "--") {
    for (const char c : s.substr(2))
      if (!(IsLower(c) || c == '-')) return false;
    return IsLower(s[2]);
  }
  if (s.size() == 2 && s[0] == '-') return IsLetter(s[1]);
  std::size_t end = s.size();
  const bool call = end > 2 && s.substr(end - 2) == "()";
  // The brackets of a call are taken off, so that the loop below sees the name alone.
  if (call) end -= 2;
  if (end == 0 || !(IsLetter(s[0]) || s[0] == '_')) return false;
  bool underscore = false;
  // The place of the first digit, or `end` while there is none. In mp3 it is 2, leaving one final
  // digit, which passes; a plain word keeps it at `end` and is no identifier without an underscore
  // or a call.
  std::size_t digits_from = end;
  for (std::size_t j = 0; j < end; ++j) {
    const char c = s[j];
    if (c == '_') underscore = true;
    else if (IsDigit(c)) digits_from = std::min(digits_from, j);
    else if (!IsLetter(c)) return false;
    else if (digits_from < j && !underscore) return false;  // letters after digits: only with underscores
  }
  // Letters ending in a few digits (mp3, utf8, x86), or words joined by underscores.
  return underscore || call || (digits_from < end && end - digits_from <= 4);
}

}  // namespace

LatinEvidence::LatinEvidence(const std::string& word_list) {
  // The built-in costs go in first, so that each early return below leaves a usable model. Index 0
  // is the edge of a word, 1 to 26 are the letters and 27 is the apostrophe.
  for (int a = 0; a < 28; ++a)
    for (int b = 0; b < 28; ++b) pair_cost_[a][b] = static_cast<float>(detail::kLetterPairCost[a][b]) / 10;
  if (word_list.empty()) return;
  std::FILE* f = std::fopen(word_list.c_str(), "rb");
  if (!f) return;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) pool_.append(buffer, got);
  std::fclose(f);
  // A last line without its newline gets one: the loops below rely on find() meeting a newline
  // after each word, and the words appended next would otherwise run into it.
  if (!pool_.empty() && pool_.back() != '\n') pool_.push_back('\n');
  // Words of interfaces that a dictionary of English lacks: the names of keys
  // (Ctrl-คลิก), a few of the web's, those of common kinds of file (gif, jpg) and units
  // of screens (px, fps).
  if (!pool_.empty())
    pool_.append(
        "Ctrl\nEsc\nCmd\nBackspace\nPgUp\nPgDn\nconfig\nhttps\nwebpage\npopup\n"
        "gif\njpg\njpeg\npng\npdf\nsvg\nhtml\ncss\njson\nxml\ntxt\ncsv\nwebp\nico\nbmp\ntiff\nogg\nwav\n"
        "docx\nxlsx\npptx\nodt\nods\npx\nfps\n");

  // Keep the words of letters and apostrophes; count their letter pairs as we go.
  std::string kept;
  kept.reserve(pool_.size());
  // pairs[a][b] counts how often b follows a, with 0 for the start or end of a word.
  double pairs[28][28] = {};
  std::size_t b = 0;
  while (b < pool_.size()) {
    const auto e = pool_.find('\n', b);
    std::string_view word(pool_.data() + b, e - b);
    // The file is read as bytes, so lines that end in CR LF still carry the CR here.
    if (!word.empty() && word.back() == '\r') word.remove_suffix(1);
    b = e + 1;
    bool plain = !word.empty();
    for (const char c : word) plain &= IsLetter(c) || c == '\'';
    if (!plain) continue;
    kept.append(word).push_back('\n');
    ++word_count_;
    int prev = 0;
    for (const char c : word) {
      // The word cat counts the pairs 0-3, 3-1 and 1-20 here, and 20-0 after the loop for its end.
      const int s = c == '\'' ? 27 : Lower(c) - 'a' + 1;
      pairs[prev][s] += 1;
      prev = s;
    }
    pairs[prev][0] += 1;
  }
  // From here on offsets are into the kept words, one after another, each ended by a newline. The
  // table stores such offsets, so the pool must not change after it is built.
  pool_ = std::move(kept);
  pool_.shrink_to_fit();
  // With no usable word the table stays empty, which Contains() takes as no word known, and the
  // built-in costs stay.
  if (word_count_ == 0) return;

  // Each symbol starts at a count of one, and the total at 28 to match, so that a symbol never
  // seen still has a share above zero and the logarithm below stays finite.
  double unigram[28], total = 28;
  for (int s = 0; s < 28; ++s) {
    unigram[s] = 1;
    for (int a = 0; a < 28; ++a) unigram[s] += pairs[a][s];
    total += unigram[s] - 1;
  }
  // The cost is the negative logarithm of the chance that s follows a. One extra count per row is
  // shared out by the symbols' overall frequency, so each row's chances add up to 1, and a row
  // with no counts falls back on those frequencies.
  for (int a = 0; a < 28; ++a) {
    double row = 0;
    for (int s = 0; s < 28; ++s) row += pairs[a][s];
    for (int s = 0; s < 28; ++s)
      pair_cost_[a][s] = static_cast<float>(-std::log((pairs[a][s] + unigram[s] / total) / (row + 1)));
  }

  // A power of two, so that a mask can replace the remainder, and at least twice the number of
  // words: 100 words give 256 slots. At least half the slots stay empty, which is what ends a
  // search for a word that is not there.
  std::size_t size = 1;
  while (size < 2 * word_count_) size <<= 1;
  slots_.assign(size, 0);
  filter_.assign(kFilterBits / 64, 0);
  for (std::size_t w = 0; w < pool_.size();) {
    const auto e = pool_.find('\n', w);
    const std::string_view word(pool_.data() + w, e - w);
    const std::uint64_t hash = Hash(word);
    // The two bit numbers come from hash bits 20 to 39 and 40 to 59. Bit number 130 is bit 2 of
    // filter word 2. Contains() must derive them in the same way, or it would turn listed words
    // away.
    for (const std::uint64_t bit : {hash >> 20, hash >> 40}) filter_[(bit & (kFilterBits - 1)) / 64] |= 1ull << (bit & 63);
    for (std::size_t i = hash & (size - 1);; i = (i + 1) & (size - 1))
      if (slots_[i] == 0) {
        // The offset is stored plus one so that a used slot is never 0, even for the word at
        // offset 0. Offsets have 32 bits here, which bounds the size of the pool.
        slots_[i] = (hash >> 32 << 32) | static_cast<std::uint32_t>(w + 1);
        break;
      }
    w = e + 1;
  }
}

bool LatinEvidence::Contains(std::string_view word) const {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = Hash(word);
  // Most letter runs looked up are no word (keymapped Thai read as ASCII): the filter,
  // small enough to stay in the processor's cache, turns nearly all of them away.
  for (const std::uint64_t bit : {hash >> 20, hash >> 40})
    if (!(filter_[(bit & (kFilterBits - 1)) / 64] >> (bit & 63) & 1)) return false;
  // The stored upper half of the hash is compared before the text, so most slots of other words
  // are passed without reading the pool.
  const auto check = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return false;
    if (static_cast<std::uint32_t>(slot >> 32) != check) continue;
    const std::size_t at = (slot & 0xFFFFFFFFu) - 1;
    // The newline after the match makes it a whole word: without that test cat would match the
    // start of catalog.
    if (pool_.compare(at, word.size(), word) == 0 && pool_[at + word.size()] == '\n') return true;
  }
}

bool LatinEvidence::Knows(std::string_view word) const {
  // The limit of 40 keeps the word within the buffers of 41 below.
  if (word.empty() || word.size() > 40) return false;
  if (Contains(word)) return true;
  bool rest_upper = true, rest_lower = true;
  for (std::size_t i = 1; i < word.size(); ++i) {
    rest_upper &= !IsLower(word[i]);
    rest_lower &= !IsUpper(word[i]);
  }
  // Other mixtures of case count only as the list writes them, which the lookup above has already
  // tried.
  if (!IsUpper(word[0]) || !(rest_upper || rest_lower)) return false;
  char lower[41], capital[41];
  for (std::size_t i = 0; i < word.size(); ++i) capital[i] = lower[i] = Lower(word[i]);
  capital[0] = word[0];
  // PARIS is tried as paris and then as Paris, for names that the list holds with a capital. Paris
  // itself needs no second form, being looked up as written at the start.
  if (Contains(std::string_view(lower, word.size()))) return true;
  return rest_upper && word.size() > 1 && Contains(std::string_view(capital, word.size()));
}

LatinEvidence::Near LatinEvidence::Nearest(std::string_view word) const {
  constexpr std::size_t kLongest = 40, kShortestStem = 3;
  // Six letters at least, the length of two of the shortest stems joined.
  if (slots_.empty() || word.size() < 2 * kShortestStem || word.size() > kLongest) return Near::None;
  // In small letters: a capitalised word or one in capitals is looked up as one in small
  // letters; one with other changes of case is no English word.
  char lower[kLongest + 2];
  bool rest_upper = true, rest_lower = true;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i > 0) rest_upper &= !IsLower(word[i]), rest_lower &= !IsUpper(word[i]);
    lower[i] = Lower(word[i]);
  }
  if (!(rest_lower || rest_upper)) return Near::None;
  const std::string_view w(lower, word.size());
  // Refuses stems under three letters, which would let chance endings turn many letter runs into
  // words.
  auto known = [this](std::string_view s) { return s.size() >= kShortestStem && Contains(s); };
  // A stem, as it is, with a silent e put back (licensing), its doubled last consonant
  // taken off (committed) or its y put back for an i (copies).
  auto stem_known = [&](std::string_view stem) {
    if (stem.size() < kShortestStem) return false;
    if (known(stem)) return true;
    // The longest stem is 39 letters, as an ending takes at least one, so there is room for the
    // added e.
    char buffer[kLongest + 2];
    std::memcpy(buffer, stem.data(), stem.size());
    buffer[stem.size()] = 'e';
    if (known(std::string_view(buffer, stem.size() + 1))) return true;
    const char last = stem.back();
    // The stem must be longer than three letters so that three are left once the doubled one is
    // off: committ gives commit.
    if (stem.size() > kShortestStem && last == stem[stem.size() - 2] && known(stem.substr(0, stem.size() - 1)))
      return true;
    if (last == 'i') {
      // Writes over the i and leaves the e out of the length: copi gives copy.
      buffer[stem.size() - 1] = 'y';
      if (known(std::string_view(buffer, stem.size()))) return true;
    }
    return false;
  };
  // The order of the endings does not change the result, since a match by any of them gives Stem.
  static constexpr std::string_view kEndings[] = {
      "s", "es", "ed", "d", "ing", "er", "ers", "est", "ly", "ness", "ment", "ments", "able", "ible", "ability",
      "ity", "ities", "ation", "ations", "ion", "ions", "ize", "izes", "ized", "izing", "ise", "ises", "ised",
      "ising", "al", "ally", "ful", "less", "ship", "ism", "ist", "ists", "ee", "ees", "or", "ors", "ive", "'s"};
  for (const std::string_view ending : kEndings)
    if (w.size() > ending.size() && w.substr(w.size() - ending.size()) == ending &&
        stem_known(w.substr(0, w.size() - ending.size())))
      return Near::Stem;
  static constexpr std::string_view kPrefixes[] = {"un", "re", "sub", "non", "pre", "co", "de", "dis", "in", "im",
                                                   "inter", "multi", "over", "super", "anti", "mis", "post", "semi",
                                                   "under", "out", "up"};
  for (const std::string_view prefix : kPrefixes)
    if (w.size() > prefix.size() + kShortestStem && w.substr(0, prefix.size()) == prefix) {
      // The rest may have an ending of its own: relicensing leaves licensing, then licens, which
      // is found as license.
      const std::string_view rest = w.substr(prefix.size());
      if (known(rest)) return Near::Stem;
      for (const std::string_view ending : kEndings)
        if (rest.size() > ending.size() && rest.substr(rest.size() - ending.size()) == ending &&
            stem_known(rest.substr(0, rest.size() - ending.size())))
          return Near::Stem;
    }
  // Tries each cut that leaves three letters or more on both sides: copyleft is cut after 3, 4 and
  // 5 letters, and the cut after 4 gives copy and left. Coming last, it applies only where no
  // ending or prefix did.
  for (std::size_t k = kShortestStem; k + kShortestStem <= w.size(); ++k)
    if (known(w.substr(0, k)) && known(w.substr(k))) return Near::Parts;
  return Near::None;
}

// Adds up the pair costs from the start of the word to its end, so longer words cost more; a lower
// sum is more like the words counted. `letters` may hold letters and apostrophes only, as another
// code would give an index outside the table.
double LatinEvidence::LetterCost(std::string_view letters) const {
  double cost = 0;
  int prev = 0;
  for (const char c : letters) {
    const int s = c == '\'' ? 27 : Lower(c) - 'a' + 1;
    cost += pair_cost_[prev][s];
    prev = s;
  }
  return cost + pair_cost_[prev][0];
}

const char* LatinEvidence::Shape(std::string_view s) {
  if (IsUrl(s)) return "URL";
  if (IsEmail(s)) return "e-mail";
  if (IsNumber(s)) return "number";
  if (IsFileName(s)) return "file name";
  if (IsIdentifier(s)) return "identifier";
  return nullptr;
}

LatinEvidence::Aside LatinEvidence::AsideShape(std::string_view s) {
  if (s.empty()) return Aside::None;
  const char c = s[0];
  // A text that starts like a number is settled here: if it is not one, no other shape is tried.
  if (IsDigit(c) || ((c == '+' || c == '-' || c == '$' || c == '#') && s.size() > 1 && IsDigit(s[1])))
    return IsNumber(s) ? Aside::Sure : Aside::None;
  if ((c == 'h' || c == 'f' || c == 'w') && IsUrl(s) &&
      (s.find("://") != std::string_view::npos || StartsWith(s, "www.")))
    return Aside::Sure;
  // Either of the others holds a full stop, and an at sign or a solidus.
  bool dot = false, at_or_solidus = false;
  for (const char k : s) {
    dot |= k == '.';
    at_or_solidus |= k == '@' || k == '/';
  }
  if (!dot || !at_or_solidus) return Aside::None;
  return IsUrl(s) || IsEmail(s) ? Aside::Likely : Aside::None;
}

const LatinEvidence::Looked& LatinEvidence::Look(std::size_t at, std::size_t size) {
  Looked& l = memo_[at];
  // An entry counts only if both the chunk number and the size match, so a new chunk makes old
  // entries stale without clearing them. Pieces cut at different places can ask for words of
  // different length at one offset; the later one replaces the earlier.
  if (l.chunk == chunk_number_ && l.size == size) return l;
  const std::string_view word = chunk_.substr(at, size);
  l.chunk = chunk_number_;
  l.size = static_cast<std::uint32_t>(size);
  l.known = Knows(word);
  l.near = l.known ? Near::None : Nearest(word);
  l.pairs = static_cast<float>(LetterCost(word));
  return l;
}

void LatinEvidence::NewChunk(std::string_view chunk) {
  chunk_ = chunk;
  // Counted up before any lookup, so an untouched entry, whose chunk number is 0, never matches.
  ++chunk_number_;
  // The memo grows to the longest chunk seen and is never made smaller, so Look() can index it by
  // any offset in the chunk.
  if (memo_.size() < chunk.size()) memo_.resize(chunk.size());
  core_begin_ = 0;
  core_end_ = chunk.size();
  while (core_begin_ < core_end_ && !IsAlnum(chunk[core_begin_])) ++core_begin_;
  while (core_end_ > core_begin_ && !IsAlnum(chunk[core_end_ - 1])) --core_end_;
  // The core's features are left until a piece asks for them. In a chunk of signs alone the core
  // is empty and they are never computed.
  core_done_ = false;
}

void LatinEvidence::AddSign(char c, float* f) {
  // Each sign adds to exactly one of the four counts.
  if (kPunctuation.Has(c)) f[AsciiPunctuation] += 1;
  else if (kBrackets.Has(c)) f[AsciiBrackets] += 1;
  else if (kJoiners.Has(c)) f[AsciiJoiners] += 1;
  else f[AsciiOtherSigns] += 1;
}

// Adds to the counts already in `f`, so the caller must clear them first.
void LatinEvidence::AddBody(std::size_t begin, std::size_t end, float* f) {
  const std::string_view s = chunk_.substr(begin, end - begin);
  char prev_kind = 0;  // 'a' letter, '0' digit, '.' sign
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (IsLetter(c)) {
      std::size_t e = i;
      // A word: letters, with apostrophes between letters (don't, Thai's).
      while (e < s.size() && (IsLetter(s[e]) || (s[e] == '\'' && e > i && e + 1 < s.size() && IsLetter(s[e + 1])))) ++e;
      const std::string_view word = s.substr(i, e - i);
      // The memo goes by offsets in the chunk, not in the piece, so that pieces with different
      // starts share a word's entry.
      const Looked& l = Look(begin + i, word.size());
      const auto size = static_cast<float>(word.size());
      f[AsciiWords] += 1;
      f[AsciiWordLetters] += size;
      f[AsciiWordPairs] += l.pairs;
      if (l.known) {
        f[AsciiKnown] += 1;
        f[AsciiKnownLetters] += size;
      }
      f[AsciiKnownStem] += l.near == Near::Stem;
      f[AsciiKnownParts] += l.near == Near::Parts;
      bool upper = true, lower_rest = true;
      int changes = 0;
      for (std::size_t j = 0; j < word.size(); ++j) {
        upper &= !IsLower(word[j]);
        if (j > 0) lower_rest &= !IsUpper(word[j]);
        // Starts at the third letter, so the capital that opens a word is no change. getValue has
        // two, into V and out of it.
        if (j >= 2) changes += IsUpper(word[j]) != IsUpper(word[j - 1]);
      }
      // A small letter before a capital at the start is a change the loop passed over: iPhone gets
      // one here and one from the loop.
      if (word.size() >= 2 && IsLower(word[0]) && IsUpper(word[1])) ++changes;
      f[AsciiCapitalised] += word.size() >= 2 && IsUpper(word[0]) && lower_rest;
      f[AsciiCapitals] += word.size() >= 2 && upper;
      f[AsciiCaseChanges] += static_cast<float>(changes);
      f[AsciiFinalCapital] += word.size() >= 2 && IsLower(word[word.size() - 2]) && IsUpper(word.back());
      f[AsciiOneLetter] += word.size() == 1;
      // Both sides of a digit count: a1b adds one for the digit after a and one for the digit
      // before b.
      if (prev_kind == '0') f[AsciiLetterBesideDigit] += 1;
      if (e < s.size() && IsDigit(s[e])) f[AsciiLetterBesideDigit] += 1;
      prev_kind = 'a';
      i = e;
      continue;
    }
    if (IsDigit(c)) {
      f[AsciiDigits] += 1;
      prev_kind = '0';
      ++i;
      continue;
    }
    AddSign(c, f);
    // A sign between two letters is rare in Latin text but for a few joiners.
    if (prev_kind == 'a' && i + 1 < s.size() && IsLetter(s[i + 1]) && !kInsideWord.Has(c))
      f[AsciiSignInsideWord] += 1;
    prev_kind = '.';
    ++i;
  }
}

int LatinEvidence::Features(std::size_t begin, std::size_t end, float* f) {
  const std::string_view s = chunk_.substr(begin, end - begin);
  // True when the piece holds the whole core, so that the stored counts can be used.
  bool alnum = core_begin_ < core_end_ && begin <= core_begin_ && end >= core_end_;
  if (alnum) {
    // The letters and digits, and the signs between them, read once for every piece that
    // holds them; only signs lie outside.
    if (!core_done_) {
      std::fill(core_, core_ + AsciiOneSign, 0.0f);
      AddBody(core_begin_, core_end_, core_);
      core_done_ = true;
    }
    // Signs outside the core cannot stand between two letters, so AddSign() alone gives them the
    // counts that AddBody() would.
    std::copy(core_, core_ + AsciiOneSign, f);
    for (std::size_t i = begin; i < core_begin_; ++i) AddSign(chunk_[i], f);
    for (std::size_t i = core_end_; i < end; ++i) AddSign(chunk_[i], f);
  } else {
    // The piece cuts through the core or the chunk has none, so it is read afresh, though words
    // already looked up come from the memo.
    std::fill(f, f + AsciiOneSign, 0.0f);
    AddBody(begin, end, f);
    for (const char c : s) alnum |= IsAlnum(c);
  }
  f[AsciiBias] = 1;
  f[AsciiCodes] = static_cast<float>(s.size());
  f[AsciiOneCode] = s.size() == 1;
  f[AsciiTwoCodes] = s.size() == 2;
  f[AsciiSignsOnly] = !alnum;
  f[AsciiLoneLetter] = s.size() == 1 && IsLetter(s[0]) && s[0] != 'a' && s[0] != 'A' && s[0] != 'I';
  // The caller's array ends before the block of single signs, so that feature is returned as an
  // index, the sign's place in kSigns added to the start of the block.
  int one_sign = -1;
  if (s.size() == 1 && !alnum)
    if (const char* sign = std::strchr(kSigns, s[0])) one_sign = AsciiOneSign + static_cast<int>(sign - kSigns);
  // Signs that can open a word or phrase are left out: -f counts, (a does not.
  f[AsciiSignBeforeLetter] = s.size() >= 2 && !IsAlnum(s[0]) && !kOpening.Has(s[0]) && IsAlnum(s[1]);
  if (!alnum) return one_sign;
  // Every shape but the identifier's holds a full stop, a solidus or a digit.
  bool may_have_shape = false;
  for (const char c : s) may_have_shape |= kShapeCodes.Has(c);
  if (!may_have_shape) {
    if (IsIdentifier(s)) f[AsciiIdentifier] = 1;
    return one_sign;
  }
  if (IsUrl(s)) {
    const bool full = s.find("://") != std::string_view::npos || StartsWith(s, "www.");
    f[full ? AsciiUrl : AsciiHostPath] = 1;
  } else if (IsEmail(s)) {
    f[AsciiEmail] = 1;
  } else if (IsNumber(s)) {
    f[AsciiNumber] = 1;
  } else if (IsFileName(s)) {
    f[AsciiFileName] = 1;
  } else if (IsIdentifier(s)) {
    f[AsciiIdentifier] = 1;
  }
  return one_sign;
}

}  // namespace mixed
