// SPDX-License-Identifier: MIT
// The two character tables between keymapped codes and TIS-620 codes.
//
// The text area holds Thai as keymapped codes 32..126: each code is drawn by the
// keymapped Thai font as the character its KeyToTIS entry stands for. Files and the
// clipboard carry TIS-620. These tables are the only statement of the correspondence;
// the converters hold no mapping of their own. They are compile-time constants, so
// BuildCharacterTables() is a constexpr and its invariants are checked by the compiler.
#pragma once

#include <array>
#include <cstdint>

#include "convert/unicode.h"

namespace tis {

// The space: in TISToKey it marks a TIS-620 code that has no keymapped counterpart
// (for every code but 0x20 itself).
inline constexpr std::uint8_t kNoCounterpart = 0x20;

inline constexpr int kFirstKeyCode = 32;    // first keymapped code
inline constexpr int kLastKeyCode = 126;    // last keymapped code (127 has an entry, but is no code)
inline constexpr int kKeyToTISSize = 96;    // entries for 32..127
inline constexpr int kTISToKeySize = 224;   // entries for 32..255

// KeyToTIS, entry for keymapped code c at index c - 32: the TIS-620 code that c stands for.
inline constexpr std::array<std::uint8_t, kKeyToTISSize> kKeyToTISEntries = {
    // TIS    key  character
    0x20,  // 0x20 space           ASCII space
    0x21,  // 0x21 !               ASCII exclamation mark
    0xF1,  // 0x22 quotation mark  ๑ U+0E51 THAI DIGIT ONE
    0xF2,  // 0x23 #               ๒ U+0E52 THAI DIGIT TWO
    0xF3,  // 0x24 $               ๓ U+0E53 THAI DIGIT THREE
    0xF4,  // 0x25 %               ๔ U+0E54 THAI DIGIT FOUR
    0xD9,  // 0x26 &               ◌ู U+0E39 SARA UU
    0xDF,  // 0x27 '               ฿ U+0E3F THAI CURRENCY SYMBOL BAHT
    0xF5,  // 0x28 (               ๕ U+0E55 THAI DIGIT FIVE
    0xF6,  // 0x29 )               ๖ U+0E56 THAI DIGIT SIX
    0x2E,  // 0x2A *               ASCII full stop
    0xAB,  // 0x2B +               ซ U+0E0B SO SO
    0xC1,  // 0x2C ,               ม U+0E21 MO MA
    0xA2,  // 0x2D -               ข U+0E02 KHO KHAI
    0xE3,  // 0x2E .               ใ U+0E43 SARA AI MAIMUAN
    0xBD,  // 0x2F /               ฝ U+0E1D FO FA
    0xA8,  // 0x30 0               จ U+0E08 CHO CHAN
    0xE5,  // 0x31 1               ๅ U+0E45 LAKKHANGYAO
    0x2F,  // 0x32 2               ASCII solidus
    0xEF,  // 0x33 3               ๏ U+0E4F FONGMAN
    0xC0,  // 0x34 4               ภ U+0E20 PHO SAMPHAO
    0xB6,  // 0x35 5               ถ U+0E16 THO THUNG
    0xD8,  // 0x36 6               ◌ุ U+0E38 SARA U
    0xD6,  // 0x37 7               ◌ึ U+0E36 SARA UE
    0xA4,  // 0x38 8               ค U+0E04 KHO KHWAI
    0xB5,  // 0x39 9               ต U+0E15 TO TAO
    0xA7,  // 0x3A :               ง U+0E07 NGO NGU
    0xC7,  // 0x3B ;               ว U+0E27 WO WAEN
    0xB2,  // 0x3C <               ฒ U+0E12 THO PHUTHAO
    0xF8,  // 0x3D =               ๘ U+0E58 THAI DIGIT EIGHT
    0xCC,  // 0x3E >               ฬ U+0E2C LO CHULA
    0xC6,  // 0x3F ?               ฦ U+0E26 LU
    0xBA,  // 0x40 commercial at   บ U+0E1A BO BAIMAI
    0xC4,  // 0x41 A               ฤ U+0E24 RU
    0xDA,  // 0x42 B               ◌ฺ U+0E3A PHINTHU
    0xA9,  // 0x43 C               ฉ U+0E09 CHO CHING
    0xAF,  // 0x44 D               ฏ U+0E0F TO PATAK
    0xAE,  // 0x45 E               ฎ U+0E0E DO CHADA
    0xE2,  // 0x46 F               โ U+0E42 SARA O
    0xAC,  // 0x47 G               ฌ U+0E0C CHO CHOE
    0xE7,  // 0x48 H               ◌็ U+0E47 MAITAIKHU
    0xB3,  // 0x49 I               ณ U+0E13 NO NEN
    0xEB,  // 0x4A J               ◌๋ U+0E4B MAI CHATTAWA
    0xC9,  // 0x4B K               ษ U+0E29 SO RUSI
    0xC8,  // 0x4C L               ศ U+0E28 SO SALA
    0x3F,  // 0x4D M               ASCII question mark
    0xEC,  // 0x4E N               ◌์ U+0E4C THANTHAKHAT
    0xCF,  // 0x4F O               ฯ U+0E2F PAIYANNOI
    0xAD,  // 0x50 P               ญ U+0E0D YO YING
    0xF0,  // 0x51 Q               ๐ U+0E50 THAI DIGIT ZERO
    0xB1,  // 0x52 R               ฑ U+0E11 THO NANGMONTHO
    0xA6,  // 0x53 S               ฆ U+0E06 KHO RAKHANG
    0xB8,  // 0x54 T               ธ U+0E18 THO THONG
    0xEA,  // 0x55 U               ◌๊ U+0E4A MAI TRI
    0xCE,  // 0x56 V               ฮ U+0E2E HO NOKHUK
    0x22,  // 0x57 W               ASCII quotation mark
    0x29,  // 0x58 X               ASCII right parenthesis
    0xED,  // 0x59 Y               ◌ํ U+0E4D NIKHAHIT
    0x28,  // 0x5A Z               ASCII left parenthesis
    0xC5,  // 0x5B [               ล U+0E25 LO LING
    0xFB,  // 0x5C \               ๛ U+0E5B KHOMUT
    0xA3,  // 0x5D ]               ฃ U+0E03 KHO KHUAT
    0xAA,  // 0x5E ^               ช U+0E0A CHO CHANG
    0xEE,  // 0x5F _               ◌๎ U+0E4E YAMAKKAN
    0xB0,  // 0x60 grave accent    ฐ U+0E10 THO THAN
    0xBF,  // 0x61 a               ฟ U+0E1F FO FAN
    0xD4,  // 0x62 b               ◌ิ U+0E34 SARA I
    0xE1,  // 0x63 c               แ U+0E41 SARA AE
    0xA1,  // 0x64 d               ก U+0E01 KO KAI
    0xD3,  // 0x65 e               ำ U+0E33 SARA AM
    0xB4,  // 0x66 f               ด U+0E14 DO DEK
    0xE0,  // 0x67 g               เ U+0E40 SARA E
    0xE9,  // 0x68 h               ◌้ U+0E49 MAI THO
    0xC3,  // 0x69 i               ร U+0E23 RO RUA
    0xE8,  // 0x6A j               ◌่ U+0E48 MAI EK
    0xD2,  // 0x6B k               า U+0E32 SARA AA
    0xCA,  // 0x6C l               ส U+0E2A SO SUA
    0xB7,  // 0x6D m               ท U+0E17 THO THAHAN
    0xD7,  // 0x6E n               ◌ื U+0E37 SARA UEE
    0xB9,  // 0x6F o               น U+0E19 NO NU
    0xC2,  // 0x70 p               ย U+0E22 YO YAK
    0xE6,  // 0x71 q               ๆ U+0E46 MAIYAMOK
    0xBE,  // 0x72 r               พ U+0E1E PHO PHAN
    0xCB,  // 0x73 s               ห U+0E2B HO HIP
    0xD0,  // 0x74 t               ะ U+0E30 SARA A
    0xD5,  // 0x75 u               ◌ี U+0E35 SARA II
    0xCD,  // 0x76 v               อ U+0E2D O ANG
    0xE4,  // 0x77 w               ไ U+0E44 SARA AI MAIMALAI
    0xBB,  // 0x78 x               ป U+0E1B PO PLA
    0xD1,  // 0x79 y               ◌ั U+0E31 MAI HAN-AKAT
    0xBC,  // 0x7A z               ผ U+0E1C PHO PHUNG
    0x2C,  // 0x7B {               ASCII comma
    0xF9,  // 0x7C vertical bar    ๙ U+0E59 THAI DIGIT NINE
    0xA5,  // 0x7D }               ฅ U+0E05 KHO KHON
    0xF7,  // 0x7E ~               ๗ U+0E57 THAI DIGIT SEVEN
    0x20,  // 0x7F DEL (127)       ASCII space
};

struct CharacterTables {
  std::array<std::uint8_t, kKeyToTISSize> keyToTIS{};
  std::array<std::uint8_t, kTISToKeySize> tisToKey{};

  // The TIS-620 code for keymapped code k, 32 <= k <= 127. No range test: callers keep to it.
  constexpr std::uint8_t KeyToTIS(std::uint8_t k) const { return keyToTIS[k - kFirstKeyCode]; }
  // The keymapped code for TIS-620 code t, 32 <= t <= 255, or the space when t has none.
  constexpr std::uint8_t TISToKey(std::uint8_t t) const { return tisToKey[t - kFirstKeyCode]; }
};

// Fills KeyToTIS from its entries, and TISToKey as its inverse on 32..126: every entry
// the space, then for each keymapped code k in turn the entry for KeyToTIS[k] set to k.
// 127 takes no part: its entry, the space, would put 127 into the entry for 0x20.
constexpr CharacterTables BuildCharacterTables() {
  CharacterTables tables;
  tables.keyToTIS = kKeyToTISEntries;
  for (auto& entry : tables.tisToKey) entry = kNoCounterpart;
  for (int k = kFirstKeyCode; k <= kLastKeyCode; ++k)
    tables.tisToKey[tables.keyToTIS[k - kFirstKeyCode] - kFirstKeyCode] = static_cast<std::uint8_t>(k);
  return tables;
}

// Both tables, for the whole run. Being constants, they are complete before any code runs.
inline constexpr CharacterTables kTables = BuildCharacterTables();

namespace detail {
// KeyToTIS is one-to-one on 32..126: 86 Thai codes (all but 0xFA) and nine ASCII codes.
constexpr bool KeyToTISIsOneToOne() {
  std::array<bool, 256> seen{};
  int thai = 0, ascii = 0;
  for (int k = kFirstKeyCode; k <= kLastKeyCode; ++k) {
    const int t = kTables.KeyToTIS(static_cast<std::uint8_t>(k));
    if (seen[t]) return false;
    seen[t] = true;
    if (IsThaiTIS620(static_cast<std::uint8_t>(t))) ++thai;
    else if (t >= 0x20 && t < 0x7F) ++ascii;
    else return false;
  }
  return thai == 86 && ascii == 9 && !seen[0xFA];
}

// TISToKey is the inverse of KeyToTIS on 32..126 and the space everywhere else.
constexpr bool TISToKeyIsInverse() {
  int mapped = 0;
  for (int t = kFirstKeyCode; t <= 255; ++t) {
    const int k = kTables.TISToKey(static_cast<std::uint8_t>(t));
    if (k < kFirstKeyCode || k > kLastKeyCode) return false;
    if (k != kNoCounterpart || t == 0x20) {
      if (kTables.KeyToTIS(static_cast<std::uint8_t>(k)) != t) return false;
      ++mapped;
    }
  }
  return mapped == 95;
}
}  // namespace detail

static_assert(detail::KeyToTISIsOneToOne(), "KeyToTIS must be one-to-one on 32..126");
static_assert(kTables.KeyToTIS(127) == 0x20, "the entry for 127 is the space");
static_assert(kTables.TISToKey(0x20) == 0x20, "the space stands for itself, not for 127");
static_assert(detail::TISToKeyIsInverse(), "TISToKey must be the inverse of KeyToTIS");

}  // namespace tis
