// SPDX-License-Identifier: MIT
// The per-byte tables of the batch converter, derived at compile time from the two
// character tables (tis::kTables) and TIS-620's Unicode table (convert/unicode.h).
// Each table answers for one input code (or one decoded character) in one lookup, so
// the inner loops need no branch per code. A code without counterpart maps to the space
// and is flagged.
#pragma once

#include <array>
#include <cstdint>

#include "convert/code_maps.h"
#include "convert/tables.h"
#include "convert/unicode.h"

namespace tisconv {

inline constexpr std::uint8_t kSpace = 0x20;

// A map from every 8-bit code to one 8-bit code. A code c has no counterpart exactly
// when c is not the space and maps to the space; the maps below keep to that,
// so the vector loops can count replacements by comparing input and output.
using ByteMap = std::array<std::uint8_t, 256>;

constexpr bool IsReplaced(const ByteMap& map, int c) { return c != kSpace && map[c] == kSpace; }

constexpr ByteMap BuildIdentity() {
  ByteMap map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<std::uint8_t>(c);
  return map;
}

// The editor's own converter maps: keymapped to TIS-620 (control codes pass, 32..126
// through KeyToTIS, 127..255 have no counterpart) and TIS-620 to keymapped (codes up to
// 32 pass, 33..255 through TISToKey, whose space marks a code without counterpart).
inline constexpr ByteMap kKeymapToTIS620 = tis::detail::kToTISMap;
inline constexpr ByteMap kTIS620ToKeymap = tis::detail::kFromTISMap;
inline constexpr ByteMap kIdentity = BuildIdentity();


// One code of the UTF-8 output: its bytes (only the first `length` count), and whether
// the code had no counterpart and became a space.
struct Utf8Entry {
  std::array<std::uint8_t, 4> bytes{};
  std::uint8_t length = 0;
  bool replaced = false;
};
using Utf8Map = std::array<Utf8Entry, 256>;

constexpr Utf8Entry EncodeUtf8(char32_t u) {
  Utf8Entry e;
  if (u < 0x80) {
    e.bytes[0] = static_cast<std::uint8_t>(u);
    e.length = 1;
  } else {  // only U+0800..U+FFFF occur here
    e.bytes[0] = static_cast<std::uint8_t>(0xE0 | (u >> 12));
    e.bytes[1] = static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F));
    e.bytes[2] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    e.length = 3;
  }
  return e;
}

// Input code c to UTF-8: first through `pre` (TIS-620 input: the identity; keymapped
// input: keymapped to TIS-620), then the TIS-620 code to its Unicode character.
constexpr Utf8Map BuildToUtf8(const ByteMap& pre) {
  Utf8Map map{};
  for (int c = 0; c < 256; ++c) {
    const char32_t u = tis::UnicodeForTIS620(pre[c]);
    map[c] = EncodeUtf8(u == tis::kNoCharacter ? char32_t{kSpace} : u);
    map[c].replaced = IsReplaced(pre, c) || u == tis::kNoCharacter;
  }
  return map;
}

inline constexpr Utf8Map kTIS620ToUtf8 = BuildToUtf8(kIdentity);
inline constexpr Utf8Map kKeymapToUtf8 = BuildToUtf8(kKeymapToTIS620);

// Decoded UTF-8 to the output code, for the two places where a character's code can be
// looked up: ASCII U+0000..U+007F at index 0..127 and the Thai block U+0E00..U+0E7F at
// index 128..255. A character there becomes its TIS-620 code (U+0E00 + t - 0xA0 for
// the Thai codes, itself for ASCII), then goes through `post` (TIS-620 output: the
// identity; keymapped output: TIS-620 to keymapped). Every other character has no
// counterpart.
struct DecodeEntry {
  std::uint8_t code = kSpace;
  bool replaced = true;
  bool thai = false;  // a TIS-620 code above 160 (what the keymapped form calls Thai)
};
using FromUtf8Map = std::array<DecodeEntry, 256>;

constexpr FromUtf8Map BuildFromUtf8(const ByteMap& post) {
  FromUtf8Map map{};
  for (int t = 0; t < 256; ++t) {
    const char32_t u = tis::UnicodeForTIS620(static_cast<std::uint8_t>(t));
    if (u == tis::kNoCharacter) continue;
    DecodeEntry& e = map[u < 0x80 ? u : 128 + (u - 0x0E00)];
    e.code = post[t];
    e.replaced = IsReplaced(post, t);
    e.thai = t > 0xA0;
  }
  return map;
}

inline constexpr FromUtf8Map kUtf8ToTIS620 = BuildFromUtf8(kIdentity);
inline constexpr FromUtf8Map kUtf8ToKeymap = BuildFromUtf8(kTIS620ToKeymap);

namespace detail {
// A keymapped code has no TIS-620 counterpart exactly when it is above 126.
constexpr bool KeymapReplacedAbove126() {
  for (int c = 0; c < 256; ++c)
    if (IsReplaced(kKeymapToTIS620, c) != (c > tis::kLastKeyCode)) return false;
  return true;
}
constexpr int CountReplaced(const ByteMap& map) {
  int n = 0;
  for (int c = 0; c < 256; ++c) n += IsReplaced(map, c);
  return n;
}
constexpr bool KeymapOutputIsAlwaysUnicode() {
  for (int c = 0; c < 256; ++c)
    if (tis::UnicodeForTIS620(kKeymapToTIS620[c]) == tis::kNoCharacter) return false;
  return true;
}
constexpr int CountThaiCharacters() {
  int n = 0;
  for (int i = 128; i < 256; ++i) n += !kUtf8ToTIS620[i].replaced;
  return n;
}
}  // namespace detail

static_assert(detail::KeymapReplacedAbove126(), "keymapped codes 127..255 and only they have no counterpart");
static_assert(detail::CountReplaced(kTIS620ToKeymap) == 129,
              "of the TIS-620 codes 33..255, all but the 94 in KeyToTIS have no keymapped counterpart");
static_assert(detail::KeymapOutputIsAlwaysUnicode(), "every TIS-620 code ToTIS gives has a Unicode character");
static_assert(detail::CountThaiCharacters() == 87, "TIS-620 has 87 Thai characters");
static_assert(kTIS620ToUtf8[0xA1].bytes[0] == 0xE0 && kTIS620ToUtf8[0xA1].bytes[1] == 0xB8 &&
              kTIS620ToUtf8[0xA1].bytes[2] == 0x81, "KO KAI is U+0E01");
static_assert(kTIS620ToUtf8[0xDB].replaced && kTIS620ToUtf8[0xFC].replaced && kTIS620ToUtf8[0xA0].replaced,
              "unassigned TIS-620 codes have no Unicode character");

}  // namespace tisconv
