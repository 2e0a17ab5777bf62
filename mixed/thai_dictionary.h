// SPDX-License-Identifier: MIT
// libthai's word dictionary (the thbrk.tri that its word breaker uses), read once with
// libdatrie and rebuilt as a double-array trie over TIS-620 codes, so that walking it
// costs two array reads a character instead of a library call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mixed {

namespace detail {
// The Thai characters of TIS-620, 0xA1..0xFB, as 1..91; every other code 0.
constexpr std::array<std::uint8_t, 256> ThaiCodes() {
  std::array<std::uint8_t, 256> codes{};
  for (int t = 0xA1; t <= 0xFB; ++t) codes[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t - 0xA0);
  return codes;
}
inline constexpr std::array<std::uint8_t, 256> kThaiCode = ThaiCodes();
}  // namespace detail

class ThaiDictionary {
 public:
  // Reads `path`; an empty or unreadable file leaves the dictionary empty.
  explicit ThaiDictionary(const std::string& path);

  // Where libthai looks for its dictionary: $LIBTHAI_DICTDIR/thbrk.tri, or
  // /usr/share/libthai/thbrk.tri.
  static std::string DefaultPath();

  bool empty() const { return words_ == 0; }
  std::size_t words() const { return words_; }

  // Calls on_word(end) for each word of two or more characters that starts at
  // tis[begin] and ends before tis[end], end <= n, shortest first.
  template <typename OnWord>
  void WordsFrom(const std::uint8_t* tis, std::size_t begin, std::size_t n, OnWord on_word) const {
    std::int32_t s = 0;
    for (std::size_t i = begin; i < n; ++i) {
      const int code = detail::kThaiCode[tis[i]];
      if (code == 0) return;
      const std::int32_t t = (nodes_[static_cast<std::size_t>(s)].base & kBase) + code;
      if (t >= static_cast<std::int32_t>(nodes_.size()) || nodes_[static_cast<std::size_t>(t)].check != s) return;
      s = t;
      if ((nodes_[static_cast<std::size_t>(s)].base & kTerminal) && i > begin) on_word(i + 1);
    }
  }

  // Each word as TIS-620 codes, for counting the dictionary's character pairs.
  template <typename OnWord>
  void ForEachWord(OnWord on_word) const {
    for (std::size_t b = 0; b < pool_.size();) {
      std::size_t e = b;
      while (pool_[e] != 0) ++e;
      on_word(pool_.data() + b, e - b);
      b = e + 1;
    }
  }

 private:
  // base: where the children start, with kTerminal set when a word ends at the node.
  static constexpr std::int32_t kTerminal = 1 << 30, kBase = kTerminal - 1;
  struct Node {
    std::int32_t base = 0, check = -1;
  };
  std::vector<Node> nodes_;
  std::vector<std::uint8_t> pool_;  // the words, each ended by a 0
  std::size_t words_ = 0;
};

}  // namespace mixed
