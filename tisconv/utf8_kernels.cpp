// SPDX-License-Identifier: MIT
#include "tisconv/utf8_kernels.h"

namespace tisconv {
namespace {

// What the kernels count on in the maps: a character without counterpart, and only
// such a character, becomes the space (the space itself aside), as in the byte maps;
// and every encoded code is ASCII or a character of the Thai block.
constexpr bool SpaceMarksReplaced(const FromUtf8Map& map) {
  for (int i = 0; i < 256; ++i)
    if (map[i].replaced != (map[i].code == kSpace && i != kSpace)) return false;
  return true;
}
constexpr bool AsciiOrThaiBlock(const Utf8Map& map) {
  for (int c = 0; c < 256; ++c) {
    const Utf8Entry& e = map[c];
    const bool ascii = e.length == 1 && e.bytes[0] < 0x80;
    const bool thai = e.length == 3 && e.bytes[0] == 0xE0 && (e.bytes[1] & 0xFE) == 0xB8 && (e.bytes[2] & 0xC0) == 0x80;
    if (!ascii && !thai) return false;
    if (e.replaced != (ascii && e.bytes[0] == kSpace && c != kSpace)) return false;
  }
  return true;
}
static_assert(SpaceMarksReplaced(kUtf8ToTIS620) && SpaceMarksReplaced(kUtf8ToKeymap));
static_assert(AsciiOrThaiBlock(kTIS620ToUtf8) && AsciiOrThaiBlock(kKeymapToUtf8));

// Shuffle controls, one for each mask below `Masks`: the positions of the bytes to take,
// in order, then "none" (top bit set: a shuffle gives zero there); and how many there are.
// `positions(m, take)` calls take(j) for each position of mask m.
template <int Masks, int Width>
struct ShuffleTable {
  alignas(Width) std::uint8_t index[Masks][Width];
  std::uint8_t count[Masks];
};
template <int Masks, int Width, typename Positions>
constexpr ShuffleTable<Masks, Width> MakeShuffleTable(Positions positions) {
  ShuffleTable<Masks, Width> t{};
  for (int m = 0; m < Masks; ++m) {
    int k = 0;
    positions(m, [&](int j) { t.index[m][k++] = static_cast<std::uint8_t>(j); });
    t.count[m] = static_cast<std::uint8_t>(k);
    for (; k < Width; ++k) t.index[m][k] = 0x80;
  }
  return t;
}

// For each 8-bit mask, the positions of its set bits.
constexpr auto kPack = MakeShuffleTable<256, 8>([](int m, auto take) {
  for (int j = 0; j < 8; ++j)
    if (m >> j & 1) take(j);
});

// For 8 codes whose last bytes (the code itself for ASCII) are at 0..7 and second bytes
// at 8..15, and a mask of the codes that take 3 bytes: where each of up to 24 output
// bytes comes from, the same in both halves of a register (a shuffle does not cross
// them), with 0x80 for a lead byte E0; and the output length.
constexpr auto kExpand = MakeShuffleTable<256, 32>([](int m, auto take) {
  for (int j = 0; j < 8; ++j) {
    if (m >> j & 1) {
      take(0x80);
      take(8 + j);
    }
    take(j);
  }
});

// The tables of the kernels, from a map.
struct DecodeTables {
  std::uint8_t ascii[128], thai[128];
  std::uint64_t thai_flags[2];
  bool ascii_identity;
};
constexpr DecodeTables MakeDecodeTables(const FromUtf8Map& map) {
  DecodeTables t{};
  t.ascii_identity = true;
  for (int k = 0; k < 128; ++k) {
    t.ascii[k] = map[k].code;
    t.ascii_identity &= t.ascii[k] == k;
    t.thai[k] = map[128 + k].code;
    if (map[128 + k].thai) t.thai_flags[k >> 6] |= std::uint64_t{1} << (k & 63);
  }
  return t;
}
struct EncodeTable {
  std::uint8_t character[256];
};
constexpr EncodeTable MakeEncodeTable(const Utf8Map& map) {
  EncodeTable t{};
  for (int c = 0; c < 256; ++c) {
    const Utf8Entry& e = map[c];
    t.character[c] = e.length == 1 ? e.bytes[0]
                                   : static_cast<std::uint8_t>(0x80 | (e.bytes[1] & 1) << 6 | (e.bytes[2] & 0x3F));
  }
  return t;
}

// The converter's own maps, with their lookups made when compiling.
constexpr DecodeTables kToTIS620Tables = MakeDecodeTables(kUtf8ToTIS620);
constexpr DecodeTables kToKeymapTables = MakeDecodeTables(kUtf8ToKeymap);
constexpr ByteLookup kToTIS620Thai = MakeByteLookup(kToTIS620Tables.thai, 128);
constexpr ByteLookup kToKeymapThai = MakeByteLookup(kToKeymapTables.thai, 128);
constexpr ByteLookup kToKeymapAscii = MakeByteLookup(kToKeymapTables.ascii, 128);
static_assert(kToTIS620Tables.ascii_identity && !kToKeymapTables.ascii_identity);
constexpr EncodeTable kFromTIS620Table = MakeEncodeTable(kTIS620ToUtf8);
constexpr EncodeTable kFromKeymapTable = MakeEncodeTable(kKeymapToUtf8);
constexpr ByteLookup kFromTIS620Character = MakeByteLookup(kFromTIS620Table.character, 256);
constexpr ByteLookup kFromKeymapCharacter = MakeByteLookup(kFromKeymapTable.character, 256);

#ifdef TISCONV_X86
// Writes the bytes of v whose bit is set in mask16, in order, at o; returns the end.
TISCONV_AVX2_INLINE std::uint8_t* Pack16(__m128i v, std::uint32_t mask16, std::uint8_t* o) {
  const std::uint32_t m0 = mask16 & 0xFF, m1 = mask16 >> 8;
  __m128i control = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[m0])),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[m1])));
  control = _mm_add_epi8(control, _mm_set_epi64x(0x0808080808080808, 0));
  const __m128i packed = _mm_shuffle_epi8(v, control);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
  o += kPack.count[m0];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_unpackhi_epi64(packed, packed));
  return o + kPack.count[m1];
}

// Writes the UTF-8 of the 8 codes of `group` (see kExpand; both halves hold them)
// at o; returns the end. Writes 32 bytes.
TISCONV_AVX2_INLINE std::uint8_t* Expand8(__m256i group, std::uint32_t three, std::uint8_t* o) {
  const __m256i control = _mm256_load_si256(reinterpret_cast<const __m256i*>(kExpand.index[three]));
  const __m256i bytes =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(group, control), _mm256_set1_epi8(static_cast<char>(0xE0)), control);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), bytes);
  return o + kExpand.count[three];
}
#endif

}  // namespace

bool Utf8KernelsAvailable() {
#ifdef TISCONV_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

#ifdef TISCONV_X86
template <class ThaiLookup, class AsciiLookup>
__attribute__((target("avx2"))) std::size_t DecodeAvx2(ThaiLookup thai_lookup, AsciiLookup ascii_lookup,
                                                       const std::uint64_t* thai_flags, const std::uint8_t* in,
                                                       std::size_t n, std::uint8_t* out, std::size_t& produced,
                                                       std::uint64_t offset, Replacements& replaced, bool& thai) {
  const __m256i e0 = _mm256_set1_epi8(static_cast<char>(0xE0)), fe = _mm256_set1_epi8(static_cast<char>(0xFE)),
                b8 = _mm256_set1_epi8(static_cast<char>(0xB8)), c0 = _mm256_set1_epi8(static_cast<char>(0xC0)),
                x80 = _mm256_set1_epi8(static_cast<char>(0x80)), one = _mm256_set1_epi8(1),
                low6 = _mm256_set1_epi8(0x3F), space = _mm256_set1_epi8(kSpace);
  std::size_t i = 0;
  std::uint8_t* o = out;
  // 32 positions at a time, each the start of a character: x1 and x2 are the bytes one
  // and two after it. A Thai-block character starts with E0, then B8 or B9, then
  // 80..BF; the 32 bytes are taken when every byte is ASCII, such a start, or one of the
  // two bytes after a start. A character that starts at 30 or 31 ends in the next 32.
  while (i + 34 <= n) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1));
    const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 2));
    const std::uint32_t ascii = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(x0));
    const __m256i lead = _mm256_and_si256(
        _mm256_cmpeq_epi8(x0, e0),
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(x1, fe), b8), _mm256_cmpeq_epi8(_mm256_and_si256(x2, c0), x80)));
    const std::uint32_t starts_thai = static_cast<std::uint32_t>(_mm256_movemask_epi8(lead));
    if ((ascii | starts_thai | starts_thai << 1 | starts_thai << 2) != 0xFFFFFFFFu) break;

    const __m256i index = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(x1, one), 6), _mm256_and_si256(x2, low6));
    const __m256i thai_code = Look32(thai_lookup, index);
    const __m256i ascii_code = Look32(ascii_lookup, x0);
    const __m256i code = _mm256_blendv_epi8(ascii_code, thai_code, x0);
    const std::uint32_t starts = ascii | starts_thai;
    const std::uint32_t none =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_andnot_si256(_mm256_cmpeq_epi8(x0, space), _mm256_cmpeq_epi8(code, space)))) &
        starts;
    if (none) [[unlikely]]
      replaced.NoteMask(offset + i, none);
    if (!thai && starts_thai) {
      for (std::uint32_t m = starts_thai; m; m &= m - 1) {
        const std::size_t p = i + static_cast<std::size_t>(__builtin_ctz(m));
        const unsigned k = (in[p + 1] & 1u) << 6 | (in[p + 2] & 0x3Fu);
        if (thai_flags[k >> 6] >> (k & 63) & 1) {
          thai = true;
          break;
        }
      }
    }
    o = Pack16(_mm256_castsi256_si128(code), starts & 0xFFFF, o);
    o = Pack16(_mm256_extracti128_si256(code, 1), starts >> 16, o);
    i += 32 + (starts_thai >> 30 & 1) + 2 * (starts_thai >> 31);
  }
  produced += static_cast<std::size_t>(o - out);
  return i;
}

template <class CharacterLookup>
__attribute__((target("avx2"))) std::size_t EncodeAvx2(CharacterLookup character, const std::uint8_t* in,
                                                       std::size_t n, std::uint8_t* out, std::size_t& produced,
                                                       std::uint64_t offset, Replacements& replaced) {
  const __m256i b8 = _mm256_set1_epi8(static_cast<char>(0xB8)), one = _mm256_set1_epi8(1),
                not_bit6 = _mm256_set1_epi8(static_cast<char>(0xBF)), space = _mm256_set1_epi8(kSpace);
  std::size_t i = 0;
  std::uint8_t* o = out;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i c = Look32(character, x);
    const std::uint32_t none = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_andnot_si256(_mm256_cmpeq_epi8(x, space), _mm256_cmpeq_epi8(c, space))));
    if (none) [[unlikely]]
      replaced.NoteMask(offset + i, none);
    const std::uint32_t three = static_cast<std::uint32_t>(_mm256_movemask_epi8(c));
    if (three == 0) {  // all ASCII
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), c);
      o += 32;
      continue;
    }
    // Each code's last byte (ASCII: the code) and second byte, 8 codes of each side by
    // side, each 8 codes in both halves of a register.
    const __m256i last = _mm256_blendv_epi8(c, _mm256_and_si256(c, not_bit6), c);
    const __m256i second = _mm256_or_si256(b8, _mm256_and_si256(_mm256_srli_epi16(c, 6), one));
    const __m256i low = _mm256_unpacklo_epi64(last, second), high = _mm256_unpackhi_epi64(last, second);
    o = Expand8(_mm256_permute2x128_si256(low, low, 0x00), three & 0xFF, o);
    o = Expand8(_mm256_permute2x128_si256(high, high, 0x00), three >> 8 & 0xFF, o);
    o = Expand8(_mm256_permute2x128_si256(low, low, 0x11), three >> 16 & 0xFF, o);
    o = Expand8(_mm256_permute2x128_si256(high, high, 0x11), three >> 24, o);
  }
  produced += static_cast<std::size_t>(o - out);
  return i;
}
#endif

struct DecoderAccess {
#ifdef TISCONV_X86
  static std::size_t ToTIS620(const VectorDecoder&, const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                              std::size_t& produced, std::uint64_t offset, Replacements& replaced, bool& thai) {
    return DecodeAvx2(FixedLookup<kToTIS620Thai>{}, IdentityLookup{}, kToTIS620Tables.thai_flags, in, n, out,
                      produced, offset, replaced, thai);
  }
  static std::size_t ToKeymap(const VectorDecoder&, const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                              std::size_t& produced, std::uint64_t offset, Replacements& replaced, bool& thai) {
    return DecodeAvx2(FixedLookup<kToKeymapThai>{}, FixedLookup<kToKeymapAscii>{}, kToKeymapTables.thai_flags, in,
                      n, out, produced, offset, replaced, thai);
  }
  static std::size_t None(const VectorDecoder&, const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t&,
                          std::uint64_t, Replacements&, bool&) {
    return 0;
  }
  // The converter's own maps; any other map is left to the plain loop.
  static VectorDecoder::Kernel For(const FromUtf8Map& map) {
    return &map == &kUtf8ToTIS620 ? &ToTIS620 : &map == &kUtf8ToKeymap ? &ToKeymap : &None;
  }
#else
  static std::size_t None(const VectorDecoder&, const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t&,
                          std::uint64_t, Replacements&, bool&) {
    return 0;
  }
  static VectorDecoder::Kernel For(const FromUtf8Map&) { return &None; }
#endif
};

struct EncoderAccess {
#ifdef TISCONV_X86
  template <const ByteLookup& L>
  static std::size_t Fixed(const VectorEncoder&, const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                           std::size_t& produced, std::uint64_t offset, Replacements& replaced) {
    return EncodeAvx2(FixedLookup<L>{}, in, n, out, produced, offset, replaced);
  }
  static std::size_t None(const VectorEncoder&, const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t&,
                          std::uint64_t, Replacements&) {
    return 0;
  }
  // The converter's own maps; any other map is left to the plain loop.
  static VectorEncoder::Kernel For(const Utf8Map& map) {
    return &map == &kTIS620ToUtf8 ? &Fixed<kFromTIS620Character>
           : &map == &kKeymapToUtf8 ? &Fixed<kFromKeymapCharacter>
                                    : &None;
  }
#else
  static std::size_t None(const VectorEncoder&, const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t&,
                          std::uint64_t, Replacements&) {
    return 0;
  }
  static VectorEncoder::Kernel For(const Utf8Map&) { return &None; }
#endif
};

VectorDecoder::VectorDecoder(const FromUtf8Map& map) : kernel_(DecoderAccess::For(map)) {}

VectorEncoder::VectorEncoder(const Utf8Map& map) : kernel_(EncoderAccess::For(map)) {}

std::size_t VectorDecoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced,
                                  std::uint64_t offset, Replacements& replaced, bool& thai) const {
  return kernel_(*this, in, n, out, produced, offset, replaced, thai);
}

std::size_t VectorEncoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced,
                                  std::uint64_t offset, Replacements& replaced) const {
  return kernel_(*this, in, n, out, produced, offset, replaced);
}

}  // namespace tisconv
