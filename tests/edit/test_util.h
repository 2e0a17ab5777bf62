// Helpers shared by the edit tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace edit_test {

// Codes as hex, so a failing byte string reads in a test report.
inline std::string Hex(std::string_view s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

}  // namespace edit_test
