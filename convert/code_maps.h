// SPDX-License-Identifier: MIT
// The converters' and the folding's code maps: one entry for each of the 256 codes, so
// that the inner loops are a single lookup per code with no range tests. The converter
// maps are derived from the character tables at compile time; the folding map is built
// from its table of ranges. Internal to convert/ and the batch converter, which
// maps whole streams through the same two converter maps.
#pragma once

#include <array>
#include <cstdint>

#include "convert/tables.h"

namespace tis::detail {

using CodeMap = std::array<std::uint8_t, 256>;

// ToTIS: control codes pass, 32..126 through KeyToTIS, 127..255 have no counterpart.
constexpr CodeMap BuildToTISMap() {
  CodeMap map{};
  for (int c = 0; c < 256; ++c) {
    if (c < kFirstKeyCode) map[c] = static_cast<std::uint8_t>(c);
    else if (c <= kLastKeyCode) map[c] = kTables.KeyToTIS(static_cast<std::uint8_t>(c));
    else map[c] = kNoCounterpart;
  }
  return map;
}

// FromTIS: codes up to the space pass, 33..255 through TISToKey.
constexpr CodeMap BuildFromTISMap() {
  CodeMap map{};
  for (int c = 0; c < 256; ++c)
    map[c] = c <= 0x20 ? static_cast<std::uint8_t>(c) : kTables.TISToKey(static_cast<std::uint8_t>(c));
  return map;
}

inline constexpr CodeMap kToTISMap = BuildToTISMap();
inline constexpr CodeMap kFromTISMap = BuildFromTISMap();

// In both maps the space comes out for the space and for the codes without a counterpart
// only, so a converted code c' of input c has none exactly when c' is the space and c is not.
// The converters find their first unconvertible code by this test on whole spans.
constexpr bool SpaceMarksNoCounterpart(const CodeMap& map, bool (*hasNone)(int)) {
  for (int c = 0; c < 256; ++c)
    if (c != 0x20 && (map[c] == kNoCounterpart) != hasNone(c)) return false;
  return map[0x20] == 0x20;
}
constexpr bool ToTISHasNone(int c) { return c > kLastKeyCode; }
constexpr bool FromTISHasNone(int c) {
  return c > 0x20 && kTables.TISToKey(static_cast<std::uint8_t>(c)) == kNoCounterpart;
}
static_assert(SpaceMarksNoCounterpart(kToTISMap, ToTISHasNone));
static_assert(SpaceMarksNoCounterpart(kFromTISMap, FromTISHasNone));

// The clipboard folding, as ranges of codes: each code of [first, last] becomes
// code + shift, or `to` when it is set. Codes in no range pass unchanged.
struct FoldRange {
  std::uint8_t first;
  std::uint8_t last;
  int shift;
  std::uint8_t to;  // 0: use shift
};
inline constexpr FoldRange kFoldRanges[] = {
    // first  last  shift  to     results
    {0x80, 0x80, 0, 0xB0},     // THO THAN
    {0x81, 0x84, +0x53, 0},    // 0xD4..0xD7 SARA I, SARA II, SARA UE, SARA UEE
    {0x86, 0x8A, +0x62, 0},    // 0xE8..0xEC MAI EK, MAI THO, MAI TRI, MAI CHATTAWA, THANTHAKHAT
    {0x8B, 0x8F, +0x5D, 0},    // 0xE8..0xEC the same five
    {0x90, 0x90, 0, 0xAD},     // YO YING
    {0x98, 0x98, 0, 0xD1},     // MAI HAN-AKAT
    {0x99, 0x99, 0, 0xED},     // NIKHAHIT
    {0x9A, 0x9A, 0, 0xE7},     // MAITAIKHU
    {0x9B, 0x9F, +0x4D, 0},    // 0xE8..0xEC the same five
    {0xFC, 0xFE, -0x24, 0},    // 0xD8..0xDA SARA U, SARA UU, PHINTHU
};

constexpr CodeMap BuildFoldMap() {
  CodeMap map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<std::uint8_t>(c);
  for (const FoldRange& r : kFoldRanges)
    for (int c = r.first; c <= r.last; ++c)
      map[c] = r.to != 0 ? r.to : static_cast<std::uint8_t>(c + r.shift);
  return map;
}
inline constexpr CodeMap kFoldMap = BuildFoldMap();

// Every folded code is a Thai code with a keymapped counterpart, and folding is idempotent.
constexpr bool FoldedCodesConvert() {
  for (int c = 0; c < 256; ++c) {
    const int f = kFoldMap[c];
    if (f == c) continue;
    if (!IsThaiTIS620(static_cast<std::uint8_t>(f)) || kTables.TISToKey(static_cast<std::uint8_t>(f)) == kNoCounterpart)
      return false;
    if (kFoldMap[f] != f) return false;
  }
  return true;
}
static_assert(FoldedCodesConvert());

}  // namespace tis::detail
