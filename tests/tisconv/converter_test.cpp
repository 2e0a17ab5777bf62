// SPDX-License-Identifier: MIT
// The converter library: every vector kernel against the plain loop, and a stream cut
// into blocks of every small size against the same stream in one block.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tisconv/byte_map.h"
#include "tisconv/converter.h"
#include "tisconv/pipeline.h"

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
    for (Kernel kernel : {Kernel::Avx2, Kernel::Avx512}) {
      if (!KernelAvailable(kernel)) continue;
      for (std::size_t n = 0; n <= 300; ++n) {
        std::vector<std::uint8_t> in(n);
        // Mostly convertible codes, so that the first replaced one moves about.
        for (auto& c : in) c = static_cast<std::uint8_t>(random() % 8 ? 32 + random() % 95 : random() % 256);
        std::vector<std::uint8_t> plain(n), fast(n);
        Replacements plain_replaced, fast_replaced;
        MapBytesWith(Kernel::Scalar, *map, in.data(), plain.data(), n, 1000, plain_replaced);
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

// Converts `input` fed as the blocks that `cuts` (increasing offsets) divide it into.
Piece ConvertCut(Form from, Form to, const std::string& input, const std::vector<std::size_t>& cuts,
                 Kernel kernel = BestKernel()) {
  Converter converter(from, to, kernel);
  Piece piece{};
  std::size_t at = 0;
  for (std::size_t k = 0; k <= cuts.size() && !converter.invalid(); ++k) {
    const std::size_t end = k < cuts.size() ? cuts[k] : input.size();
    std::vector<std::uint8_t> out(Converter::OutputCapacity(from, to, end - at));
    const std::size_t produced =
        converter.Convert(reinterpret_cast<const std::uint8_t*>(input.data() + at), end - at, out.data());
    piece.output.append(reinterpret_cast<const char*>(out.data()), produced);
    at = end;
  }
  converter.Finish();
  piece.replaced = converter.replaced().count;
  piece.first = converter.replaced().first;
  piece.invalid = converter.invalid();
  piece.invalid_offset = converter.invalidOffset();
  piece.thai = converter.thaiSeen();
  return piece;
}

Piece ConvertInBlocks(Form from, Form to, const std::string& input, std::size_t block) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = block; at < input.size(); at += block) cuts.push_back(at);
  return ConvertCut(from, to, input, cuts);
}

TEST(Converter, BlocksOfEverySizeGiveTheResultOfOneBlock) {
  // Characters of one to four bytes, Thai and not, a replaced one late, and two
  // streams whose ill-formed sequence each block size cuts at another place.
  const std::string text = "a\xE0\xB8\x81\xC3\xA9\xE0\xB9\x9B\xF0\x9F\x98\x80\r\n\xE0\xB8\x82" "b\xE2\x82\xAC\xE0\xB8\x81";
  const std::string rows[] = {text, text + "\xE0\xB8", text + "\xE0\xB8x" + text, text + "\xED\xA0\x80" + text,
                              text + "\x80" + text, "\xE0\xB9\x9A", "\x80"};
  for (const auto& input : rows) {
    for (Form to : {Form::TIS620, Form::Keymap}) {
      const Piece whole = ConvertInBlocks(Form::Utf8, to, input, input.size() + 1);
      for (std::size_t block = 1; block <= 9; ++block) {
        const Piece cut = ConvertInBlocks(Form::Utf8, to, input, block);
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
  const Piece plain = ConvertInBlocks(Form::Utf8, Form::TIS620, text, text.size());
  EXPECT_EQ(plain.output, "a\xA1 \xFB \r\n\xA2" "b \xA1");
  EXPECT_EQ(plain.replaced, 3u);  // U+00E9, U+1F600, U+20AC
  EXPECT_EQ(plain.first, 4u);
  for (const std::string bad : {"\xE0\xB8x", "\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    const Piece piece = ConvertInBlocks(Form::Utf8, Form::TIS620, text + bad + text, 1000);
    EXPECT_TRUE(piece.invalid) << Hex(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
    EXPECT_EQ(piece.invalid_offset, text.size());
  }
}

// The vector kernels against the scalar loop: the same output, counts, first offsets,
// Thai flag and error offset, whatever the text and wherever the blocks are cut.
void ExpectSame(const Piece& vector, const Piece& scalar, const std::string& input, const std::string& where) {
  SCOPED_TRACE(where + " input " + Hex(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
  ASSERT_EQ(vector.invalid, scalar.invalid);
  if (scalar.invalid) {
    ASSERT_EQ(vector.invalid_offset, scalar.invalid_offset);
  }
  ASSERT_EQ(vector.output, scalar.output);
  ASSERT_EQ(vector.replaced, scalar.replaced);
  if (scalar.replaced) {
    ASSERT_EQ(vector.first, scalar.first);
  }
  ASSERT_EQ(vector.thai, scalar.thai);
}

// The Thai flag of each character of the Thai block, alone among ASCII where the vector
// kernel takes it (at the start of its 32 bytes and at the end): it is set exactly for
// the Thai characters, U+0E01..U+0E3A and U+0E3F..U+0E5B, with either kernel and to
// either form (ANGKHANKHU, which has no keymapped code, is still a Thai character).
TEST(Converter, ThaiFlagOfEveryCharacterOfTheThaiBlock) {
  for (Form to : {Form::TIS620, Form::Keymap}) {
    for (unsigned k = 0; k < 128; ++k) {
      const unsigned cp = 0x0E00 + k;
      const bool thai = (cp >= 0x0E01 && cp <= 0x0E3A) || (cp >= 0x0E3F && cp <= 0x0E5B);
      const std::string character = {static_cast<char>(0xE0), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                                     static_cast<char>(0x80 | (cp & 0x3F))};
      for (std::size_t before : {std::size_t(0), std::size_t(29)}) {
        const std::string input = std::string(before, 'a') + character + std::string(70, 'a');
        SCOPED_TRACE("U+" + Hex(reinterpret_cast<const std::uint8_t*>(character.data()), 3) + " after " +
                     std::to_string(before) + (to == Form::Keymap ? " to keymap" : " to tis620"));
        EXPECT_EQ(ConvertCut(Form::Utf8, to, input, {}, Kernel::Scalar).thai, thai);
        EXPECT_EQ(ConvertCut(Form::Utf8, to, input, {}, Kernel::Avx2).thai, thai);
      }
    }
  }
}

// Every split of `input` into two blocks, and the whole, with both kernels.
void ExpectSameAtEveryCut(Form from, Form to, const std::string& input) {
  const Piece whole = ConvertCut(from, to, input, {}, Kernel::Scalar);
  ExpectSame(ConvertCut(from, to, input, {}, Kernel::Avx2), whole, input, "whole");
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    const Piece scalar = ConvertCut(from, to, input, {cut}, Kernel::Scalar);
    ExpectSame(ConvertCut(from, to, input, {cut}, Kernel::Avx2), scalar, input, "cut at " + std::to_string(cut));
    if (!whole.invalid) ExpectSame(scalar, whole, input, "scalar cut at " + std::to_string(cut));
  }
}

// UTF-8 of U+0E00 + k.
std::string ThaiBlock(unsigned k) {
  return {static_cast<char>(0xE0), static_cast<char>(0xB8 + (k >> 6)), static_cast<char>(0x80 | (k & 0x3F))};
}

// Random text of the kinds the kernels tell apart: ASCII (space, line breaks, letters,
// which have no keymapped counterpart), the Thai block (assigned or not), and rarely
// another character of two, three or four bytes.
std::string RandomUtf8(std::mt19937& random, std::size_t bytes) {
  static const std::string others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE0\xBA\x81"};
  std::string text;
  while (text.size() < bytes) {
    const unsigned r = random() % 64;
    if (r < 36) text += ThaiBlock(r < 34 ? 1 + random() % 0x5B : 0x5C + random() % 36);
    else if (r < 44) text += ' ';
    else if (r < 46) text += "\r\n";
    else if (r < 63) text += static_cast<char>(0x21 + random() % 94);
    else text += others[random() % 4];
  }
  return text;
}

TEST(Utf8Kernels, DecodeGivesTheScalarResultOnRandomTextCutAnywhere) {
  if (!Utf8KernelsAvailable()) GTEST_SKIP() << "no AVX2";
  std::mt19937 random(11);
  for (Form to : {Form::TIS620, Form::Keymap}) {
    for (int round = 0; round < 12; ++round) {
      // Lengths about a few vectors, so that the kernel's stops and the cuts meet every
      // position of a vector.
      const std::string text = RandomUtf8(random, 40 + random() % 200);
      ExpectSameAtEveryCut(Form::Utf8, to, text);
    }
    // Only ASCII and assigned Thai, where the kernel takes everything but the end.
    std::string plain;
    for (int k = 0; k < 60; ++k) plain += k % 5 ? ThaiBlock(1 + k) : std::string(" ");
    ExpectSameAtEveryCut(Form::Utf8, to, plain);
  }
}

TEST(Utf8Kernels, DecodeStopsAtTheSameIllFormedByteAtEveryPositionOfAVector) {
  if (!Utf8KernelsAvailable()) GTEST_SKIP() << "no AVX2";
  // Thai and spaces, so that every offset is reached both at and inside a character;
  // each bad sequence put at each offset of the first three vectors.
  std::string base;
  for (int k = 0; base.size() < 120; ++k) base += k % 4 == 3 ? std::string(" ") : ThaiBlock(1 + k % 0x3A);
  const std::string bad[] = {"\x80", "\xFF", "\xE0\xB8", "\xE0\xB8" "A", "\xE0\x80\x80", "\xED\xA0\x80",
                             "\xC0\xAF", "\xF4\x90\x80\x80"};
  for (Form to : {Form::TIS620, Form::Keymap}) {
    for (const std::string& b : bad) {
      for (std::size_t at = 0; at <= 100; ++at) {
        const std::string input = base.substr(0, at) + b + base.substr(at);
        const Piece scalar = ConvertCut(Form::Utf8, to, input, {}, Kernel::Scalar);
        const Piece vector = ConvertCut(Form::Utf8, to, input, {}, Kernel::Avx2);
        ExpectSame(vector, scalar, input, "bad sequence at " + std::to_string(at));
        ASSERT_TRUE(scalar.invalid) << at;
        // The scalar loop finds the bad byte where it is, or the start of the character it cuts.
        ASSERT_LE(scalar.invalid_offset, at + 1);
        ASSERT_GE(scalar.invalid_offset + 2, at);
        // And cut into two blocks anywhere near it.
        for (std::size_t cut = at > 40 ? at - 40 : 0; cut <= std::min(input.size(), at + 40); ++cut)
          ExpectSame(ConvertCut(Form::Utf8, to, input, {cut}, Kernel::Avx2),
                     ConvertCut(Form::Utf8, to, input, {cut}, Kernel::Scalar), input, "cut at " + std::to_string(cut));
      }
    }
  }
}

TEST(Utf8Kernels, EncodeGivesTheScalarResultForEveryCodeCutAnywhere) {
  if (!Utf8KernelsAvailable()) GTEST_SKIP() << "no AVX2";
  std::mt19937 random(5);
  for (Form from : {Form::TIS620, Form::Keymap}) {
    // Every code, then random codes: mostly those with a character, now and then any.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    ExpectSameAtEveryCut(from, Form::Utf8, all);
    for (int round = 0; round < 8; ++round) {
      std::string text;
      const std::size_t n = 30 + random() % 200;
      for (std::size_t k = 0; k < n; ++k)
        text += static_cast<char>(random() % 6 ? (from == Form::Keymap ? 32 + random() % 95 : 0xA1 + random() % 58)
                                               : random() % 256);
      ExpectSameAtEveryCut(from, Form::Utf8, text);
    }
  }
}

// A pipeline's result and output on `input` against one converter's on the whole of it
// (`whole`): the same, or for ill-formed input the same offset and a start of what comes
// before the bad byte (nothing from the bad block on is written).
void ExpectWholeResult(Form from, Form to, const std::string& input, const Piece& whole, const StreamResult& result,
                       const std::string& output) {
  ASSERT_EQ(result.invalid, whole.invalid);
  if (whole.invalid) {
    EXPECT_EQ(result.invalid_offset, whole.invalid_offset);
    const std::string before = ConvertCut(from, to, input.substr(0, whole.invalid_offset), {}).output;
    EXPECT_EQ(output, before.substr(0, output.size()));
    return;
  }
  EXPECT_EQ(output, whole.output);
  EXPECT_EQ(result.replaced.count, whole.replaced);
  EXPECT_EQ(result.replaced.first, whole.first);
  EXPECT_EQ(result.thai_seen, whole.thai);
  EXPECT_EQ(result.length, input.size());
}

// The threaded pipeline against one converter on the whole stream: reads of every
// small size and of the block size cut characters anywhere; the output comes in order.
TEST(Pipeline, GivesTheOneConverterResultWithAndWithoutWorkers) {
  std::mt19937 random(3);
  std::string text = RandomUtf8(random, 6000);
  const std::string rows[] = {text, text + "\xE0\xB8", text.substr(0, 3000) + "\xF0\x80" + text, ""};
  for (const std::string& input : rows) {
    for (Form to : {Form::TIS620, Form::Keymap}) {
      const Piece whole = ConvertCut(Form::Utf8, to, input, {}, Kernel::Scalar);
      for (unsigned workers : {0u, 3u}) {
        for (std::size_t read_size : {1u, 2u, 3u, 5u, 64u, 200u}) {
          Pipeline pipeline(Form::Utf8, to, 200, workers);
          for (int stream = 0; stream < 2; ++stream) {  // the same pipeline again
            std::size_t at = 0;
            std::string output;
            const StreamResult result = pipeline.Run(
                [&](std::uint8_t* data, std::size_t n) {
                  const std::size_t got = std::min({n, read_size, input.size() - at});
                  std::memcpy(data, input.data() + at, got);
                  at += got;
                  return got;
                },
                [&](const std::uint8_t* data, std::size_t n) { output.append(reinterpret_cast<const char*>(data), n); });
            SCOPED_TRACE("workers " + std::to_string(workers) + " reads of " + std::to_string(read_size));
            ExpectWholeResult(Form::Utf8, to, input, whole, result, output);
          }
        }
      }
    }
  }
}

TEST(Pipeline, WhatASmallReadBroughtIsWrittenBeforeTheNextRead) {
  // As from a terminal: every read brings less than a block, and waits for the reader.
  const std::string input(3000, 'd');
  Pipeline pipeline(Form::Keymap, Form::TIS620, 100, 3);
  std::size_t at = 0;
  std::string output;
  pipeline.Run(
      [&](std::uint8_t* data, std::size_t n) {
        EXPECT_EQ(output.size(), at) << "at " << at;
        const std::size_t got = std::min({n, std::size_t{30}, input.size() - at});
        std::memcpy(data, input.data() + at, got);
        at += got;
        return got;
      },
      [&](const std::uint8_t* data, std::size_t n) { output.append(reinterpret_cast<const char*>(data), n); });
  EXPECT_EQ(output, std::string(3000, '\xA1'));
}

TEST(Pipeline, AFailedWriteEndsTheRunWithItsError) {
  const std::string input(5000, 'd');
  for (unsigned workers : {0u, 3u}) {
    Pipeline pipeline(Form::Keymap, Form::TIS620, 100, workers);
    std::size_t at = 0, writes = 0;
    auto read = [&](std::uint8_t* data, std::size_t n) {
      const std::size_t got = std::min(n, input.size() - at);
      std::memcpy(data, input.data() + at, got);
      at += got;
      return got;
    };
    auto write = [&](const std::uint8_t*, std::size_t) {
      if (++writes == 3) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(pipeline.Run(read, write), std::runtime_error);
    EXPECT_EQ(writes, 3u);
  }
}

// Reading at offsets, each worker its own blocks: the one converter's result in every
// direction, with blocks that cut characters anywhere, a first write slow enough that
// the workers run far ahead of it (into an ill-formed sequence some blocks later), and
// a read that stalls long enough for the writer to do its block itself.
TEST(Pipeline, ReadingAtOffsetsGivesTheOneConverterResult) {
  std::mt19937 random(5);
  const std::string utf8 = RandomUtf8(random, 6000);
  std::string codes;
  for (int k = 0; k < 5000; ++k) codes += static_cast<char>(random() % 5 ? 32 + random() % 95 : random() % 256);
  const struct {
    Form from, to;
    std::string input;
  } rows[] = {
      {Form::Utf8, Form::TIS620, utf8},
      {Form::Utf8, Form::Keymap, utf8},
      {Form::Utf8, Form::TIS620, utf8 + "\xE0\xB8"},                                 // ends inside a character
      {Form::Utf8, Form::TIS620, utf8.substr(0, 4001) + "\xF0\x80" + utf8},          // ill-formed in a later block
      {Form::Utf8, Form::Keymap, utf8.substr(0, 2000) + "\x80" + utf8.substr(2000)},  // a stray continuation
      {Form::Utf8, Form::TIS620, ""},
      {Form::Keymap, Form::TIS620, codes},
      {Form::TIS620, Form::Keymap, codes},
      {Form::TIS620, Form::Utf8, codes},
      {Form::Keymap, Form::Utf8, codes},
  };
  for (const auto& row : rows) {
    const std::string& input = row.input;
    const Piece whole = ConvertCut(row.from, row.to, input, {}, Kernel::Scalar);
    for (unsigned workers : {0u, 3u}) {
      Pipeline pipeline(row.from, row.to, 100, workers);
      for (std::size_t block : {8u, 9u, 10u, 64u, 333u}) {
        std::string output;
        bool first = true;
        std::atomic<bool> stalled{false};
        const StreamResult result = pipeline.RunAt(
            [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) {
              if (offset / block == 5 && !stalled.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(3));
              const std::size_t got = offset < input.size() ? std::min<std::size_t>(n, input.size() - offset) : 0;
              std::memcpy(data, input.data() + offset, got);
              return got;
            },
            [&](const std::uint8_t* data, std::size_t n) {
              if (first) std::this_thread::sleep_for(std::chrono::milliseconds(2));
              first = false;
              output.append(reinterpret_cast<const char*>(data), n);
            },
            block, workers);
        SCOPED_TRACE("from " + std::to_string(static_cast<int>(row.from)) + " to " +
                     std::to_string(static_cast<int>(row.to)) + " workers " + std::to_string(workers) + " blocks of " +
                     std::to_string(block));
        EXPECT_FALSE(result.changed);
        ExpectWholeResult(row.from, row.to, input, whole, result, output);
      }
      // The same pipeline then reads a stream in order.
      std::size_t at = 0;
      std::string output;
      pipeline.Run(
          [&](std::uint8_t* data, std::size_t n) {
            const std::size_t got = std::min<std::size_t>({n, 150, input.size() - at});
            std::memcpy(data, input.data() + at, got);
            at += got;
            return got;
          },
          [&](const std::uint8_t* data, std::size_t n) { output.append(reinterpret_cast<const char*>(data), n); });
      if (!whole.invalid) {
        EXPECT_EQ(output, whole.output);
      }
    }
  }
}

// A failed read or write ends the run with its error once the blocks before the read's
// are written; a stream that is shorter, or reads otherwise, when a later block is read
// than when an earlier one was shows as changed.
// Every buffer a worker converted into comes back to it once written: with a writer
// that waits long enough, the workers bring every block, run after run, and the writer
// never has to read one itself (a buffer kept from its worker stalls that worker, and
// the writer then does its blocks alone).
TEST(Pipeline, ReadingAtOffsetsGivesEveryBufferBackToItsWorker) {
  std::string input;
  for (std::size_t i = 0; input.size() < 16 * 1024; ++i) input += "dkfgqwer\r\n"[i % 10];
  for (const unsigned workers : {1u, 2u}) {
    Pipeline pipeline(Form::Keymap, Form::TIS620, 1024, workers);
    pipeline.SetWriterPatience(std::chrono::milliseconds(500));
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(std::to_string(workers) + " workers, run " + std::to_string(run));
      std::string out;
      const StreamResult r = pipeline.RunAt(
          [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) -> std::size_t {
            if (offset >= input.size()) return 0;
            const std::size_t got = std::min<std::size_t>(n, input.size() - offset);
            std::memcpy(data, input.data() + offset, got);
            return got;
          },
          [&](const std::uint8_t* data, std::size_t n) { out.append(reinterpret_cast<const char*>(data), n); }, 1024,
          workers);
      ASSERT_EQ(r.taken_over, 0u);
      EXPECT_EQ(out, ConvertCut(Form::Keymap, Form::TIS620, input, {}).output);
    }
  }
}

TEST(Pipeline, ReadingAtOffsetsStopsAtAFailedReadOrWriteAndAtAChangedStream) {
  const std::string input(5000, 'd');
  const auto read_from = [](const std::string& text) {
    return [&text](std::uint8_t* data, std::size_t n, std::uint64_t offset) {
      const std::size_t got = offset < text.size() ? std::min<std::size_t>(n, text.size() - offset) : 0;
      std::memcpy(data, text.data() + offset, got);
      return got;
    };
  };
  for (unsigned workers : {0u, 3u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    Pipeline pipeline(Form::Keymap, Form::TIS620, 100, workers);
    std::string output;
    const auto collect = [&](const std::uint8_t* data, std::size_t n) {
      output.append(reinterpret_cast<const char*>(data), n);
    };
    EXPECT_THROW(pipeline.RunAt(
                     [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) {
                       if (offset >= 1000) throw std::runtime_error("read error");
                       return read_from(input)(data, n, offset);
                     },
                     collect, 100, workers),
                 std::runtime_error);
    EXPECT_EQ(output, std::string(1000, '\xA1'));

    std::size_t writes = 0;
    EXPECT_THROW(pipeline.RunAt(read_from(input),
                                [&](const std::uint8_t*, std::size_t) {
                                  if (++writes == 3) throw std::runtime_error("disk full");
                                },
                                100, workers),
                 std::runtime_error);
    EXPECT_EQ(writes, 3u);

    // UTF-8: the block from 400 on also reads the three bytes before it.
    Pipeline utf8(Form::Utf8, Form::TIS620, 100, workers);
    std::string thai;
    while (thai.size() < 1200) thai += "\xE0\xB8\x81";
    const std::string shorter = thai.substr(0, 398);
    const std::string shifted = "a" + thai;
    for (const std::string* later : {&shorter, &shifted}) {
      output.clear();
      const StreamResult result = utf8.RunAt(
          [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) {
            return read_from(offset + 3 >= 400 ? *later : thai)(data, n, offset);
          },
          collect, 100, workers);
      EXPECT_TRUE(result.changed);
      EXPECT_EQ(output, std::string(133, '\xA1'));  // the characters before 399
    }
  }
}

}  // namespace
}  // namespace tisconv
