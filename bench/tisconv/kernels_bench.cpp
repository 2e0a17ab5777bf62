// SPDX-License-Identifier: MIT
// The converter alone, in one thread, on one block that stays in the cache: what each
// direction's kernels convert per second, best of many rounds. The text is the one the
// tisconv benchmark uses: words of keymapped codes, spaces and CR LF line breaks, and
// its TIS-620 and UTF-8 forms.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "tisconv/converter.h"

namespace {

using tisconv::Converter;
using tisconv::Form;

std::vector<std::uint8_t> ConvertAll(Form from, Form to, const std::vector<std::uint8_t>& in) {
  Converter converter(from, to);
  std::vector<std::uint8_t> out(Converter::OutputCapacity(from, to, in.size()));
  out.resize(converter.Convert(in.data(), in.size(), out.data()));
  return out;
}

}  // namespace

int main() {
  constexpr std::size_t kBlock = 128 * 1024;
  std::mt19937 random(1);
  std::vector<std::uint8_t> keymap;
  for (std::size_t line = 0; keymap.size() < kBlock;) {
    const std::size_t length = 2 + random() % 8;
    for (std::size_t k = 0; k < length; ++k) keymap.push_back(static_cast<std::uint8_t>(33 + random() % 94));
    line += length + 1;
    if (line > 70) {
      keymap.insert(keymap.end(), {'\r', '\n'});
      line = 0;
    } else {
      keymap.push_back(' ');
    }
  }
  keymap.resize(kBlock);
  const std::vector<std::uint8_t> tis620 = ConvertAll(Form::Keymap, Form::TIS620, keymap);
  std::vector<std::uint8_t> utf8 = ConvertAll(Form::TIS620, Form::Utf8, tis620);
  utf8.resize(kBlock);
  while (utf8.back() >= 0x80) utf8.pop_back();  // end at a character boundary

  const struct {
    const char* name;
    Form from, to;
    const std::vector<std::uint8_t>& in;
  } rows[] = {
      {"keymap -> tis620", Form::Keymap, Form::TIS620, keymap}, {"tis620 -> keymap", Form::TIS620, Form::Keymap, tis620},
      {"tis620 -> utf8", Form::TIS620, Form::Utf8, tis620},     {"utf8 -> tis620", Form::Utf8, Form::TIS620, utf8},
      {"keymap -> utf8", Form::Keymap, Form::Utf8, keymap},     {"utf8 -> keymap", Form::Utf8, Form::Keymap, utf8},
  };
  std::printf("The converter alone, one thread, a %zu KiB block in the cache, best of 2000 rounds (input MB/s)\n",
              kBlock / 1024);
  for (const auto& row : rows) {
    Converter converter(row.from, row.to);
    std::vector<std::uint8_t> out(Converter::OutputCapacity(row.from, row.to, row.in.size()));
    double best = 1e9;
    for (int round = 0; round < 2000; ++round) {
      const auto start = std::chrono::steady_clock::now();
      converter.Restart(0);
      converter.Convert(row.in.data(), row.in.size(), out.data());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("  %-18s %6.0f\n", row.name, static_cast<double>(row.in.size()) / best / 1e6);
  }
  return 0;
}
