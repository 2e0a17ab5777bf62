// SPDX-License-Identifier: MIT
// The vector kernels of the converter's UTF-8 side (AVX2): decoding text made of ASCII
// and the Thai block, and encoding codes into UTF-8. They do the bulk of a block; the
// converter's scalar loop does the rest (other characters, ill-formed input, the last
// bytes of a block) and all of the work on processors without AVX2. Both give exactly
// the scalar loop's output and counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tisconv/byte_lookup.h"
#include "tisconv/byte_map.h"

namespace tisconv {

// Bytes the kernels may write past the end of their output (garbage, overwritten by
// what follows or ignored).
inline constexpr std::size_t kKernelSlack = 32;

// Whether this processor runs the kernels.
bool Utf8KernelsAvailable();

class VectorDecoder {
 public:
  explicit VectorDecoder(const FromUtf8Map& map);

  // Decodes whole characters from in[0..n) while each 32 bytes hold only ASCII and
  // Thai-block characters; stops before the first 32 bytes that hold anything else, and
  // when fewer than 34 bytes are left. Returns the bytes taken, which end at a character
  // boundary; writes one code for each character to out (which has room for that many
  // plus kKernelSlack) and adds their number to `produced`. Notes each character without
  // counterpart in `replaced` (`offset` is the stream offset of in[0]) and sets `thai`
  // when one stood for a Thai character.
  std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced,
                     std::uint64_t offset, Replacements& replaced, bool& thai) const;

  using Kernel = std::size_t (*)(const VectorDecoder&, const std::uint8_t*, std::size_t, std::uint8_t*,
                                 std::size_t&, std::uint64_t, Replacements&, bool&);

 private:
  Kernel kernel_;  // compiled for one of the converter's own maps (none for another map)

  friend struct DecoderAccess;
};

class VectorEncoder {
 public:
  // `map` must give every code either one byte of ASCII or a character of the Thai block.
  explicit VectorEncoder(const Utf8Map& map);

  // Encodes in[0..n) rounded down to a multiple of 32 codes; returns the codes taken,
  // writes their UTF-8 to out (which has room for 3 bytes each plus kKernelSlack) and
  // adds its length to `produced`. Notes each code without counterpart in `replaced`.
  std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced,
                     std::uint64_t offset, Replacements& replaced) const;

  using Kernel = std::size_t (*)(const VectorEncoder&, const std::uint8_t*, std::size_t, std::uint8_t*,
                                 std::size_t&, std::uint64_t, Replacements&);

 private:
  Kernel kernel_;  // compiled for one of the converter's own maps (none for another map)

  friend struct EncoderAccess;
};

}  // namespace tisconv
