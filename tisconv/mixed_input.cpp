// SPDX-License-Identifier: MIT
#include "tisconv/mixed_input.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "convert/unicode.h"

namespace tisconv {
namespace {

std::string Count(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

struct ReadOnlyFormName {
  std::string_view name;
  ReadAs read_as;
};
constexpr ReadOnlyFormName kReadOnlyFormNames[] = {{"keymap-mixed", ReadAs::Mixed}, {"auto", ReadAs::Detect}};

}  // namespace

std::optional<ReadAs> ParseReadOnlyForm(std::string_view name) {
  for (const auto& entry : kReadOnlyFormNames)
    if (SameIgnoringCase(name, entry.name)) return entry.read_as;
  return std::nullopt;
}

std::string ReadOnlyFormNameList() {
  std::string list;
  for (const auto& entry : kReadOnlyFormNames) (list += entry.name) += '\n';
  return list;
}

MixedConverter::MixedConverter(mixed::Splitter& splitter, Form to, bool explain, std::string name,
                               Pipeline::Write write)
    : splitter_(splitter), to_(to), explain_(explain), name_(std::move(name)), write_(std::move(write)) {}

namespace {

// The line that starts at p, up to and with its line feed, when it ends before `end`
// and is no longer than `longest`; otherwise empty.
std::string_view WholeLine(const char* p, const char* end, std::size_t longest) {
  const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!feed || static_cast<std::size_t>(feed + 1 - p) > longest) return {};
  return {p, static_cast<std::size_t>(feed + 1 - p)};
}

}  // namespace

void MixedConverter::Convert(const std::uint8_t* in, std::size_t n) {
  const char* p = reinterpret_cast<const char*>(in);
  const char* const end = p + n;
  std::string_view next;  // the whole line at p, when known
  while (p < end) {
    if (line_.empty()) {
      // A whole line straight from the block, split with the next one in view.
      const std::string_view line = next.data() == p && !next.empty() ? next : WholeLine(p, end, kLongestLine);
      if (!line.empty()) {
        p += line.size();
        next = WholeLine(p, end, kLongestLine);
        Flush(line, next);
        ++line_number_;
        continue;
      }
    }
    // A line begun in an earlier block, one that goes on in the next, or a very long one.
    const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* const stop = feed ? feed + 1 : end;
    Gather(p, stop);
    p = stop;
    if (feed) {
      next = WholeLine(p, end, kLongestLine);
      Flush(line_, next);
      line_.clear();
      ++line_number_;
    }
  }
}

void MixedConverter::Gather(const char* p, const char* end) {
  while (p < end) {
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(end - p), kLongestLine + 1);
    line_.append(p, take);
    p += take;
    if (line_.size() > kLongestLine && line_.back() != '\n') {
      // Cut a line without end at its last space, so that no chunk is cut.
      const auto space = line_.find_last_of(" \t", kLongestLine);
      const std::size_t cut = space == std::string::npos ? kLongestLine : space + 1;
      Flush(std::string_view(line_.data(), cut), {});
      line_.erase(0, cut);
    }
  }
}

void MixedConverter::Finish() {
  if (!line_.empty()) Flush(line_, {});
  line_.clear();
  write_(out_.data(), used_);
  used_ = 0;
}

void MixedConverter::Flush(std::string_view line, std::string_view next) {
  const std::size_t length = line.size();
  splitter_.Split(line, runs_, next);
  if (explain_ && !runs_.empty())
    std::fprintf(stderr, "%s:%llu: %s\n", name_.c_str(), static_cast<unsigned long long>(line_number_),
                 splitter_.Explain(line).c_str());
  // Lines are gathered into one block of output, written when it fills up. ASCII is
  // copied eight bytes at a time: the block has room for a word past the line's end.
  const std::size_t capacity = Converter::OutputCapacity(Form::Keymap, to_, length) + 8;
  if (out_.size() - used_ < capacity) {
    write_(out_.data(), used_);
    used_ = 0;
    out_.resize(std::max(kOutputBlock, capacity));
  }
  std::uint8_t* const start = out_.data() + used_;
  std::uint8_t* o = start;
  const auto* codes = reinterpret_cast<const std::uint8_t*>(line.data());
  // Codes outside Thai runs as themselves, but 127..255, which have no counterpart (as
  // in the keymap form); Thai runs through the keymap table.
  auto copy = [&](std::size_t from, std::size_t to) {
    std::size_t i = from;
    // Up to eight at a time, read where the line has room for eight (the block has room
    // for them past the line's end).
    constexpr bool kLittle = std::endian::native == std::endian::little;  // the first code in the low byte
    while (i < to && i + 8 <= length && (kLittle || to - i >= 8)) {
      std::uint64_t w;
      std::memcpy(&w, codes + i, 8);
      const std::size_t n = std::min<std::size_t>(to - i, 8);
      const std::uint64_t taken = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
      // A code of 127..255 among those taken: its top bit is set, before or after adding
      // 1 (a carry reaches only the codes above such a code).
      if ((w | (w + 0x0101010101010101ull)) & 0x8080808080808080ull & taken) break;
      std::memcpy(o, &w, 8);
      o += n;
      i += n;
    }
    for (; i < to; ++i) {
      const std::uint8_t c = codes[i];
      if (c >= 0x7F) replaced_.Note(offset_ + i);
      *o++ = c >= 0x7F ? kSpace : c;
    }
  };
  std::size_t at = 0;
  for (const mixed::Run& run : runs_) {
    if (!run.thai) continue;
    copy(at, run.begin);
    if (to_ == Form::Utf8) {
      // Four bytes written for each, of which the entry's length are kept: the block
      // has room to spare past the end (OutputCapacity).
      bool thai = false;
      for (std::size_t i = run.begin; i < run.end; ++i) {
        const Utf8Entry& e = kKeymapToUtf8[codes[i]];
        std::memcpy(o, e.bytes.data(), 4);
        o += e.length;
        thai |= e.length > 1;
      }
      thai_seen_ |= thai;
    } else {
      bool thai = false;
      for (std::size_t i = run.begin; i < run.end; ++i) {
        const std::uint8_t t = kKeymapToTIS620[codes[i]];
        *o++ = t;
        thai |= t > 0xA0;
      }
      thai_seen_ |= thai;
    }
    at = run.end;
  }
  copy(at, length);
  used_ += static_cast<std::size_t>(o - start);
  offset_ += length;
}

Detection Detect(std::string_view sample, bool complete, mixed::Splitter& splitter) {
  Detection d;
  if (sample.empty()) {
    // Nothing to convert: an empty input is an empty output whatever it is read as.
    d.kind = Detection::Utf8;
    d.evidence = "utf8 (empty input)";
    return d;
  }
  std::uint64_t high = 0, multibyte = 0, thai_utf8 = 0, tis_thai = 0;
  bool utf8 = true;
  const auto* s = reinterpret_cast<const unsigned char*>(sample.data());
  // Count every byte above 127, and walk the UTF-8 reading over the whole sample.
  std::size_t first_bad = 0;
  for (std::size_t i = 0; i < sample.size();) {
    const unsigned char c = s[i];
    if (c >= 0x80) {
      ++high;
      tis_thai += tis::IsThaiTIS620(c);
    }
    if (c < 0x80 || !utf8) {
      ++i;
      continue;
    }
    const int l = SequenceLength(s + i, sample.size() - i);
    if (l < 0 && !complete) break;  // a character cut by the end of the sample
    if (l <= 1) {
      utf8 = false;
      first_bad = i;
      ++i;
      continue;
    }
    ++multibyte;
    thai_utf8 += c == 0xE0 && (s[i + 1] == 0xB8 || s[i + 1] == 0xB9);
    for (int k = 1; k < l; ++k) high += 1, tis_thai += tis::IsThaiTIS620(s[i + static_cast<std::size_t>(k)]);
    i += static_cast<std::size_t>(l);
  }
  if (high > 0 && utf8) {
    d.kind = Detection::Utf8;
    d.evidence = "utf8 (" + Count(multibyte) + (multibyte == 1 ? " multi-byte character, " : " multi-byte characters, ") +
                 Count(thai_utf8) +
                 " of them Thai, all well-formed)";
    return d;
  }
  if (high > 0) {
    d.kind = Detection::TIS620;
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
    d.kind = Detection::Utf8;
    d.evidence = "utf8 (7-bit text without keymapped Thai: plain ASCII" + counts + ")";
  } else if (ascii * 200 <= thai + ascii) {
    d.kind = Detection::Keymap;
    d.evidence = "keymap (7-bit text" + counts + ")";
  } else {
    d.kind = Detection::Mixed;
    d.evidence = "keymap-mixed (7-bit text" + counts + ")";
  }
  return d;
}

mixed::Splitter& SharedSplitter() {
  static mixed::Splitter splitter;
  return splitter;
}

StreamResult ConvertMixedOrDetected(const std::string& name, bool detect, Form to, bool explain, std::size_t block,
                                    const Pipeline::Read& read, const Pipeline::Write& write) {
  Detection found{Detection::Mixed, {}};
  std::string sample;
  if (detect) {
    // The first kSampleSize bytes, or the whole input when it is shorter.
    bool complete = false;
    sample.resize(kSampleSize);
    std::size_t have = 0;
    while (have < kSampleSize) {
      const std::size_t got = read(reinterpret_cast<std::uint8_t*>(sample.data()) + have, kSampleSize - have);
      if (got == 0) {
        complete = true;
        break;
      }
      have += got;
    }
    sample.resize(have);
    found = Detect(sample, complete, SharedSplitter());
    std::fprintf(stderr, "tisconv: %s: read as %s\n", name.c_str(), found.evidence.c_str());
  }

  StreamResult result;
  if (found.kind == Detection::Mixed) {
    if (to == Form::Keymap)
      throw Failure(name + ": text that mixes keymapped Thai with ASCII cannot be written as keymap");
    MixedConverter converter(SharedSplitter(), to, explain, name, write);
    converter.Convert(reinterpret_cast<const std::uint8_t*>(sample.data()), sample.size());
    std::vector<std::uint8_t> buffer(256 * 1024);
    while (const std::size_t got = read(buffer.data(), buffer.size())) converter.Convert(buffer.data(), got);
    converter.Finish();
    result.replaced = converter.replaced();
    result.thai_seen = converter.thaiSeen();
    result.length = converter.length();
    return result;
  }

  // The rest is read code by code: first the sample, then the rest of the input.
  std::size_t served = 0;
  const Pipeline::Read read_on = [&](std::uint8_t* data, std::size_t n) -> std::size_t {
    if (served == sample.size()) return read(data, n);
    const std::size_t take = std::min(n, sample.size() - served);
    std::memcpy(data, sample.data() + served, take);
    served += take;
    return take;
  };
  const Form from = found.kind == Detection::Utf8     ? Form::Utf8
                    : found.kind == Detection::TIS620 ? Form::TIS620
                                                      : Form::Keymap;
  if (from == to) {  // already in the form asked for: copied unchanged
    std::vector<std::uint8_t> buffer(256 * 1024);
    while (const std::size_t got = read_on(buffer.data(), buffer.size())) {
      write(buffer.data(), got);
      result.length += got;
    }
    result.thai_seen = true;
    return result;
  }
  Pipeline pipeline(from, to, block, Pipeline::Workers());
  return pipeline.Run(read_on, write);
}

}  // namespace tisconv
