// The converter library: every vector kernel against the plain loop, and a stream cut
// into blocks of every small size against the same stream in one block.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tisconv/byte_map.h"
#include "tisconv/converter.h"

namespace tisconv {
namespace {

std::string Hex(const std::uint8_t* data, std::size_t n) {
  std::string text;
  char digits[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02X ", data[i]);
    text += digits;
  }
  return text;
}

TEST(ByteMapKernels, EveryKernelMapsAndCountsAsThePlainLoop) {
  // Random codes at every length up to a few vectors, where the tails and the first
  // replaced code fall at every position of a vector.
  std::mt19937 random(7);
  for (const ByteMap* map : {&kKeymapToTIS620, &kTIS620ToKeymap}) {
    for (Kernel kernel : {Kernel::kAvx2, Kernel::kAvx512}) {
      if (!KernelAvailable(kernel)) continue;
      for (std::size_t n = 0; n <= 300; ++n) {
        std::vector<std::uint8_t> in(n);
        // Mostly convertible codes, so that the first replaced one moves about.
        for (auto& c : in) c = static_cast<std::uint8_t>(random() % 8 ? 32 + random() % 95 : random() % 256);
        std::vector<std::uint8_t> plain(n), fast(n);
        Replacements plain_replaced, fast_replaced;
        MapBytesWith(Kernel::kScalar, *map, in.data(), plain.data(), n, 1000, plain_replaced);
        MapBytesWith(kernel, *map, in.data(), fast.data(), n, 1000, fast_replaced);
        ASSERT_EQ(fast, plain) << "kernel " << static_cast<int>(kernel) << " n=" << n << " in: " << Hex(in.data(), n);
        ASSERT_EQ(fast_replaced.count, plain_replaced.count) << "n=" << n;
        if (plain_replaced.count) {
          ASSERT_EQ(fast_replaced.first, plain_replaced.first) << "n=" << n;
        }
      }
    }
  }
  // All 256 codes, in place: the plain loop against the tables it is built from.
  std::vector<std::uint8_t> all(256);
  for (int c = 0; c < 256; ++c) all[c] = static_cast<std::uint8_t>(c);
  Replacements replaced;
  MapBytes(kKeymapToTIS620, all.data(), all.data(), all.size(), 0, replaced);
  EXPECT_EQ(all[0x64], 0xA1);
  EXPECT_EQ(replaced.count, 129u);
  EXPECT_EQ(replaced.first, 127u);
}

struct Piece {
  std::string output;
  std::uint64_t replaced, first;
  bool invalid;
  std::uint64_t invalid_offset;
  bool thai;
};

Piece ConvertInBlocks(Form from, Form to, const std::string& input, std::size_t block) {
  Converter converter(from, to);
  Piece piece{};
  std::vector<std::uint8_t> out(Converter::OutputCapacity(from, to, block));
  for (std::size_t at = 0; at < input.size() && !converter.invalid(); at += block) {
    const std::size_t n = std::min(block, input.size() - at);
    const std::size_t produced =
        converter.Convert(reinterpret_cast<const std::uint8_t*>(input.data() + at), n, out.data());
    piece.output.append(reinterpret_cast<const char*>(out.data()), produced);
  }
  converter.Finish();
  piece.replaced = converter.replaced().count;
  piece.first = converter.replaced().first;
  piece.invalid = converter.invalid();
  piece.invalid_offset = converter.invalid_offset();
  piece.thai = converter.thai_seen();
  return piece;
}

TEST(Converter, BlocksOfEverySizeGiveTheResultOfOneBlock) {
  // Characters of one to four bytes, Thai and not, a replaced one late, and two
  // streams whose ill-formed sequence each block size cuts at another place.
  const std::string text = "a\xE0\xB8\x81\xC3\xA9\xE0\xB9\x9B\xF0\x9F\x98\x80\r\n\xE0\xB8\x82" "b\xE2\x82\xAC\xE0\xB8\x81";
  const std::string rows[] = {text, text + "\xE0\xB8", text + "\xE0\xB8x" + text, text + "\xED\xA0\x80" + text,
                              text + "\x80" + text, "\xE0\xB9\x9A", "\x80"};
  for (const auto& input : rows) {
    for (Form to : {Form::kTIS620, Form::kKeymap}) {
      const Piece whole = ConvertInBlocks(Form::kUtf8, to, input, input.size() + 1);
      for (std::size_t block = 1; block <= 9; ++block) {
        const Piece cut = ConvertInBlocks(Form::kUtf8, to, input, block);
        SCOPED_TRACE("block " + std::to_string(block) + " input " +
                     Hex(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
        EXPECT_EQ(cut.invalid, whole.invalid);
        if (whole.invalid) {
          EXPECT_EQ(cut.invalid_offset, whole.invalid_offset);
          continue;
        }
        EXPECT_EQ(cut.output, whole.output);
        EXPECT_EQ(cut.replaced, whole.replaced);
        EXPECT_EQ(cut.first, whole.first);
        EXPECT_EQ(cut.thai, whole.thai);
      }
    }
  }
  // What the one-block result is, for the plain text.
  const Piece plain = ConvertInBlocks(Form::kUtf8, Form::kTIS620, text, text.size());
  EXPECT_EQ(plain.output, "a\xA1 \xFB \r\n\xA2" "b \xA1");
  EXPECT_EQ(plain.replaced, 3u);  // U+00E9, U+1F600, U+20AC
  EXPECT_EQ(plain.first, 4u);
  for (const std::string bad : {"\xE0\xB8x", "\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    const Piece piece = ConvertInBlocks(Form::kUtf8, Form::kTIS620, text + bad + text, 1000);
    EXPECT_TRUE(piece.invalid) << Hex(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
    EXPECT_EQ(piece.invalid_offset, text.size());
  }
}

}  // namespace
}  // namespace tisconv
