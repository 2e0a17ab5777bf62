// SPDX-License-Identifier: MIT
// Maps a block of codes through a 256-entry ByteMap, and counts the codes
// that had no counterpart (see IsReplaced). The work is done by the widest vector
// kernel the processor offers; all kernels give the same result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tisconv/byte_tables.h"

namespace tisconv {

// Codes without counterpart met so far, and the offset of the first of them.
struct Replacements {
  std::uint64_t count = 0;
  std::uint64_t first = 0;  // valid when count > 0

  void Note(std::uint64_t offset) {
    if (count++ == 0) first = offset;
  }
  // `mask` has bit j set when the code at offset + j was replaced.
  void NoteMask(std::uint64_t offset, std::uint64_t mask) {
    if (count == 0) first = offset + static_cast<std::uint64_t>(__builtin_ctzll(mask));
    count += static_cast<std::uint64_t>(__builtin_popcountll(mask));
  }
};

enum class Kernel { Scalar, Avx2, Avx512 };

// Whether this processor (and system) runs `kernel`.
bool KernelAvailable(Kernel kernel);
// The kernel MapBytes uses: the widest available.
Kernel BestKernel();

// Writes map[in[i]] to out[i] for the n codes at in (out may be in); counts in
// `replaced` each code that IsReplaced, with `offset` the stream offset of in[0].
void MapBytes(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
              std::uint64_t offset, Replacements& replaced);
// The same with a chosen kernel, which must be available.
void MapBytesWith(Kernel kernel, const ByteMap& map, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t n, std::uint64_t offset, Replacements& replaced);

}  // namespace tisconv
