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
                               Pipeline::Write write, HighCodes high)
    : splitter_(splitter), to_(to), explain_(explain), name_(std::move(name)), write_(std::move(write)), high_(high) {
  splitter_.StartInput();
}

namespace {

// The line that starts at p, up to and with its line feed, when it ends before `end`
// and is no longer than `longest`; otherwise empty.
std::string_view WholeLine(const char* p, const char* end, std::size_t longest) {
  const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!feed || static_cast<std::size_t>(feed + 1 - p) > longest) return {};
  return {p, static_cast<std::size_t>(feed + 1 - p)};
}

// The offset in [in, in + n) of the first code above 127, or n.
std::size_t FirstHighCode(const std::uint8_t* in, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, in + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (i < n && in[i] < 0x80) ++i;
  return i;
}

}  // namespace

void MixedConverter::Convert(const std::uint8_t* in, std::size_t n) {
  if (high_ == HighCodes::Stop) {
    if (const std::size_t at = FirstHighCode(in, n); at < n)
      throw Failure(name_ + ": a code above 127 at byte offset " + std::to_string(fed_ + at) +
                    ", in input read as 7-bit text (read it with -f utf8 or -f tis620)");
  }
  fed_ += n;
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
                 splitter_.Explain(line, runs_).c_str());
  if (to_ == Form::Keymap) {
    // Keymapped Thai throughout is copied as it is; anything else cannot be written so.
    for (const mixed::Run& run : runs_)
      if (!run.thai)
        throw Failure(name_ + ": line " + std::to_string(line_number_) + " (from byte offset " +
                      std::to_string(offset_) + ") holds ASCII beside keymapped Thai, which cannot be written as keymap");
    write_(out_.data(), used_);
    used_ = 0;
    write_(reinterpret_cast<const std::uint8_t*>(line.data()), length);
    thai_seen_ |= !runs_.empty();
    offset_ += length;
    return;
  }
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

std::optional<Detection> DetectEightBit(std::string_view sample, bool complete, std::uint64_t base) {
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
  if (high == 0) return std::nullopt;
  const std::string after = base > 0 ? "7-bit text up to byte offset " + Count(base) + ", then " : "";
  Detection d;
  if (utf8) {
    d.kind = Detection::Utf8;
    d.evidence = "utf8 (" + after + Count(multibyte) +
                 (multibyte == 1 ? " multi-byte character, " : " multi-byte characters, ") + Count(thai_utf8) +
                 " of them Thai, all well-formed)";
    return d;
  }
  d.kind = Detection::TIS620;
  d.evidence = "tis620 (" + after + Count(high) + " bytes above 127, " + Count(tis_thai) +
               " of them Thai characters of TIS-620; not UTF-8 from byte offset " + Count(base + first_bad) + ")";
  return d;
}

Detection DetectSevenBit(std::string_view sample, bool complete, mixed::Splitter& splitter) {
  Detection d;
  std::uint64_t thai = 0, ascii = 0, lines = 0, lines_with_ascii = 0;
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
    bool has_ascii = false;
    for (const auto& r : runs) {
      (r.thai ? thai : ascii) += r.end - r.begin;
      has_ascii |= !r.thai;
    }
    lines_with_ascii += has_ascii;
    ++lines;
    start = end + 1;
  }
  const std::string of = "of its first " + Count(lines) + (lines == 1 ? " line, " : " lines, ");
  if (thai > 0 && lines_with_ascii == 0) {
    d.kind = Detection::Keymap;
    d.evidence = "keymap (7-bit text; " + of + "each read as keymapped Thai throughout, " + Count(thai) +
                 " codes; every line is still read as keymap-mixed)";
  } else {
    d.kind = Detection::Mixed;
    d.evidence = "keymap-mixed (7-bit text; " + of + Count(lines_with_ascii) + " with ASCII, " + Count(thai) +
                 " codes read as keymapped Thai and " + Count(ascii) + " as ASCII)";
  }
  return d;
}

mixed::Splitter& SharedSplitter() {
  static mixed::Splitter splitter;
  return splitter;
}

namespace {

// TIS-620 as it is, but a code without counterpart becomes a space (as it does on the
// way to UTF-8), so that a copy holds only TIS-620.
constexpr ByteMap BuildTIS620Copy() {
  ByteMap map{};
  for (int c = 0; c < 256; ++c) map[c] = kTIS620ToUtf8[c].replaced ? kSpace : static_cast<std::uint8_t>(c);
  return map;
}
constexpr ByteMap kTIS620Copy = BuildTIS620Copy();

// Copies a stream already in the form `form` (TIS620 or Utf8), checking it on the way:
// UTF-8 is checked by the converter's rule and the copy stops before the block of its
// first ill-formed sequence (nothing of that block is written); a UTF-8 character cut
// by the end of a read waits for the rest. TIS-620 codes without counterpart become
// spaces and are counted.
StreamResult CopyChecked(Form form, const Pipeline::Read& read, const Pipeline::Write& write) {
  constexpr std::size_t kBlock = 256 * 1024;
  StreamResult result;
  std::vector<std::uint8_t> in(kBlock + 4), out(Converter::OutputCapacity(Form::Utf8, Form::TIS620, kBlock + 4));
  std::optional<Converter> check;
  if (form == Form::Utf8) check.emplace(Form::Utf8, Form::TIS620);
  std::size_t held = 0;  // the start of a character cut by the last read, at in[0..held)
  for (;;) {
    const std::size_t got = read(in.data() + held, kBlock);
    if (got == 0) break;
    if (form == Form::TIS620) {
      MapBytes(kTIS620Copy, in.data(), in.data(), got, result.length, result.replaced);
      write(in.data(), got);
      result.length += got;
      continue;
    }
    const std::size_t n = held + got;
    check->Convert(in.data() + held, got, out.data());
    result.length += got;
    if (check->invalid()) break;
    // The bytes of a character the read cut, held back until its rest arrives.
    std::size_t keep = 0;
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
      const std::uint8_t c = in[n - k];
      if (c < 0x80) break;
      if (c >= 0xC0) {
        if (SequenceLength(in.data() + n - k, k) < 0) keep = k;
        break;
      }
    }
    write(in.data(), n - keep);
    std::memmove(in.data(), in.data() + n - keep, keep);
    held = keep;
  }
  if (check) {
    if (!check->invalid()) check->Finish();
    if (check->invalid()) {
      result.invalid = true;
      result.invalid_offset = check->invalidOffset();
    } else if (held) {
      write(in.data(), held);
    }
  }
  result.thai_seen = true;
  return result;
}

}  // namespace

StreamResult ConvertMixedOrDetected(const std::string& name, bool detect, Form to, bool explain, std::size_t block,
                                    const Pipeline::Read& read, const Pipeline::Write& write, const FileAccess* file) {
  // The input from its start, in order: a regular file again from offset 0, another
  // input first the sample already read, then the rest.
  std::string sample;
  std::size_t served = 0;
  std::uint64_t position = 0;
  const Pipeline::Read from_start = [&](std::uint8_t* data, std::size_t n) -> std::size_t {
    if (file) {
      const std::size_t got = file->read_at(data, n, position);
      position += got;
      return got;
    }
    if (served == sample.size()) return read(data, n);
    const std::size_t take = std::min(n, sample.size() - served);
    std::memcpy(data, sample.data() + served, take);
    served += take;
    return take;
  };

  Detection found{Detection::Mixed, {}};
  if (detect) {
    // The first kSampleSize bytes, or the whole input when it is shorter.
    bool complete = false;
    sample.resize(kSampleSize);
    std::size_t have = 0;
    while (have < kSampleSize) {
      const std::size_t got = file ? file->read_at(reinterpret_cast<std::uint8_t*>(sample.data()) + have,
                                                   kSampleSize - have, have)
                                   : read(reinterpret_cast<std::uint8_t*>(sample.data()) + have, kSampleSize - have);
      if (got == 0 || (file && got < kSampleSize - have)) {
        have += got;
        complete = true;
        break;
      }
      have += got;
    }
    sample.resize(have);
    std::optional<Detection> eight = sample.empty() ? std::optional<Detection>(Detection{Detection::Utf8, "utf8 (empty input)"})
                                                    : DetectEightBit(sample, complete);
    if (!eight && !complete && file) {
      // A regular file that starts with 7-bit text: the first byte above 127 further on,
      // if any, decides between UTF-8 and TIS-620, on the bytes from it on.
      std::vector<std::uint8_t> scan(1024 * 1024);
      std::uint64_t at = have;
      for (;;) {
        const std::size_t got = file->read_at(scan.data(), scan.size(), at);
        const std::size_t high = FirstHighCode(scan.data(), got);
        if (high < got) {
          at += high;
          std::string window(kSampleSize, '\0');
          const std::size_t w = file->read_at(reinterpret_cast<std::uint8_t*>(window.data()), kSampleSize, at);
          window.resize(w);
          eight = DetectEightBit(window, w < kSampleSize, at);
          break;
        }
        at += got;
        if (got < scan.size()) break;
      }
    }
    found = eight ? *eight : DetectSevenBit(sample, complete, SharedSplitter());
    std::fprintf(stderr, "tisconv: %s: read as %s\n", name.c_str(), found.evidence.c_str());
  }

  StreamResult result;
  if (found.kind == Detection::Mixed || found.kind == Detection::Keymap) {
    if (to == Form::Keymap && found.kind == Detection::Mixed)
      throw Failure(name + ": text that mixes keymapped Thai with ASCII cannot be written as keymap");
    MixedConverter converter(SharedSplitter(), to, explain, name, write,
                             detect ? MixedConverter::HighCodes::Stop : MixedConverter::HighCodes::Replace);
    std::vector<std::uint8_t> buffer(256 * 1024);
    if (detect) {
      while (const std::size_t got = from_start(buffer.data(), buffer.size())) converter.Convert(buffer.data(), got);
    } else {
      while (const std::size_t got = read(buffer.data(), buffer.size())) converter.Convert(buffer.data(), got);
    }
    converter.Finish();
    result.replaced = converter.replaced();
    result.thai_seen = converter.thaiSeen();
    result.length = converter.length();
    return result;
  }

  // The rest is read code by code.
  const Form from = found.kind == Detection::Utf8 ? Form::Utf8 : Form::TIS620;
  if (from == to) return CopyChecked(from, from_start, write);
  Pipeline pipeline(from, to, block, Pipeline::Workers());
  if (file && file->parallel) return pipeline.RunAt(file->read_at, write, file->block, file->workers);
  return pipeline.Run(from_start, write);
}

}  // namespace tisconv
