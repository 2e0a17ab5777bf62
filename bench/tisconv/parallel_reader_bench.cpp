// SPDX-License-Identifier: MIT
// The parallel reader (Pipeline::RunAt on the workers tisconv would start) against the
// single-threaded one (the same reads and conversion on the calling thread alone), on one
// file in the page cache, output thrown away: paired per round, the order alternating,
// the median and range of the time ratio and each one's MB/s.
//   usage: bench_tisconv_parallel_reader [MIB] [ROUNDS]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tisconv/converter.h"
#include "tisconv/pipeline.h"

namespace {

using tisconv::Form;
using tisconv::Pipeline;

// Times one whole pass over the file behind fd, in seconds; workers == 0 keeps all of it on the
// calling thread. The pipeline is built before the clock starts, so its construction is not in the
// figure.
double Seconds(int fd, Form from, Form to, unsigned workers) {
  Pipeline pipeline(from, to, 1024 * 1024, 0);
  const auto start = std::chrono::steady_clock::now();
  const auto result = pipeline.RunAt(
      [fd](std::uint8_t* data, std::size_t n, std::uint64_t offset) -> std::size_t {
        // pread takes its own offset and leaves the descriptor's file position alone, so workers
        // can share fd and no rewind is needed between passes.
        const ssize_t got = ::pread(fd, data, n, static_cast<off_t>(offset));
        if (got < 0) std::abort();
        return static_cast<std::size_t>(got);
      },
      [](const std::uint8_t*, std::size_t) {}, 128 * 1024, workers);
  // Either flag ends the program, so that a pass that did not convert cleanly never yields a time.
  if (result.invalid || result.changed) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
  const unsigned workers = Pipeline::WorkersAt();
  // Keymapped words, spaces and CR LF, and their TIS-620 and UTF-8 forms.
  std::string keymap;
  // Grows code by code to exactly mib * 1048576 bytes, wherever that falls in the 17-code pattern:
  // 256 MiB ends on the CR.
  for (std::size_t i = 0; keymap.size() < mib << 20; ++i) keymap += "dkfgqwer hyu;ap\r\n"[i % 17];
  auto convert = [](Form from, Form to, const std::string& in) {
    tisconv::Converter converter(from, to);
    std::string out(tisconv::Converter::OutputCapacity(from, to, in.size()), '\0');
    // The buffer starts at the capacity for this input size and is cut to the count Convert
    // returns.
    out.resize(converter.Convert(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(),
                                 reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
  };
  const std::string tis620 = convert(Form::Keymap, Form::TIS620, keymap);
  std::string utf8 = convert(Form::TIS620, Form::Utf8, tis620);
  // Thai takes three bytes a character in UTF-8, so the text is cut back to the file size. The cut
  // can split a character; dropping bytes down to the last ASCII one removes any partial sequence.
  utf8.resize(mib << 20);
  while (static_cast<unsigned char>(utf8.back()) >= 0x80) utf8.pop_back();

  const struct {
    const char* name;
    Form from, to;
    // A reference, so the rows copy none of the large texts; the strings above must outlive them.
    const std::string& text;
  } rows[] = {{"keymap -> tis620", Form::Keymap, Form::TIS620, keymap},
              {"tis620 -> utf8", Form::TIS620, Form::Utf8, tis620},
              {"utf8 -> tis620", Form::Utf8, Form::TIS620, utf8}};
  std::printf("The parallel reader (%u workers) against one thread, a %zu MiB file in the page cache, "
              "%d paired rounds\n", workers, mib, rounds);
  std::printf("%-18s %-22s %10s %10s\n", "direction", "time ratio (range)", "MB/s par.", "MB/s one");
  const char* dir = std::getenv("TMPDIR");
  for (const auto& row : rows) {
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tispad-reader-bench-XXXXXX";
    // mkstemp writes the real name into path, which unlink then needs. The unlinked file lasts
    // until fd is closed, so even an abort in Seconds leaves nothing behind.
    const int fd = ::mkstemp(path.data());
    if (fd < 0 || ::write(fd, row.text.data(), row.text.size()) != static_cast<ssize_t>(row.text.size())) return 1;
    ::unlink(path.c_str());
    Seconds(fd, row.from, row.to, workers);  // warm up
    std::vector<double> ratios, parallel, single;
    for (int r = 0; r < rounds; ++r) {
      double p, s;
      // Swapping the order keeps drift, or what one pass leaves for the next, from always
      // favouring the same side.
      if (r % 2 == 0) {
        p = Seconds(fd, row.from, row.to, workers);
        s = Seconds(fd, row.from, row.to, 0);
      } else {
        s = Seconds(fd, row.from, row.to, 0);
        p = Seconds(fd, row.from, row.to, workers);
      }
      // Below 1 the parallel reader is faster: 0.05 s against 0.20 s gives 0.25.
      ratios.push_back(p / s);
      parallel.push_back(p);
      single.push_back(s);
    }
    ::close(fd);
    // Sorts its own copy, so the caller's vector keeps its order. It needs at least one value; 11
    // rounds give the sixth, an even count the upper of the middle two.
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    // Input bytes in decimal megabytes: 256 MiB counts as 268.4, so 0.1 s prints as 2684 MB/s.
    const double megabytes = static_cast<double>(row.text.size()) / 1e6;
    char range[64];
    std::snprintf(range, sizeof range, "%.2fx (%.2f-%.2f)", median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    std::printf("%-18s %-22s %10.0f %10.0f\n", row.name, range, megabytes / median(parallel), megabytes / median(single));
  }
  return 0;
}
