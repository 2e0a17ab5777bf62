// SPDX-License-Identifier: MIT
#include "tisconv/byte_map.h"

#include "tisconv/byte_lookup.h"

namespace tisconv {
namespace {

// Maps in[from..n) to out one code at a time; the tails of the vector kernels come here.
void MapScalar(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t from, std::size_t n,
               std::uint64_t offset, Replacements& replaced) {
  std::size_t i = from;
  // 64 codes at a time: the mask is built without a branch, and tested once.
  for (; i + 64 <= n; i += 64) {
    std::uint64_t mask = 0;
    for (std::size_t j = 0; j < 64; ++j) {
      const std::uint8_t c = in[i + j];
      const std::uint8_t o = map[c];
      out[i + j] = o;
      mask |= static_cast<std::uint64_t>((c != kSpace) & (o == kSpace)) << j;
    }
    if (mask) replaced.NoteMask(offset + i, mask);
  }
  for (; i < n; ++i) {
    const std::uint8_t c = in[i];
    out[i] = map[c];
    if (IsReplaced(map, c)) replaced.Note(offset + i);
  }
}

#ifdef TISCONV_X86
// Bit j set when code j of x is not the space and its output in y is.
TISCONV_AVX2_INLINE std::uint64_t Replaced32(__m256i x, __m256i y) {
  const __m256i space = _mm256_set1_epi8(kSpace);
  const __m256i m = _mm256_andnot_si256(_mm256_cmpeq_epi8(x, space), _mm256_cmpeq_epi8(y, space));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

template <class Lookup>
__attribute__((target("avx2"))) std::size_t MapAvx2With(Lookup lookup, const std::uint8_t* in, std::uint8_t* out,
                                                        std::size_t n, std::uint64_t offset, Replacements& replaced) {
  std::size_t i = 0;
  // 128 codes per step, so that each row of the lookup is loaded once for four vectors.
  for (; i + 128 <= n; i += 128) {
    __m256i x[4], y[4];
    for (int k = 0; k < 4; ++k) x[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32 * k));
    lookup(x, y);
    for (int k = 0; k < 4; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32 * k), y[k]);
    const std::uint64_t mask0 = Replaced32(x[0], y[0]) | (Replaced32(x[1], y[1]) << 32);
    const std::uint64_t mask1 = Replaced32(x[2], y[2]) | (Replaced32(x[3], y[3]) << 32);
    if (mask0) replaced.NoteMask(offset + i, mask0);
    if (mask1) replaced.NoteMask(offset + i + 64, mask1);
  }
  return i;
}

// The converter's two maps, with their lookups made when compiling.
constexpr ByteLookup kKeymapToTIS620Lookup = MakeByteLookup(kKeymapToTIS620.data(), 256);
constexpr ByteLookup kTIS620ToKeymapLookup = MakeByteLookup(kTIS620ToKeymap.data(), 256);

std::size_t MapAvx2(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                    std::uint64_t offset, Replacements& replaced) {
  if (&map == &kKeymapToTIS620) return MapAvx2With(FixedLookup<kKeymapToTIS620Lookup>{}, in, out, n, offset, replaced);
  if (&map == &kTIS620ToKeymap) return MapAvx2With(FixedLookup<kTIS620ToKeymapLookup>{}, in, out, n, offset, replaced);
  return 0;  // any other map: the plain loop maps it all
}

// 64 codes per step: two 128-entry permutes look up every code in both halves of the
// map, and the code's top bit picks the half.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t MapAvx512(const ByteMap& map, const std::uint8_t* in,
                                                                             std::uint8_t* out, std::size_t n, std::uint64_t offset,
                                                                             Replacements& replaced) {
  const __m512i t0 = _mm512_loadu_si512(map.data());
  const __m512i t1 = _mm512_loadu_si512(map.data() + 64);
  const __m512i t2 = _mm512_loadu_si512(map.data() + 128);
  const __m512i t3 = _mm512_loadu_si512(map.data() + 192);
  const __m512i space = _mm512_set1_epi8(kSpace);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i x = _mm512_loadu_si512(in + i);
    const __m512i low = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, x, t3);
    const __m512i y = _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
    _mm512_storeu_si512(out + i, y);
    const std::uint64_t mask = _mm512_cmpeq_epi8_mask(y, space) & _mm512_cmpneq_epi8_mask(x, space);
    if (mask) replaced.NoteMask(offset + i, mask);
  }
  return i;
}
#endif

}  // namespace

bool KernelAvailable(Kernel kernel) {
  switch (kernel) {
    case Kernel::Scalar:
      return true;
#ifdef TISCONV_X86
    case Kernel::Avx2:
      return __builtin_cpu_supports("avx2");
    case Kernel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
#endif
    default:
      return false;
  }
}

Kernel BestKernel() {
  static const Kernel best = KernelAvailable(Kernel::Avx512) ? Kernel::Avx512
                             : KernelAvailable(Kernel::Avx2) ? Kernel::Avx2
                                                              : Kernel::Scalar;
  return best;
}

void MapBytesWith(Kernel kernel, const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                  std::uint64_t offset, Replacements& replaced) {
  std::size_t done = 0;
#ifdef TISCONV_X86
  if (kernel == Kernel::Avx512) done = MapAvx512(map, in, out, n, offset, replaced);
  else if (kernel == Kernel::Avx2) done = MapAvx2(map, in, out, n, offset, replaced);
#else
  (void)kernel;
#endif
  MapScalar(map, in, out, done, n, offset, replaced);
}

void MapBytes(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::uint64_t offset,
              Replacements& replaced) {
  MapBytesWith(BestKernel(), map, in, out, n, offset, replaced);
}

}  // namespace tisconv
