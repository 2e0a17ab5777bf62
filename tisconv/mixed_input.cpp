#include "tisconv/mixed_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tisconv {
namespace {

bool IsThaiTIS(unsigned char t) { return (t >= 0xA1 && t <= 0xDA) || (t >= 0xDF && t <= 0xFB); }

std::string Count(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The length of the well-formed UTF-8 sequence at s[0..n), 0 when ill-formed, -1 when
// cut short by the end.
int Utf8Length(const unsigned char* s, std::size_t n) {
  const unsigned char c = s[0];
  int length;
  unsigned char low = 0x80, high = 0xBF;
  if (c < 0x80) return 1;
  if (c < 0xC2) return 0;
  if (c < 0xE0) length = 2;
  else if (c < 0xF0) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c < 0xF5) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= n) return -1;
    if (s[k] < (k == 1 ? low : 0x80) || s[k] > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// Reads the input through `feed`, block by block. Throws Failure.
template <typename Feed>
void ReadAll(int fd, const std::string& name, std::vector<std::uint8_t>& block, Feed feed) {
  for (;;) {
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure(ErrorText(name, "read error", errno));
    }
    if (got == 0) return;
    feed(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

MixedConverter::MixedConverter(mixed::Splitter& splitter, Form to, bool explain, std::string name)
    : splitter_(splitter), to_(to), explain_(explain), name_(std::move(name)) {}

void MixedConverter::Convert(const std::uint8_t* in, std::size_t n, Output& output) {
  while (n > 0) {
    const auto* feed = static_cast<const std::uint8_t*>(std::memchr(in, '\n', n));
    const std::size_t take = feed ? static_cast<std::size_t>(feed - in) + 1 : n;
    line_.append(reinterpret_cast<const char*>(in), take);
    in += take;
    n -= take;
    if (feed) {
      Flush(line_.size(), output);
      ++line_number_;
    } else if (line_.size() > kLongestLine) {
      // Cut a line without end at its last space, so that no chunk is cut.
      const auto space = line_.find_last_of(" \t", kLongestLine);
      Flush(space == std::string::npos ? kLongestLine : space + 1, output);
    }
  }
}

void MixedConverter::Finish(Output& output) {
  if (!line_.empty()) Flush(line_.size(), output);
  output.Write(out_.data(), used_);
  used_ = 0;
}

void MixedConverter::Flush(std::size_t length, Output& output) {
  const std::string_view line(line_.data(), length);
  splitter_.Split(line, runs_);
  if (explain_ && !runs_.empty())
    std::fprintf(stderr, "%s:%llu: %s\n", name_.c_str(), static_cast<unsigned long long>(line_number_),
                 splitter_.Explain(line).c_str());
  // Lines are gathered into one block of output, written when it fills up.
  if (out_.size() - used_ < Converter::OutputCapacity(length)) {
    output.Write(out_.data(), used_);
    used_ = 0;
    out_.resize(std::max(kOutputBlock, Converter::OutputCapacity(length)));
  }
  std::uint8_t* const start = out_.data() + used_;
  std::uint8_t* o = start;
  const Utf8Map& utf8 = kKeymapToUtf8;
  // Codes outside Thai runs as themselves, but 127..255, which have no counterpart (as
  // in the keymap form); Thai runs through the keymap table.
  auto copy = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const auto c = static_cast<std::uint8_t>(line[i]);
      if (c >= 0x7F) {
        replaced_.Note(offset_ + i);
        *o++ = kSpace;
      } else {
        *o++ = c;
      }
    }
  };
  std::size_t at = 0;
  for (const mixed::Run& run : runs_) {
    if (!run.thai) continue;
    copy(at, run.begin);
    if (to_ == Form::kUtf8) {
      for (std::size_t i = run.begin; i < run.end; ++i) {
        const Utf8Entry& e = utf8[static_cast<std::uint8_t>(line[i])];
        for (int k = 0; k < e.length; ++k) *o++ = e.bytes[static_cast<std::size_t>(k)];
        thai_seen_ |= e.length > 1;
      }
    } else {
      for (std::size_t i = run.begin; i < run.end; ++i) {
        const std::uint8_t t = kKeymapToTIS620[static_cast<std::uint8_t>(line[i])];
        *o++ = t;
        thai_seen_ |= t > 0xA0;
      }
    }
    at = run.end;
  }
  copy(at, length);
  used_ += static_cast<std::size_t>(o - start);
  offset_ += length;
  line_.erase(0, length);
}

Detection Detect(std::string_view sample, bool complete, mixed::Splitter& splitter) {
  Detection d;
  std::uint64_t high = 0, multibyte = 0, thai_utf8 = 0, tis_thai = 0;
  bool utf8 = true;
  const auto* s = reinterpret_cast<const unsigned char*>(sample.data());
  // Count every byte above 127, and walk the UTF-8 reading over the whole sample.
  std::size_t first_bad = 0;
  for (std::size_t i = 0; i < sample.size();) {
    const unsigned char c = s[i];
    if (c >= 0x80) {
      ++high;
      tis_thai += IsThaiTIS(c);
    }
    if (c < 0x80 || !utf8) {
      ++i;
      continue;
    }
    const int l = Utf8Length(s + i, sample.size() - i);
    if (l < 0 && !complete) break;  // a character cut by the end of the sample
    if (l <= 1) {
      utf8 = false;
      first_bad = i;
      ++i;
      continue;
    }
    ++multibyte;
    thai_utf8 += c == 0xE0 && (s[i + 1] == 0xB8 || s[i + 1] == 0xB9);
    for (int k = 1; k < l; ++k) high += 1, tis_thai += IsThaiTIS(s[i + static_cast<std::size_t>(k)]);
    i += static_cast<std::size_t>(l);
  }
  if (high > 0 && utf8) {
    d.kind = Detection::kUtf8;
    d.evidence = "utf8 (" + Count(multibyte) + " multi-byte characters, " + Count(thai_utf8) +
                 " of them Thai, all well-formed)";
    return d;
  }
  if (high > 0) {
    d.kind = Detection::kTIS620;
    d.evidence = "tis620 (" + Count(high) + " bytes above 127, " + Count(tis_thai) +
                 " of them Thai characters of TIS-620; not UTF-8 from byte offset " + Count(first_bad) + ")";
    return d;
  }

  // 7-bit text: how the splitter reads its lines.
  std::uint64_t thai = 0, ascii = 0, lines = 0;
  std::vector<mixed::Run> runs;
  std::size_t start = 0;
  while (start < sample.size()) {
    auto end = sample.find('\n', start);
    if (end == std::string_view::npos) {
      if (!complete && start > 0) break;  // the last line may go on past the sample
      end = sample.size();
    }
    const std::string_view line = sample.substr(start, end - start);
    splitter.Split(line, runs);
    for (const auto& r : runs) {
      if (r.thai) {
        thai += r.end - r.begin;
        continue;
      }
      // Signs alone decide nothing: only ASCII runs with letters or digits count.
      bool word = false;
      for (std::size_t i = r.begin; i < r.end; ++i) {
        const char c = line[i];
        word |= (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      }
      if (word) ascii += r.end - r.begin;
    }
    ++lines;
    start = end + 1;
  }
  const std::string counts = "; of its first " + Count(lines) + (lines == 1 ? " line, " : " lines, ") + Count(thai) +
                             " codes read as keymapped Thai and " + Count(ascii) + " as ASCII";
  if (thai == 0) {
    d.kind = Detection::kUtf8;
    d.evidence = "utf8 (7-bit text without keymapped Thai: plain ASCII" + counts + ")";
  } else if (ascii * 200 <= thai + ascii) {
    d.kind = Detection::kKeymap;
    d.evidence = "keymap (7-bit text" + counts + ")";
  } else {
    d.kind = Detection::kMixed;
    d.evidence = "keymap-mixed (7-bit text" + counts + ")";
  }
  return d;
}

mixed::Splitter& SharedSplitter() {
  static mixed::Splitter splitter;
  return splitter;
}

bool ConvertMixedOrDetected(const std::string& path, bool detect, Form to, bool explain, Output& output,
                            InputReport& report) {
  const bool is_stdin = path == "-";
  const std::string name = is_stdin ? "(standard input)" : path;
  const int fd = is_stdin ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(ErrorText(name, "cannot open", errno));
  struct Closer {
    int fd;
    ~Closer() {
      if (fd > 0) close(fd);
    }
  } closer{fd};
  std::vector<std::uint8_t> block(256 * 1024);

  Detection found{Detection::kMixed, {}};
  std::string sample;
  if (detect) {
    // The first kSampleSize bytes, or the whole input when it is shorter.
    bool complete = false;
    sample.resize(kSampleSize);
    std::size_t have = 0;
    while (have < kSampleSize) {
      const ssize_t got = read(fd, sample.data() + have, kSampleSize - have);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw Failure(ErrorText(name, "read error", errno));
      }
      if (got == 0) {
        complete = true;
        break;
      }
      have += static_cast<std::size_t>(got);
    }
    sample.resize(have);
    found = Detect(sample, complete, SharedSplitter());
    std::fprintf(stderr, "tisconv: %s: read as %s\n", name.c_str(), found.evidence.c_str());
  }

  const auto* sample_bytes = reinterpret_cast<const std::uint8_t*>(sample.data());
  const Form from = found.kind == Detection::kUtf8     ? Form::kUtf8
                    : found.kind == Detection::kTIS620 ? Form::kTIS620
                                                       : Form::kKeymap;
  if (found.kind == Detection::kMixed) {
    if (to == Form::kKeymap)
      throw Failure(name + ": text that mixes keymapped Thai with ASCII cannot be written as keymap");
    MixedConverter converter(SharedSplitter(), to, explain, name);
    converter.Convert(sample_bytes, sample.size(), output);
    ReadAll(fd, name, block, [&](const std::uint8_t* in, std::size_t n) { converter.Convert(in, n, output); });
    converter.Finish(output);
    report.replaced = converter.replaced();
    report.thai_seen = converter.thai_seen();
    return report.replaced.count > 0;
  }
  if (from == to) {  // already in the form asked for: copied unchanged
    output.Write(sample_bytes, sample.size());
    ReadAll(fd, name, block, [&](const std::uint8_t* in, std::size_t n) { output.Write(in, n); });
    report.thai_seen = true;
    return false;
  }
  Converter converter(from, to);
  std::vector<std::uint8_t> out(Converter::OutputCapacity(block.size()));
  auto convert = [&](const std::uint8_t* in, std::size_t n) {
    while (n > 0 && !converter.invalid()) {
      const std::size_t take = std::min(n, block.size());
      output.Write(out.data(), converter.Convert(in, take, out.data()));
      in += take;
      n -= take;
    }
  };
  convert(sample_bytes, sample.size());
  ReadAll(fd, name, block, convert);
  converter.Finish();
  if (converter.invalid())
    throw Failure(name + ": invalid UTF-8 at byte offset " + std::to_string(converter.invalid_offset()));
  report.replaced = converter.replaced();
  report.thai_seen = converter.thai_seen() || converter.offset() == 0;
  return report.replaced.count > 0;
}

}  // namespace tisconv
