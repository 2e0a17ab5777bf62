// SPDX-License-Identifier: MIT
// The mixed-text splitter on any line, and tisconv's keymap-mixed converter on any
// input fed in blocks cut where the input says: runs come in order inside the line, hold
// only codes 33..126 and cover every such code; a line split again (from the cache)
// gives the same runs, and its explanation without deciding again is the one that
// decides again; the blocks give what one whole block gives. Inputs grow to 64 KiB
// from the start, and a unit that takes longer than a second is a failure: the
// splitter's work is linear in a line's length, --explain's too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "mixed/splitter.h"
#include "tisconv/mixed_input.h"

namespace {

// The first input byte steers the test and the rest is the text. Each line of the text goes twice
// through one splitter, with CheckRuns testing the first answer; then the whole text goes twice
// through ConvertInBlocks, once uncut and once cut, on that same splitter. The splitter is static,
// so what it remembers carries over from one input to the next.
bool InChunk(char c) { return c >= 33 && c <= 126; }

// `at` is the end of the last run seen. The codes between it and the next run, and those after the
// last run, must lie outside 33..126, so a code the splitter skipped is caught. Runs may touch,
// since begin may equal `at`.
void CheckRuns(std::string_view line, const std::vector<mixed::Run>& runs) {
  std::size_t at = 0;
  for (const mixed::Run& run : runs) {
    FUZZ_CHECK(run.begin >= at && run.begin < run.end && run.end <= line.size());
    for (std::size_t i = at; i < run.begin; ++i) FUZZ_CHECK(!InChunk(line[i]));
    for (std::size_t i = run.begin; i < run.end; ++i) FUZZ_CHECK(InChunk(line[i]));
    at = run.end;
  }
  for (std::size_t i = at; i < line.size(); ++i) FUZZ_CHECK(!InChunk(line[i]));
}

std::string ConvertInBlocks(mixed::Splitter& splitter, tisconv::Form to, const std::string& in,
                            const std::vector<std::size_t>& cuts, std::uint64_t& replaced) {
  std::string out;
  tisconv::MixedConverter converter(splitter, to, false, "fuzz", [&](const std::uint8_t* data, std::size_t n) {
    out.append(reinterpret_cast<const char*>(data), n);
  });
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    // A cut past the end stops the cutting. The call after the loop feeds what is left, perhaps
    // nothing, so the lengths fed add up to the whole text.
    if (at + cut > in.size()) break;
    converter.Convert(reinterpret_cast<const std::uint8_t*>(in.data()) + at, cut);
    at += cut;
  }
  converter.Convert(reinterpret_cast<const std::uint8_t*>(in.data()) + at, in.size() - at);
  converter.Finish();
  FUZZ_CHECK(converter.length() == in.size());
  replaced = converter.replaced().count;
  return out;
}

}  // namespace

// Made before the first unit, so that loading the dictionary and the word list counts
// in no unit's time.
static mixed::Splitter* the_splitter = nullptr;

// The flags this target runs with, after those of the command line (the later wins).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static mixed::Splitter splitter;
  the_splitter = &splitter;
  static std::vector<char*> args;
  static char max_len[] = "-max_len=65536", timeout[] = "-timeout=1";
  args.assign(*argv, *argv + *argc);
  args.insert(args.end(), {max_len, timeout});
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  mixed::Splitter& splitter = *the_splitter;
  std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Units whose first byte is 0x7F or 0xFF: the input again and again to 64 KiB, lines of
  // thousands of chunks, split and explained once each (the unit's time is what they
  // show; one such unit takes as long as some hundred others).
  const bool grown = (data[0] & 0x7F) == 0x7F && !in.empty();
  if (grown) {
    const std::string once = in;
    while (in.size() < 64 * 1024) in += once;
    in.resize(64 * 1024);
  }

  std::vector<mixed::Run> runs, again;
  for (std::size_t start = 0; start <= in.size();) {
    std::size_t end = in.find('\n', start);
    if (end == std::string::npos) end = in.size();
    const std::string_view line(in.data() + start, end - start);
    splitter.Split(line, runs);
    CheckRuns(line, runs);
    if (grown) {
      FUZZ_CHECK(!splitter.Explain(line, runs).empty() || runs.empty());
      start = end + 1;
      continue;
    }
    splitter.Split(line, again);
    FUZZ_CHECK(again.size() == runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k)
      FUZZ_CHECK(again[k].begin == runs[k].begin && again[k].end == runs[k].end && again[k].thai == runs[k].thai);
    const std::string why = splitter.Explain(line, again);
    FUZZ_CHECK(!why.empty() || runs.empty());
    FUZZ_CHECK(why == splitter.Explain(line));
    start = end + 1;
  }
  if (grown) return 0;  // the converter's properties are checked on the inputs as given

  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k < (data[0] & 7); ++k) cuts.push_back((data[0] >> 3) * (k + 1) % 23);
  const auto to = data[0] & 0x80 ? tisconv::Form::Utf8 : tisconv::Form::TIS620;
  std::uint64_t whole_replaced = 0, blocks_replaced = 0;
  const std::string whole = ConvertInBlocks(splitter, to, in, {}, whole_replaced);
  const std::string blocks = ConvertInBlocks(splitter, to, in, cuts, blocks_replaced);
  FUZZ_CHECK(whole == blocks && whole_replaced == blocks_replaced);
  std::uint64_t high = 0;
  for (const char c : in) high += static_cast<unsigned char>(c) >= 0x7F;
  FUZZ_CHECK(whole_replaced == high);
  if (to == tisconv::Form::TIS620) FUZZ_CHECK(whole.size() == in.size());
  return 0;
}
