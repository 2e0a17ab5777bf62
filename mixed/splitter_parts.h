// SPDX-License-Identifier: MIT
// The parts of the splitter that its files share (mixed/ only): what the scan of a line
// knows of each code, the limits of the cuts inside a chunk, a way to read a chunk
// (Choice) and a chunk as the line holds it (Chunk).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "mixed/char_set.h"
#include "mixed/features.h"
#include "mixed/format_codes.h"
#include "mixed/splitter.h"

namespace mixed {

constexpr float kNever = std::numeric_limits<float>::infinity();
// Cuts are tried at up to this many places inside the leading and the trailing signs
// (and where the signs end): ASCII before Thai in one chunk is an opening bracket or
// quotation mark, after it a sign or two, or an ellipsis.
constexpr std::uint32_t kMostLeadingCuts = 2, kMostTrailingCuts = 3;
// Pieces inside a chunk read as ASCII between Thai pieces: at most this many.
constexpr int kMostInside = 3;
constexpr std::uint32_t kLongestGluedWord = 20;
// A run of capitals glued to Thai of at least this many letters may be ASCII.
constexpr std::uint32_t kShortestGluedCapitals = 3;

// The signs that go with a format code glued to other codes: brackets and quotation
// marks around it (not [, the key of LO LING).
constexpr CharSet kCodeOpening("(\"'"), kCodeClosing(")]\"'");
// The signs that may be ASCII at the start of a chunk, before Thai: openings, the
// underscore of an access key (_ชื่อ), a closing bracket or brace ({ $unit }/วินาที),
// whose Thai letters are obsolete, an asterisk (**ตัวหนา**, a note's *), the font's
// full stop, and the ampersand of an access key (&ไฟล์), ู, neither of which starts a
// Thai word; and at its end, after Thai (an asterisk only where one starts the chunk:
// after Thai the font's full stops end it, as in ...).
constexpr CharSet kLeadingAscii("([{<\"'`_]}*&"), kTrailingAscii(".,:;!?)]}>%\"'`");
constexpr CharSet kThaiDigitKeys("Q\"#$%()~=|"), kOpening("([{<\"'`"), kClosing(".,:;!?)]}>%"),
    kCommonSigns("()[]\"'.,:;!?%-/");

inline bool IsChunkCode(unsigned char c) { return c > 0x20 && c < 0x7F; }

// What the chunks' scan needs to know of each code.
// A number starts with a digit or a sign before one; a URL with a scheme or www. starts
// with h, f or w and holds a solidus or a full stop.
// A format code starts with one of % $ < & {, or after an opening bracket or quotation mark.
enum : std::uint8_t {
  kInChunk = 1,
  kStartsNumber = 2,
  kFullStop = 4,
  kAtOrSolidus = 8,
  kStartsUrl = 16,
  kStartsCode = 32,
  kMayCode = 64,
  kStartsDate = 128
};
constexpr std::array<std::uint8_t, 256> CodeKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0x21; c < 0x7F; ++c) {
    std::uint8_t k = kInChunk;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '$' || c == '#') k |= kStartsNumber;
    if (c == 'h' || c == 'f' || c == 'w') k |= kStartsUrl;
    if (c == '.') k |= kFullStop;
    if (MayStartFormatCode(static_cast<char>(c)) || c == '(' || c == '"' || c == '\'') k |= kStartsCode;
    if (c == '@' || c == '/') k |= kAtOrSolidus;
    if ((c >= 0x24 && c <= 0x27) || (c >= 0x3C && c <= 0x3F) || c == '{') k |= kMayCode;
    if (std::string_view("EMLGyHhkd").find(static_cast<char>(c)) != std::string_view::npos) k |= kStartsDate;
    kinds[static_cast<std::size_t>(c)] = k;
  }
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kCodeKind = CodeKinds();

// The codes that a format code needs, as bits: a chunk without the bits of one cannot
// hold it. % $ < start one alone; & an entity, which ends in ;; { a placeable, which
// ends in }, or a case of a choice, with = or }.
enum : std::uint8_t { kCodeStart = 1, kAmpersand = 2, kSemicolon = 4, kOpenBrace = 8, kCloseBraceOrEquals = 16 };
constexpr std::array<std::uint8_t, 256> CodeBits() {
  std::array<std::uint8_t, 256> bits{};
  bits['%'] = bits['$'] = bits['<'] = kCodeStart;
  bits['&'] = kAmpersand;
  bits[';'] = kSemicolon;
  bits['{'] = kOpenBrace;
  bits['}'] = bits['='] = kCloseBraceOrEquals;
  return bits;
}
constexpr std::array<std::uint8_t, 256> kCodeBits = CodeBits();
inline bool MayHoldFormatCode(const unsigned char* codes, std::size_t begin, std::size_t end) {
  unsigned bits = 0;
  for (std::size_t k = begin; k < end; ++k) bits |= kCodeBits[codes[k]];
  if ((bits & kCodeStart) || ((bits & kOpenBrace) && (bits & kCloseBraceOrEquals))) return true;
  if ((bits & (kAmpersand | kSemicolon)) != (kAmpersand | kSemicolon)) return false;
  // An entity: & then a small letter or #, and ; within the longest name (&hellip;).
  for (std::size_t k = begin; k + 2 < end; ++k) {
    if (codes[k] != '&' || !((codes[k + 1] >= 'a' && codes[k + 1] <= 'z') || codes[k + 1] == '#')) continue;
    for (std::size_t j = k + 2; j < end && j <= k + 9; ++j)
      if (codes[j] == ';') return true;
  }
  return false;
}

// The top bit of each byte of w that equals c; of those above the lowest such byte some
// may be set too.
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
inline std::uint64_t BytesEqual(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kTops;
}

// The end of the chunk that starts at codes[begin] (a code 33..126), the first code
// after it that is not one, or n; the kinds of its codes (kFullStop, kAtOrSolidus) into
// `kinds`. Eight codes at a time where the line has room.
inline std::size_t ChunkEnd(const unsigned char* codes, std::size_t begin, std::size_t n, unsigned& kinds) {
  std::size_t e = begin;
  if constexpr (std::endian::native == std::endian::little) {
    for (; e + 8 <= n; e += 8) {
      std::uint64_t w;
      std::memcpy(&w, codes + e, 8);
      // The top bit of a byte below 33 (less 33) or above 126 (plus 1, or as it is); a
      // borrow or a carry reaches only the bytes above such a byte.
      const std::uint64_t ends = ((w - kOnes * 0x21) | (w + kOnes) | w) & kTops;
      const std::uint64_t inside = ends ? (ends & (0 - ends)) - 1 : ~std::uint64_t{0};
      if (BytesEqual(w, '.') & inside) kinds |= kFullStop;
      if ((BytesEqual(w, '@') | BytesEqual(w, '/')) & inside) kinds |= kAtOrSolidus;
      // Any of $ % & ' (0x24..0x27), < = > ? (0x3C..0x3F) or {: the chunk may hold a
      // format code (MayHoldFormatCode tells).
      constexpr std::uint64_t kHigh6 = kOnes * 0xFC;
      if ((BytesEqual(w & kHigh6, 0x24) | BytesEqual(w & kHigh6, 0x3C) | BytesEqual(w, '{')) & inside)
        kinds |= kMayCode;
      if (ends) return e + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
    }
  }
  for (unsigned kind; e < n && ((kind = kCodeKind[codes[e]]) & kInChunk); ++e) kinds |= kind;
  return e;
}
inline bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Whether `c`, after the space that follows a placeable's opening brace, starts what a
// placeable holds: a variable, a term or a string ({ $name }, { -brand }, { " " }).
inline bool StartsPlaceableBody(char c) { return c == '$' || c == '-' || c == '"'; }
// The keys of the Thai digits in the keymapped font.
inline bool IsThaiDigitKey(char c) { return kThaiDigitKeys.Has(c); }

// A solidus, a hyphen or an underscore inside a chunk, or a colon, full stop or comma
// between two Thai digits, may be an ASCII sign between two Thai pieces (เปิด/ปิด,
// รหั_สผ่าน, ๒๕/๑๒/๒๕๖๗, ๑๐:๓๐): signs the keymapped font has no code for, or typed in
// a Latin font. (So may a full stop where ใ would start no word: the splitter asks.)
inline bool MayStandInside(std::string_view text, std::size_t k) {
  const char c = text[k];
  if (c == '/' || c == '-' || c == '_') return true;
  return (c == ':' || c == '.' || c == ',') && IsThaiDigitKey(text[k - 1]) && IsThaiDigitKey(text[k + 1]);
}

inline float Dot(const float* w, const float* f, int n) {
  float sum[4] = {};  // four sums, which need not wait for one another
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) sum[k] += w[i + k] * f[i + k];
  for (; i < n; ++i) sum[0] += w[i] * f[i];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}


// One way to read a chunk: its pieces [cut[i], cut[i + 1]) for i < pieces, offsets in
// the chunk, piece i Thai where bit i of `thai` is set.
struct Splitter::Choice {
  static constexpr int kMostPieces = 3 + 2 * kMostInside;
  float cost = kNever;
  std::uint32_t cut[kMostPieces + 1] = {};
  std::uint8_t pieces = 0;
  std::uint16_t thai = 0;
};

template <typename OnSegment>
void ForEachSegment(const Splitter::Choice& choice, OnSegment on_segment) {
  for (int p = 0; p < choice.pieces;) {
    const bool thai = choice.thai >> p & 1;
    int q = p;
    while (q + 1 < choice.pieces && ((choice.thai >> (q + 1) & 1) == thai)) ++q;
    on_segment(choice.cut[p], choice.cut[q + 1], thai);
    p = q + 1;
  }
}

// The features of the changes of reading inside a chunk `text` read as `choice`, into
// out[SwitchInChunk..SwitchAtAlnum], which are zero.
void SwitchFeatures(const Splitter::Choice& choice, std::string_view text, float* out);
struct Splitter::Chunk {
  std::size_t begin = 0, end = 0;  // in the line
  std::uint64_t hash = 0;          // of its codes, for the cache
  std::uint64_t head[3] = {};      // its first codes as the cache keeps them
  std::uint8_t kept[2][2][4];      // of best[][] as the cache keeps them: cuts, pieces, readings
  bool by_shape = false;           // a number, URL, e-mail address or format code: ASCII, standing aside
  bool abbreviation = false;       // a Thai abbreviation: its letters Thai, its ASCII full stops ASCII
  Choice best[2][2];               // the cheapest with its [first piece Thai][last piece Thai]
  float aside = kNever;            // the cost of standing aside, where it may
};

}  // namespace mixed
