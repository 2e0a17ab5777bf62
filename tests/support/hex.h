// SPDX-License-Identifier: MIT
// Byte strings as hex, so that a failing case reads in a test report: "0D 0A A1".
// Long strings are cut after 64 bytes, with their length.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

inline std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 64) return out + "... (" + std::to_string(bytes.size()) + " bytes)";
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
    out += buf;
  }
  return out;
}

}  // namespace test_support
