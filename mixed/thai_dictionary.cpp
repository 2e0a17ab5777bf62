// SPDX-License-Identifier: MIT
#include "mixed/thai_dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <datrie/trie.h>
#include <thai/thwchar.h>

namespace mixed {
namespace {

Bool CollectWord(const AlphaChar* key, TrieData, void* user) {
  auto& words = *static_cast<std::vector<std::string>*>(user);
  std::string word;
  for (; *key; ++key) {
    const thchar_t t = th_uni2tis(static_cast<thwchar_t>(*key));
    if (t < 0xA1 || t > 0xFB) return TRUE;  // a word with a character outside Thai: left out
    word.push_back(static_cast<char>(t));
  }
  if (!word.empty()) words.push_back(std::move(word));
  return TRUE;
}

}  // namespace

std::string ThaiDictionary::DefaultPath() {
  const char* dir = std::getenv("LIBTHAI_DICTDIR");
  return std::string(dir && *dir ? dir : "/usr/share/libthai") + "/thbrk.tri";
}

ThaiDictionary::ThaiDictionary(const std::string& path) {
  std::vector<std::string> words;
  if (!path.empty()) {
    if (Trie* trie = trie_new_from_file(path.c_str())) {
      trie_enumerate(trie, CollectWord, &words);
      trie_free(trie);
    }
  }
  // SARA AM is often typed as NIKHAHIT and SARA AA (the look of it in most fonts, and the
  // only way on some keyboards): each word with it is also a word written that way.
  for (std::size_t i = 0, n = words.size(); i < n; ++i)
    if (words[i].find('\xD3') != std::string::npos) {
      std::string legacy;
      for (const char c : words[i]) {
        if (c == '\xD3') legacy += "\xED\xD2";
        else legacy.push_back(c);
      }
      words.push_back(std::move(legacy));
    }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  words_ = words.size();
  for (const auto& w : words) {
    pool_.insert(pool_.end(), w.begin(), w.end());
    pool_.push_back(0);
  }

  // The double array: node s has its child for code c at base[s] + c, whose check is s.
  // Built over the sorted words: the words below a node are one range.
  nodes_.assign(1, Node{});
  nodes_[0].check = 0;
  // next_free[i]: a cell at or after i that may be free; followed to the first free one.
  std::vector<std::int32_t> next_free(1, 1);
  auto grow = [&](std::size_t size) {
    while (nodes_.size() < size) {
      next_free.push_back(static_cast<std::int32_t>(nodes_.size()));
      nodes_.emplace_back();
    }
  };
  auto first_free_from = [&](std::int32_t i) {
    grow(static_cast<std::size_t>(i) + 1);
    std::int32_t f = i;
    while (next_free[static_cast<std::size_t>(f)] != f) {
      f = next_free[static_cast<std::size_t>(f)];
      grow(static_cast<std::size_t>(f) + 1);
    }
    for (std::int32_t j = i; j != f;) {  // shorten the path for the next search
      const std::int32_t next = next_free[static_cast<std::size_t>(j)];
      next_free[static_cast<std::size_t>(j)] = f;
      j = next;
    }
    return f;
  };
  struct Range {
    std::size_t lo, hi, depth;
    std::int32_t node;
  };
  std::vector<Range> todo;
  if (!words.empty()) todo.push_back({0, words.size(), 0, 0});
  std::vector<std::uint8_t> codes;
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    codes.clear();
    std::size_t lo = r.lo;
    // Sorted, so a word that ends here comes first.
    if (words[lo].size() == r.depth) {
      nodes_[static_cast<std::size_t>(r.node)].base |= kTerminal;
      ++lo;
    }
    for (std::size_t i = lo; i < r.hi; ++i) {
      const std::uint8_t c = detail::kThaiCode[static_cast<std::uint8_t>(words[i][r.depth])];
      if (codes.empty() || codes.back() != c) codes.push_back(c);
    }
    if (codes.empty()) continue;
    // The first base whose cell for the first child is free, and then for all of them.
    std::int32_t base = 0;
    for (std::int32_t cell = first_free_from(1 + codes.front());; cell = first_free_from(cell + 1)) {
      base = cell - codes.front();
      grow(static_cast<std::size_t>(base + codes.back()) + 1);
      bool fits = true;
      for (const auto c : codes)
        if (nodes_[static_cast<std::size_t>(base + c)].check >= 0) {
          fits = false;
          break;
        }
      if (fits) break;
    }
    nodes_[static_cast<std::size_t>(r.node)].base |= base;
    for (const auto c : codes) {
      nodes_[static_cast<std::size_t>(base + c)].check = r.node;
      next_free[static_cast<std::size_t>(base + c)] = base + c + 1;
    }
    // One range per child, in order.
    std::size_t b = lo;
    while (b < r.hi) {
      const std::uint8_t c = detail::kThaiCode[static_cast<std::uint8_t>(words[b][r.depth])];
      std::size_t e = b;
      while (e < r.hi && detail::kThaiCode[static_cast<std::uint8_t>(words[e][r.depth])] == c) ++e;
      todo.push_back({b, e, r.depth + 1, base + c});
      b = e;
    }
  }
  nodes_.shrink_to_fit();
}

}  // namespace mixed
