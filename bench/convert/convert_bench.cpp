// SPDX-License-Identifier: MIT
// Throughput of the converters and the clipboard folding on a text of the longest
// length they take, beside a plain 256-entry table lookup loop and memcpy of the
// same buffer. Prints codes per second; the best of several rounds counts.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "convert/tables.h"

namespace {

class NoOpObserver : public tis::ConversionObserver {
 public:
  void ShowProgress(tis::ConversionStage, std::size_t) override {}
  void WarnUnconvertible() override {}
};

// Keeps a value alive as far as the optimiser can tell.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

// Keymapped Thai prose: keymapped codes with Thai counterparts, a few ASCII ones,
// spaces and a line break now and then.
std::string KeymappedText(std::size_t n) {
  std::string thai;
  for (int k = 32; k <= 126; ++k)
    if (tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k)) > 160) thai += static_cast<char>(k);
  std::mt19937 random(12345);
  std::string text;
  while (text.size() < n) {
    const unsigned r = random() % 100;
    if (r < 8) text += ' ';
    else if (r < 10) text += "\r\n";
    else if (r < 12) text += static_cast<char>('W');  // the ASCII quotation mark
    else text += thai[random() % thai.size()];
  }
  text.resize(n);
  return text;
}

// The table of the plain loop: the codes ToTIS gives, built here on its own.
constexpr std::array<std::uint8_t, 256> BuildPlainTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = c < 32 ? c : c <= 126 ? tis::kTables.KeyToTIS(static_cast<std::uint8_t>(c)) : 0x20;
  return table;
}
constexpr std::array<std::uint8_t, 256> kPlainTable = BuildPlainTable();

// One lookup per code and nothing else: the yardstick of the converters.
[[gnu::noinline]] void PlainTableLoop(const unsigned char* __restrict in, unsigned char* __restrict out,
                                      std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = kPlainTable[in[i]];
}

constexpr std::size_t kRounds = 15;
constexpr std::size_t kCallsPerRound = 200;

struct Row {
  const char* name;
  std::function<void()> work;  // one call handles the whole text
  double bestSeconds = 1e300;  // of one round
};

// Runs the rounds of all rows in turn, so that a slow spell of the machine touches
// every row alike, and keeps each row's best round.
void Measure(std::vector<Row>& rows) {
  using Clock = std::chrono::steady_clock;
  for (Row& row : rows)
    for (int i = 0; i < 20; ++i) row.work();  // warm caches and branch predictors
  for (std::size_t round = 0; round < kRounds; ++round) {
    for (Row& row : rows) {
      const auto start = Clock::now();
      for (std::size_t call = 0; call < kCallsPerRound; ++call) row.work();
      const std::chrono::duration<double> seconds = Clock::now() - start;
      row.bestSeconds = std::min(row.bestSeconds, seconds.count());
    }
  }
}

}  // namespace

int main() {
  const std::size_t n = tis::kMaxTextLength;
  NoOpObserver observer;
  bool unconvertible = false;
  const std::string keymapped = KeymappedText(n);
  const std::string tis620 = tis::ToTIS(keymapped, observer, unconvertible);
  std::string clipboard = tis620;  // with some codes to fold
  for (std::size_t i = 0; i < clipboard.size(); i += 37)
    if (static_cast<unsigned char>(clipboard[i]) >= 0xE8 && static_cast<unsigned char>(clipboard[i]) <= 0xEC)
      clipboard[i] = static_cast<char>(clipboard[i] - 0x62);

  std::string buffer(n, '\0');

  std::vector<Row> rows = {
      {"memcpy", [&] {
         Keep(keymapped.data());
         std::memcpy(buffer.data(), keymapped.data(), n);
         Keep(buffer.data());
       }},
      {"plain table loop", [&] {
         Keep(keymapped.data());
         PlainTableLoop(reinterpret_cast<const unsigned char*>(keymapped.data()),
                        reinterpret_cast<unsigned char*>(buffer.data()), n);
         Keep(buffer.data());
       }},
      {"ToTIS", [&] {
         std::string out = tis::ToTIS(keymapped, observer, unconvertible);
         Keep(out.data());
       }},
      {"FromTIS", [&] {
         std::string out = tis::FromTIS(tis620, observer, unconvertible);
         Keep(out.data());
       }},
      {"FoldClipboard", [&] {
         std::string out = tis::FoldClipboard(clipboard, observer);
         Keep(out.data());
       }},
  };
  Measure(rows);

  const double plain = rows[1].bestSeconds;
  std::printf("Conversion of a %zu-code text, best of %zu rounds of %zu calls\n", n, kRounds,
              kCallsPerRound);
  std::printf("%-18s %16s %14s\n", "", "codes/second", "time vs plain");
  for (const Row& row : rows)
    std::printf("%-18s %16.4g %13.2fx\n", row.name, n * kCallsPerRound / row.bestSeconds,
                row.bestSeconds / plain);
  return 0;
}
