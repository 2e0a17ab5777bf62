// SPDX-License-Identifier: MIT
// TIS-620 and Unicode: the character each TIS-620 code stands for. The codes below 0x80
// are ASCII, each the character of its own number; the upper half is the table below,
// one row per code, with kNoCharacter for the codes TIS-620 leaves unassigned
// (0x80..0xA0, 0xDB..0xDE, 0xFC..0xFF). This table is the only statement of the
// correspondence: the text area, the clipboard, tisconv and the generated font and
// keyboard table all read it.
#pragma once

#include <array>
#include <cstdint>

namespace tis {

// No Unicode character: not a code point at all, so that no character can be taken
// for it.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The character of TIS-620 code t for 0x80 <= t <= 0xFF, at index t - 0x80.
inline constexpr std::array<char32_t, 128> kTIS620UpperHalf = {
    // Unicode     TIS   name
    kNoCharacter,  // 0x80
    kNoCharacter,  // 0x81
    kNoCharacter,  // 0x82
    kNoCharacter,  // 0x83
    kNoCharacter,  // 0x84
    kNoCharacter,  // 0x85
    kNoCharacter,  // 0x86
    kNoCharacter,  // 0x87
    kNoCharacter,  // 0x88
    kNoCharacter,  // 0x89
    kNoCharacter,  // 0x8A
    kNoCharacter,  // 0x8B
    kNoCharacter,  // 0x8C
    kNoCharacter,  // 0x8D
    kNoCharacter,  // 0x8E
    kNoCharacter,  // 0x8F
    kNoCharacter,  // 0x90
    kNoCharacter,  // 0x91
    kNoCharacter,  // 0x92
    kNoCharacter,  // 0x93
    kNoCharacter,  // 0x94
    kNoCharacter,  // 0x95
    kNoCharacter,  // 0x96
    kNoCharacter,  // 0x97
    kNoCharacter,  // 0x98
    kNoCharacter,  // 0x99
    kNoCharacter,  // 0x9A
    kNoCharacter,  // 0x9B
    kNoCharacter,  // 0x9C
    kNoCharacter,  // 0x9D
    kNoCharacter,  // 0x9E
    kNoCharacter,  // 0x9F
    kNoCharacter,  // 0xA0
    0x0E01,        // 0xA1  KO KAI
    0x0E02,        // 0xA2  KHO KHAI
    0x0E03,        // 0xA3  KHO KHUAT
    0x0E04,        // 0xA4  KHO KHWAI
    0x0E05,        // 0xA5  KHO KHON
    0x0E06,        // 0xA6  KHO RAKHANG
    0x0E07,        // 0xA7  NGO NGU
    0x0E08,        // 0xA8  CHO CHAN
    0x0E09,        // 0xA9  CHO CHING
    0x0E0A,        // 0xAA  CHO CHANG
    0x0E0B,        // 0xAB  SO SO
    0x0E0C,        // 0xAC  CHO CHOE
    0x0E0D,        // 0xAD  YO YING
    0x0E0E,        // 0xAE  DO CHADA
    0x0E0F,        // 0xAF  TO PATAK
    0x0E10,        // 0xB0  THO THAN
    0x0E11,        // 0xB1  THO NANGMONTHO
    0x0E12,        // 0xB2  THO PHUTHAO
    0x0E13,        // 0xB3  NO NEN
    0x0E14,        // 0xB4  DO DEK
    0x0E15,        // 0xB5  TO TAO
    0x0E16,        // 0xB6  THO THUNG
    0x0E17,        // 0xB7  THO THAHAN
    0x0E18,        // 0xB8  THO THONG
    0x0E19,        // 0xB9  NO NU
    0x0E1A,        // 0xBA  BO BAIMAI
    0x0E1B,        // 0xBB  PO PLA
    0x0E1C,        // 0xBC  PHO PHUNG
    0x0E1D,        // 0xBD  FO FA
    0x0E1E,        // 0xBE  PHO PHAN
    0x0E1F,        // 0xBF  FO FAN
    0x0E20,        // 0xC0  PHO SAMPHAO
    0x0E21,        // 0xC1  MO MA
    0x0E22,        // 0xC2  YO YAK
    0x0E23,        // 0xC3  RO RUA
    0x0E24,        // 0xC4  RU
    0x0E25,        // 0xC5  LO LING
    0x0E26,        // 0xC6  LU
    0x0E27,        // 0xC7  WO WAEN
    0x0E28,        // 0xC8  SO SALA
    0x0E29,        // 0xC9  SO RUSI
    0x0E2A,        // 0xCA  SO SUA
    0x0E2B,        // 0xCB  HO HIP
    0x0E2C,        // 0xCC  LO CHULA
    0x0E2D,        // 0xCD  O ANG
    0x0E2E,        // 0xCE  HO NOKHUK
    0x0E2F,        // 0xCF  PAIYANNOI
    0x0E30,        // 0xD0  SARA A
    0x0E31,        // 0xD1  MAI HAN-AKAT
    0x0E32,        // 0xD2  SARA AA
    0x0E33,        // 0xD3  SARA AM
    0x0E34,        // 0xD4  SARA I
    0x0E35,        // 0xD5  SARA II
    0x0E36,        // 0xD6  SARA UE
    0x0E37,        // 0xD7  SARA UEE
    0x0E38,        // 0xD8  SARA U
    0x0E39,        // 0xD9  SARA UU
    0x0E3A,        // 0xDA  PHINTHU
    kNoCharacter,  // 0xDB
    kNoCharacter,  // 0xDC
    kNoCharacter,  // 0xDD
    kNoCharacter,  // 0xDE
    0x0E3F,        // 0xDF  THAI CURRENCY SYMBOL BAHT
    0x0E40,        // 0xE0  SARA E
    0x0E41,        // 0xE1  SARA AE
    0x0E42,        // 0xE2  SARA O
    0x0E43,        // 0xE3  SARA AI MAIMUAN
    0x0E44,        // 0xE4  SARA AI MAIMALAI
    0x0E45,        // 0xE5  LAKKHANGYAO
    0x0E46,        // 0xE6  MAIYAMOK
    0x0E47,        // 0xE7  MAITAIKHU
    0x0E48,        // 0xE8  MAI EK
    0x0E49,        // 0xE9  MAI THO
    0x0E4A,        // 0xEA  MAI TRI
    0x0E4B,        // 0xEB  MAI CHATTAWA
    0x0E4C,        // 0xEC  THANTHAKHAT
    0x0E4D,        // 0xED  NIKHAHIT
    0x0E4E,        // 0xEE  YAMAKKAN
    0x0E4F,        // 0xEF  FONGMAN
    0x0E50,        // 0xF0  THAI DIGIT ZERO
    0x0E51,        // 0xF1  THAI DIGIT ONE
    0x0E52,        // 0xF2  THAI DIGIT TWO
    0x0E53,        // 0xF3  THAI DIGIT THREE
    0x0E54,        // 0xF4  THAI DIGIT FOUR
    0x0E55,        // 0xF5  THAI DIGIT FIVE
    0x0E56,        // 0xF6  THAI DIGIT SIX
    0x0E57,        // 0xF7  THAI DIGIT SEVEN
    0x0E58,        // 0xF8  THAI DIGIT EIGHT
    0x0E59,        // 0xF9  THAI DIGIT NINE
    0x0E5A,        // 0xFA  ANGKHANKHU
    0x0E5B,        // 0xFB  KHOMUT
    kNoCharacter,  // 0xFC
    kNoCharacter,  // 0xFD
    kNoCharacter,  // 0xFE
    kNoCharacter,  // 0xFF
};

// The Unicode character of TIS-620 code t, or kNoCharacter.
constexpr char32_t UnicodeForTIS620(std::uint8_t t) {
  return t < 0x80 ? char32_t{t} : kTIS620UpperHalf[t - 0x80];
}

// True for the codes of the Thai characters: the assigned codes of the upper half.
constexpr bool IsThaiTIS620(std::uint8_t t) { return t >= 0x80 && UnicodeForTIS620(t) != kNoCharacter; }

namespace detail {
// The assigned codes lie in code order on the Thai block, the 87 characters of TIS-620.
constexpr bool UpperHalfIsTheThaiBlockInOrder() {
  int thai = 0;
  char32_t last = 0x0E00;
  for (const char32_t u : kTIS620UpperHalf) {
    if (u == kNoCharacter) continue;
    if (u <= last || u > 0x0E7F) return false;
    last = u;
    ++thai;
  }
  return thai == 87;
}
}  // namespace detail

static_assert(detail::UpperHalfIsTheThaiBlockInOrder(), "TIS-620 has 87 Thai characters, in Unicode order");
static_assert(UnicodeForTIS620(0xA1) == 0x0E01 && UnicodeForTIS620(0xFB) == 0x0E5B, "KO KAI to KHOMUT");

}  // namespace tis
