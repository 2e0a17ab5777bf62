// SPDX-License-Identifier: MIT
// The codes with each line end, 13 10, a lone 10 or a lone 13, as the pair 13 10: what
// the clipboard's Unicode view gives back, written out for the tests and the fuzz target
// to compare with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

inline std::string PairLineEnds(std::string_view codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != '\r' && codes[i] != '\n') {
      out += codes[i];
      continue;
    }
    out += "\r\n";
    if (codes[i] == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace test_support
