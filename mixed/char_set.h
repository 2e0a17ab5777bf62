// SPDX-License-Identifier: MIT
// A set of ASCII codes, made at compile time from the codes it holds: one look-up to
// test a code instead of a search of the string.
#pragma once

#include <cstdint>
#include <string_view>

namespace mixed {

class CharSet {
 public:
  constexpr explicit CharSet(std::string_view codes) {
    for (const char c : codes) bits_[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
  }
  constexpr bool Has(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && (bits_[u >> 6] >> (u & 63) & 1);
  }

 private:
  std::uint64_t bits_[2] = {};
};

}  // namespace mixed
