// SPDX-License-Identifier: MIT
// A table of 256 (or 128) bytes looked up 32 codes at a time with AVX2 byte shuffles.
// A shuffle looks up 16 entries; a code c of the low half (c < 128) is found in 8 rows of
// 16 entries: shuffling row r with c - 16r gives the entry for the codes of row r and
// rows above it, and zero for the codes below (their index has the top bit set, which
// the shuffle reads as "zero"). Each row is therefore stored XORed with the row below,
// so that the sum (XOR) over the rows telescopes to the code's own entry; a row equal to
// the one below it contributes nothing and is left out. Where the table holds mostly the
// code itself (c -> c), the rows hold entry XOR code and the code is XORed back, which
// leaves out more rows. The high half (c >= 128) is looked up the same way from c - 128,
// and the code's top bit picks the half.
#pragma once

#include <cstdint>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TISCONV_X86 1
#endif

namespace tisconv {

struct ByteLookup {
  struct Half {
    int rows = 0;            // rows in use
    bool xor_code = false;   // the rows hold entry XOR code
    alignas(32) std::uint8_t row[8][32] = {};    // 16 entries, in both halves of a register
    alignas(32) std::uint8_t shift[8][32] = {};  // added to the code to index the row
  };
  Half half[2];
  bool high = true;  // false for a 128-entry table: codes are below 128
};

// The lookup of `table` (`entries` is 128 or 256).
constexpr ByteLookup MakeByteLookup(const std::uint8_t* table, int entries) {
  ByteLookup lookup;
  lookup.high = entries > 128;
  for (int h = 0; h < (lookup.high ? 2 : 1); ++h) {
    ByteLookup::Half best;
    best.rows = 9;
    for (bool xor_code : {false, true}) {
      ByteLookup::Half half;
      half.xor_code = xor_code;
      std::uint8_t previous[16] = {};
      for (int r = 0; r < 8; ++r) {
        std::uint8_t row[16], delta[16];
        bool zero = true;
        for (int j = 0; j < 16; ++j) {
          const int c = 128 * h + 16 * r + j;
          row[j] = static_cast<std::uint8_t>(table[c] ^ (xor_code ? c : 0));
          delta[j] = row[j] ^ previous[j];
          previous[j] = row[j];
          zero &= delta[j] == 0;
        }
        if (zero) continue;
        for (int j = 0; j < 32; ++j) {
          half.row[half.rows][j] = delta[j % 16];
          half.shift[half.rows][j] = static_cast<std::uint8_t>(-(128 * h + 16 * r));
        }
        ++half.rows;
      }
      if (half.rows < best.rows) best = half;
    }
    lookup.half[h] = best;
  }
  return lookup;
}

#ifdef TISCONV_X86
#define TISCONV_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The entries of the codes of the N vectors x, 32 codes each, in one half of a lookup
// known when compiling: its rows are unrolled.
template <const ByteLookup& L, int H, int N>
TISCONV_AVX2_INLINE void LookupHalfFixed(const __m256i (&x)[N], __m256i (&y)[N]) {
  constexpr const ByteLookup::Half& half = L.half[H];
  for (int k = 0; k < N; ++k) y[k] = half.xor_code ? x[k] : _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int r = 0; r < half.rows; ++r) {
    const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(half.row[r]));
    const __m256i shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(half.shift[r]));
    for (int k = 0; k < N; ++k) y[k] = _mm256_xor_si256(y[k], _mm256_shuffle_epi8(row, _mm256_add_epi8(x[k], shift)));
  }
}

// A lookup as the kernels take it: the entries of the codes of N vectors.
template <const ByteLookup& L>
struct FixedLookup {
  template <int N>
  TISCONV_AVX2_INLINE void operator()(const __m256i (&x)[N], __m256i (&y)[N]) const {
    LookupHalfFixed<L, 0, N>(x, y);
    if constexpr (L.high) {
      __m256i high[N];
      LookupHalfFixed<L, 1, N>(x, high);
      for (int k = 0; k < N; ++k) y[k] = _mm256_blendv_epi8(y[k], high[k], x[k]);
    }
  }
};
// Every code its own entry.
struct IdentityLookup {
  template <int N>
  TISCONV_AVX2_INLINE void operator()(const __m256i (&x)[N], __m256i (&y)[N]) const {
    for (int k = 0; k < N; ++k) y[k] = x[k];
  }
};

template <class Lookup>
TISCONV_AVX2_INLINE __m256i Look32(const Lookup& lookup, __m256i x) {
  const __m256i in[1] = {x};
  __m256i out[1];
  lookup(in, out);
  return out[0];
}
#endif

}  // namespace tisconv
