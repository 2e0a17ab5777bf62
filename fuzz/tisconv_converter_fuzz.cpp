// SPDX-License-Identifier: MIT
// tisconv's streaming converter on any input, fed in blocks cut where the input says:
// the blocks give what one whole block gives (output, replaced codes, first replaced
// offset, invalid UTF-8 and its offset), and the round trips through TIS-620 and
// UTF-8 give every code that had a counterpart back; the pipeline, read in order and at
// offsets on worker threads, gives what the one converter gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "tisconv/converter.h"
#include "tisconv/pipeline.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using tisconv::Converter;
using tisconv::Form;

struct Outcome {
  std::string out;
  std::uint64_t replaced = 0, first = 0;
  bool invalid = false;
  std::uint64_t invalidAt = 0;
};

// Converts `in` fed in blocks of the given lengths (the rest in one block).
Outcome Run(Form from, Form to, const std::string& in, const std::vector<std::size_t>& cuts) {
  Converter converter(from, to);
  Outcome o;
  std::size_t at = 0;
  std::vector<std::uint8_t> buffer;
  const auto feed = [&](std::size_t n) {
    buffer.resize(Converter::OutputCapacity(from, to, n));
    const std::size_t made = converter.Convert(reinterpret_cast<const std::uint8_t*>(in.data()) + at, n, buffer.data());
    o.out.append(reinterpret_cast<const char*>(buffer.data()), made);
    at += n;
  };
  for (const std::size_t cut : cuts) {
    if (converter.invalid() || at + cut > in.size()) break;
    feed(cut);
  }
  if (!converter.invalid() && at < in.size()) feed(in.size() - at);
  if (!converter.invalid()) converter.Finish();
  o.replaced = converter.replaced().count;
  o.first = o.replaced ? converter.replaced().first : 0;
  o.invalid = converter.invalid();
  o.invalidAt = o.invalid ? converter.invalidOffset() : 0;
  if (o.invalid) o.out.clear();  // what was given before the bad sequence is not compared
  return o;
}

// The same through the pipeline: in order (Run, blocks of 16 on two workers, kept
// across inputs) or at offsets (RunAt, blocks of `block` on two workers).
Outcome Piped(Form from, Form to, const std::string& in, bool at, std::size_t block) {
  static std::unique_ptr<tisconv::Pipeline> pipelines[3][3];
  auto& pipeline = pipelines[int(from)][int(to)];
  if (!pipeline) pipeline = std::make_unique<tisconv::Pipeline>(from, to, 16, 2);
  std::string out;
  const tisconv::Pipeline::Write write = [&](const std::uint8_t* data, std::size_t n) {
    out.append(reinterpret_cast<const char*>(data), n);
  };
  tisconv::StreamResult r;
  if (at) {
    r = pipeline->RunAt(
        [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) -> std::size_t {
          if (offset >= in.size()) return 0;
          const std::size_t got = std::min<std::size_t>(n, in.size() - offset);
          std::memcpy(data, in.data() + offset, got);
          return got;
        },
        write, block, 2);
  } else {
    std::size_t taken = 0;
    r = pipeline->Run(
        [&](std::uint8_t* data, std::size_t n) -> std::size_t {
          const std::size_t got = std::min(n, in.size() - taken);
          std::memcpy(data, in.data() + taken, got);
          taken += got;
          return got;
        },
        write);
  }
  FUZZ_CHECK(!r.changed && r.length == (r.invalid ? r.length : in.size()));
  Outcome o;
  o.out = r.invalid ? std::string() : out;
  o.replaced = r.replaced.count;
  o.first = o.replaced ? r.replaced.first : 0;
  o.invalid = r.invalid;
  o.invalidAt = r.invalid ? r.invalid_offset : 0;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const Form kForms[] = {Form::Keymap, Form::TIS620, Form::Utf8};
  const Form from = kForms[data[0] % 3];
  const Form to = kForms[(data[0] % 3 + 1 + (data[0] / 3) % 2) % 3];
  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k < (data[1] & 7); ++k) cuts.push_back((data[1] >> 3) * (k + 1) % 17);
  const std::string in(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Outcome whole = Run(from, to, in, {});
  const Outcome blocks = Run(from, to, in, cuts);
  FUZZ_CHECK(blocks.out == whole.out && blocks.replaced == whole.replaced && blocks.first == whole.first &&
             blocks.invalid == whole.invalid && blocks.invalidAt == whole.invalidAt);
  if (from != Form::Utf8) FUZZ_CHECK(!whole.invalid);
  for (const bool at : {false, true}) {
    const Outcome piped = Piped(from, to, in, at, 8 + data[1] % 33);
    // The counts of a stream cut short by ill-formed UTF-8 stop at different blocks.
    FUZZ_CHECK(piped.invalid == whole.invalid && piped.invalidAt == whole.invalidAt);
    if (!whole.invalid) FUZZ_CHECK(piped.out == whole.out && piped.replaced == whole.replaced && piped.first == whole.first);
  }

  // TIS-620 through UTF-8 and back: a code without counterpart became a space, every
  // other one comes back.
  if (from == Form::TIS620 && to == Form::Utf8) {
    const Outcome back = Run(Form::Utf8, Form::TIS620, whole.out, cuts);
    FUZZ_CHECK(!back.invalid && back.replaced == 0 && back.out.size() == in.size());
    for (std::size_t i = 0; i < in.size(); ++i) FUZZ_CHECK(back.out[i] == in[i] || back.out[i] == ' ');
  }
  // Keymapped text through TIS-620 and back: the same for each code that came back as
  // something other than a space.
  if (from == Form::Keymap && to == Form::TIS620) {
    const Outcome back = Run(Form::TIS620, Form::Keymap, whole.out, cuts);
    FUZZ_CHECK(back.out.size() == in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
      if (back.out[i] != ' ' && static_cast<unsigned char>(whole.out[i]) > 160) FUZZ_CHECK(back.out[i] == in[i]);
  }
  return 0;
}
