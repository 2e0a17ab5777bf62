// SPDX-License-Identifier: MIT
// The two character tables, the clipboard folding and the length limits, written out as
// the expected data of the tests: one row per code, labelled in hex. Nothing here is taken from the program;
// a test that compares the program with these rows fails on any single wrong entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace test_support::expected {

struct KeyRow {
  std::uint8_t key;  // keymapped code
  std::uint8_t tis;  // the TIS-620 code it stands for
};

// KeyToTIS for the keymapped codes 0x20..0x7F, in order of code.
inline constexpr std::array<KeyRow, 96> kKeyToTIS = {{
    // key  TIS       key              character
    {0x20, 0x20},  // space           ASCII space
    {0x21, 0x21},  // !               ASCII exclamation mark
    {0x22, 0xF1},  // quotation mark  ๑ U+0E51 THAI DIGIT ONE
    {0x23, 0xF2},  // #               ๒ U+0E52 THAI DIGIT TWO
    {0x24, 0xF3},  // $               ๓ U+0E53 THAI DIGIT THREE
    {0x25, 0xF4},  // %               ๔ U+0E54 THAI DIGIT FOUR
    {0x26, 0xD9},  // &               ◌ู U+0E39 SARA UU
    {0x27, 0xDF},  // '               ฿ U+0E3F THAI CURRENCY SYMBOL BAHT
    {0x28, 0xF5},  // (               ๕ U+0E55 THAI DIGIT FIVE
    {0x29, 0xF6},  // )               ๖ U+0E56 THAI DIGIT SIX
    {0x2A, 0x2E},  // *               ASCII full stop
    {0x2B, 0xAB},  // +               ซ U+0E0B SO SO
    {0x2C, 0xC1},  // ,               ม U+0E21 MO MA
    {0x2D, 0xA2},  // -               ข U+0E02 KHO KHAI
    {0x2E, 0xE3},  // .               ใ U+0E43 SARA AI MAIMUAN
    {0x2F, 0xBD},  // /               ฝ U+0E1D FO FA
    {0x30, 0xA8},  // 0               จ U+0E08 CHO CHAN
    {0x31, 0xE5},  // 1               ๅ U+0E45 LAKKHANGYAO
    {0x32, 0x2F},  // 2               ASCII solidus
    {0x33, 0xEF},  // 3               ๏ U+0E4F FONGMAN
    {0x34, 0xC0},  // 4               ภ U+0E20 PHO SAMPHAO
    {0x35, 0xB6},  // 5               ถ U+0E16 THO THUNG
    {0x36, 0xD8},  // 6               ◌ุ U+0E38 SARA U
    {0x37, 0xD6},  // 7               ◌ึ U+0E36 SARA UE
    {0x38, 0xA4},  // 8               ค U+0E04 KHO KHWAI
    {0x39, 0xB5},  // 9               ต U+0E15 TO TAO
    {0x3A, 0xA7},  // :               ง U+0E07 NGO NGU
    {0x3B, 0xC7},  // ;               ว U+0E27 WO WAEN
    {0x3C, 0xB2},  // <               ฒ U+0E12 THO PHUTHAO
    {0x3D, 0xF8},  // =               ๘ U+0E58 THAI DIGIT EIGHT
    {0x3E, 0xCC},  // >               ฬ U+0E2C LO CHULA
    {0x3F, 0xC6},  // ?               ฦ U+0E26 LU
    {0x40, 0xBA},  // commercial at   บ U+0E1A BO BAIMAI
    {0x41, 0xC4},  // A               ฤ U+0E24 RU
    {0x42, 0xDA},  // B               ◌ฺ U+0E3A PHINTHU
    {0x43, 0xA9},  // C               ฉ U+0E09 CHO CHING
    {0x44, 0xAF},  // D               ฏ U+0E0F TO PATAK
    {0x45, 0xAE},  // E               ฎ U+0E0E DO CHADA
    {0x46, 0xE2},  // F               โ U+0E42 SARA O
    {0x47, 0xAC},  // G               ฌ U+0E0C CHO CHOE
    {0x48, 0xE7},  // H               ◌็ U+0E47 MAITAIKHU
    {0x49, 0xB3},  // I               ณ U+0E13 NO NEN
    {0x4A, 0xEB},  // J               ◌๋ U+0E4B MAI CHATTAWA
    {0x4B, 0xC9},  // K               ษ U+0E29 SO RUSI
    {0x4C, 0xC8},  // L               ศ U+0E28 SO SALA
    {0x4D, 0x3F},  // M               ASCII question mark
    {0x4E, 0xEC},  // N               ◌์ U+0E4C THANTHAKHAT
    {0x4F, 0xCF},  // O               ฯ U+0E2F PAIYANNOI
    {0x50, 0xAD},  // P               ญ U+0E0D YO YING
    {0x51, 0xF0},  // Q               ๐ U+0E50 THAI DIGIT ZERO
    {0x52, 0xB1},  // R               ฑ U+0E11 THO NANGMONTHO
    {0x53, 0xA6},  // S               ฆ U+0E06 KHO RAKHANG
    {0x54, 0xB8},  // T               ธ U+0E18 THO THONG
    {0x55, 0xEA},  // U               ◌๊ U+0E4A MAI TRI
    {0x56, 0xCE},  // V               ฮ U+0E2E HO NOKHUK
    {0x57, 0x22},  // W               ASCII quotation mark
    {0x58, 0x29},  // X               ASCII right parenthesis
    {0x59, 0xED},  // Y               ◌ํ U+0E4D NIKHAHIT
    {0x5A, 0x28},  // Z               ASCII left parenthesis
    {0x5B, 0xC5},  // [               ล U+0E25 LO LING
    {0x5C, 0xFB},  // \               ๛ U+0E5B KHOMUT
    {0x5D, 0xA3},  // ]               ฃ U+0E03 KHO KHUAT
    {0x5E, 0xAA},  // ^               ช U+0E0A CHO CHANG
    {0x5F, 0xEE},  // _               ◌๎ U+0E4E YAMAKKAN
    {0x60, 0xB0},  // grave accent    ฐ U+0E10 THO THAN
    {0x61, 0xBF},  // a               ฟ U+0E1F FO FAN
    {0x62, 0xD4},  // b               ◌ิ U+0E34 SARA I
    {0x63, 0xE1},  // c               แ U+0E41 SARA AE
    {0x64, 0xA1},  // d               ก U+0E01 KO KAI
    {0x65, 0xD3},  // e               ำ U+0E33 SARA AM
    {0x66, 0xB4},  // f               ด U+0E14 DO DEK
    {0x67, 0xE0},  // g               เ U+0E40 SARA E
    {0x68, 0xE9},  // h               ◌้ U+0E49 MAI THO
    {0x69, 0xC3},  // i               ร U+0E23 RO RUA
    {0x6A, 0xE8},  // j               ◌่ U+0E48 MAI EK
    {0x6B, 0xD2},  // k               า U+0E32 SARA AA
    {0x6C, 0xCA},  // l               ส U+0E2A SO SUA
    {0x6D, 0xB7},  // m               ท U+0E17 THO THAHAN
    {0x6E, 0xD7},  // n               ◌ื U+0E37 SARA UEE
    {0x6F, 0xB9},  // o               น U+0E19 NO NU
    {0x70, 0xC2},  // p               ย U+0E22 YO YAK
    {0x71, 0xE6},  // q               ๆ U+0E46 MAIYAMOK
    {0x72, 0xBE},  // r               พ U+0E1E PHO PHAN
    {0x73, 0xCB},  // s               ห U+0E2B HO HIP
    {0x74, 0xD0},  // t               ะ U+0E30 SARA A
    {0x75, 0xD5},  // u               ◌ี U+0E35 SARA II
    {0x76, 0xCD},  // v               อ U+0E2D O ANG
    {0x77, 0xE4},  // w               ไ U+0E44 SARA AI MAIMALAI
    {0x78, 0xBB},  // x               ป U+0E1B PO PLA
    {0x79, 0xD1},  // y               ◌ั U+0E31 MAI HAN-AKAT
    {0x7A, 0xBC},  // z               ผ U+0E1C PHO PHUNG
    {0x7B, 0x2C},  // {               ASCII comma
    {0x7C, 0xF9},  // vertical bar    ๙ U+0E59 THAI DIGIT NINE
    {0x7D, 0xA5},  // }               ฅ U+0E05 KHO KHON
    {0x7E, 0xF7},  // ~               ๗ U+0E57 THAI DIGIT SEVEN
    {0x7F, 0x20},  // DEL (127)       ASCII space
}};

constexpr bool RowsAreInOrder() {
  for (int i = 0; i < 96; ++i)
    if (kKeyToTIS[i].key != 0x20 + i) return false;
  return true;
}
static_assert(RowsAreInOrder(), "one row per keymapped code, in order");

// The TIS-620 code that keymapped code k (32..127) stands for.
constexpr int KeyToTIS(int k) { return kKeyToTIS[k - 0x20].tis; }

// TISToKey for TIS-620 code t (32..255): the keymapped code 32..126 whose row gives t, or
// the space when no row does. 127 takes no part: its row, the space, is not a counterpart.
constexpr int TISToKey(int t) {
  for (int k = 0x20; k <= 0x7E; ++k)
    if (KeyToTIS(k) == t) return k;
  return 0x20;
}

// Whether TIS-620 code t (33..255) has no keymapped counterpart. Written as the ranges
// the tables leave without one, apart from the rows above.
constexpr bool HasNoCounterpart(int t) {
  if ((t >= 0x23 && t <= 0x27) || t == 0x2A || t == 0x2B || t == 0x2D) return true;  // ASCII punctuation
  if (t >= 0x30 && t <= 0x3E) return true;  // digits and punctuation
  if (t >= 0x40 && t <= 0x7F) return true;  // letters, punctuation, DEL
  if (t >= 0x80 && t <= 0xA0) return true;  // no character in TIS-620
  if ((t >= 0xDB && t <= 0xDE) || t >= 0xFC) return true;  // unassigned in TIS-620
  return t == 0xFA;  // ANGKHANKHU, the one Thai character without a keymapped code
}

// The two statements above agree: a slip in writing either one shows at compile time.
constexpr bool RowsAndRangesAgree() {
  int none = 0;
  for (int t = 0x21; t <= 0xFF; ++t) {
    if ((TISToKey(t) == 0x20) != HasNoCounterpart(t)) return false;
    none += HasNoCounterpart(t);
  }
  return none == 129;
}
static_assert(RowsAndRangesAgree(), "the rows and the ranges without counterpart disagree");

struct FoldRow {
  std::uint8_t code;
  std::uint8_t folded;
};

// The clipboard folding: every code that folds, one by one. Every other code passes.
inline constexpr FoldRow kFolded[] = {
    {0x80, 0xB0},  // THO THAN
    {0x81, 0xD4}, {0x82, 0xD5}, {0x83, 0xD6}, {0x84, 0xD7},  // SARA I, SARA II, SARA UE, SARA UEE
    {0x86, 0xE8}, {0x87, 0xE9}, {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xEC},  // MAI EK .. THANTHAKHAT
    {0x8B, 0xE8}, {0x8C, 0xE9}, {0x8D, 0xEA}, {0x8E, 0xEB}, {0x8F, 0xEC},  // the same five
    {0x90, 0xAD},  // YO YING
    {0x98, 0xD1},  // MAI HAN-AKAT
    {0x99, 0xED},  // NIKHAHIT
    {0x9A, 0xE7},  // MAITAIKHU
    {0x9B, 0xE8}, {0x9C, 0xE9}, {0x9D, 0xEA}, {0x9E, 0xEB}, {0x9F, 0xEC},  // the same five
    {0xFC, 0xD8}, {0xFD, 0xD9}, {0xFE, 0xDA},  // SARA U, SARA UU, PHINTHU
};

// The folded code for c (0..255).
constexpr int Fold(int c) {
  for (const FoldRow& row : kFolded)
    if (row.code == c) return row.folded;
  return c;
}

// The longest text the converters and the folding take (16-bit signed counts), and the
// largest file that is read.
inline constexpr std::size_t kLongestText = 32767;
inline constexpr std::size_t kLargestFile = 32760;

}  // namespace test_support::expected
