// SPDX-License-Identifier: MIT
#include "tisconv/converter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace tisconv {
namespace {

// What a well-formed character outside ASCII and the Thai block becomes.
constexpr DecodeEntry kNoCounterpart{kSpace, true, false};

}  // namespace

int SequenceLength(const std::uint8_t* s, std::size_t available) {
  const std::uint8_t c = s[0];
  int length;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (c < 0x80) return 1;
  if (c < 0xC2) return 0;
  if (c < 0xE0) {
    length = 2;
  } else if (c < 0xF0) {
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
    if (static_cast<std::size_t>(k) >= available) return -1;
    const std::uint8_t b = s[k];
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

namespace {

struct FormName {
  std::string_view name;
  Form form;
};

// Every name of each form, the usual one first; a name matches in any letter case.
constexpr FormName kFormNames[] = {
    {"keymap", Form::Keymap},
    {"TIS-620", Form::TIS620}, {"TIS620", Form::TIS620},
    {"UTF-8", Form::Utf8},     {"UTF8", Form::Utf8},
};

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<Form> ParseForm(std::string_view name) {
  for (const FormName& entry : kFormNames)
    if (SameIgnoringCase(name, entry.name)) return entry.form;
  return std::nullopt;
}

std::string FormNameList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kFormNames); ++i) {
    const bool first_of_form = i == 0 || kFormNames[i - 1].form != kFormNames[i].form;
    if (first_of_form && i > 0) list += '\n';
    if (!first_of_form) list += ' ';
    list += kFormNames[i].name;
  }
  return list + '\n';
}

Converter::Converter(Form from, Form to, Kernel kernel) : from_(from), to_(to) {
  const bool vector = kernel != Kernel::Scalar && Utf8KernelsAvailable();
  if (from == Form::Utf8) {
    from_utf8_ = to == Form::Keymap ? &kUtf8ToKeymap : &kUtf8ToTIS620;
    if (vector) decoder_.emplace(*from_utf8_);
  } else if (to == Form::Utf8) {
    to_utf8_ = from == Form::Keymap ? &kKeymapToUtf8 : &kTIS620ToUtf8;
    if (vector) encoder_.emplace(*to_utf8_);
  } else {
    byte_map_ = from == Form::Keymap ? &kKeymapToTIS620 : &kTIS620ToKeymap;
  }
}

void Converter::SetInvalid(std::uint64_t offset) {
  invalid_ = true;
  invalid_offset_ = offset;
}

std::size_t Converter::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  const Utf8Map& map = *to_utf8_;
  std::size_t i = 0, produced = 0;
  if (encoder_) i = encoder_->Encode(in, n, out, produced, offset_, replaced_);
  std::uint8_t* o = out + produced;
  // Every entry stores four bytes and advances by its length: no branch on the length.
  for (; i < n; ++i) {
    const Utf8Entry& e = map[in[i]];
    std::memcpy(o, e.bytes.data(), 4);
    o += e.length;
    if (e.replaced) [[unlikely]]
      replaced_.Note(offset_ + i);
  }
  return static_cast<std::size_t>(o - out);
}

std::size_t Converter::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced) {
  const FromUtf8Map& map = *from_utf8_;
  std::size_t i = 0, o = 0;
  bool thai = false;
  // Locals, not members: the stores to `out` could otherwise alias them.
  Replacements replaced = replaced_;
  const std::uint64_t offset = offset_;
  // ASCII and the Thai block (E0 B8 80..BF, E0 B9 80..BF: U+0E00..U+0E7F) are told
  // apart without a branch, as text that mixes Thai with spaces and line breaks would
  // mispredict one on every word; and two characters are taken from each load, to
  // halve the chain from one character's length to the next one's load.
  struct Fast {
    bool ok;  // ASCII or the Thai block
    std::uint32_t index, length;
  };
  auto fast = [](std::uint64_t w) {
    const std::uint32_t c = w & 0xFF;
    const bool ascii = c < 0x80;
    const bool thai_block = (w & 0xC0FEFF) == 0x80B8E0;
    const std::uint32_t thai_index = 128 | ((w >> 2) & 0x40) | ((w >> 16) & 0x3F);
    return Fast{ascii || thai_block, ascii ? c : thai_index, ascii ? 1u : 3u};
  };
  auto put = [&](const DecodeEntry& e, std::size_t at) {
    out[o++] = e.code;
    thai |= e.thai;
    if (e.replaced) [[unlikely]]
      replaced.Note(offset + at);
  };
  // Decodes from i through the first character boundary at or past `stop`; returns
  // false at an ill-formed sequence (then invalid_ is set) or at the start of a
  // character that the block ends before.
  auto scalar = [&](std::size_t stop) {
    while (i + 8 <= n && i < stop) {
      std::uint64_t w;
      std::memcpy(&w, in + i, 8);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);  // first byte lowest
      const Fast first = fast(w);
      const Fast second = fast(w >> (8 * first.length));
      if (first.ok && second.ok) [[likely]] {
        put(map[first.index], i);
        put(map[second.index], i + first.length);
        i += first.length + second.length;
      } else if (first.ok) {
        put(map[first.index], i);
        i += first.length;
      } else {  // with 8 bytes at hand, a well-formed sequence here is some other character
        const int l = SequenceLength(in + i, n - i);
        if (l == 0) {
          SetInvalid(offset + i);
          return false;
        }
        put(kNoCounterpart, i);
        i += static_cast<std::size_t>(l);
      }
    }
    while (i < n && i < stop) {
      const std::uint8_t c = in[i];
      const DecodeEntry* e;
      std::size_t length;
      if (c < 0x80) {
        e = &map[c];
        length = 1;
      } else if (c == 0xE0 && i + 2 < n && (in[i + 1] & 0xFE) == 0xB8 && (in[i + 2] & 0xC0) == 0x80) {
        e = &map[128 | ((in[i + 1] & 1) << 6) | (in[i + 2] & 0x3F)];
        length = 3;
      } else {
        // Every complete Thai-block character took the branch above, so a well-formed
        // sequence here is some other character.
        const int l = SequenceLength(in + i, n - i);
        if (l == 0) SetInvalid(offset + i);
        if (l <= 0) return false;
        e = &kNoCounterpart;
        length = static_cast<std::size_t>(l);
      }
      put(*e, i);
      i += length;
    }
    return true;
  };
  if (decoder_) {
    // The vector kernel takes all it can; the scalar loop takes the characters it stops
    // at, through the next 64 bytes, and hands back to it.
    do {
      i += decoder_->Decode(in + i, n - i, out + o, o, offset + i, replaced, thai);
    } while (scalar(std::min(n, i + 64)) && i < n);
  } else {
    scalar(n);
  }
  replaced_ = replaced;
  thai_seen_ |= thai;
  produced = o;
  return i;
}

std::size_t Converter::Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  if (invalid_) return 0;
  if (byte_map_) {
    if (to_ == Form::Keymap && !thai_seen_)
      thai_seen_ = std::any_of(in, in + n, [](std::uint8_t c) { return c > 0xA0; });
    MapBytes(*byte_map_, in, out, n, offset_, replaced_);
    offset_ += n;
    return n;
  }
  if (to_utf8_) {
    const std::size_t produced = Encode(in, n, out);
    offset_ += n;
    return produced;
  }

  std::size_t total = 0;
  if (pending_length_ > 0) {
    // Complete the character the last block cut, from the first bytes of this one.
    std::uint8_t joined[8];
    const std::size_t take = std::min(n, sizeof joined - pending_length_);
    std::memcpy(joined, pending_, pending_length_);
    std::memcpy(joined + pending_length_, in, take);
    std::size_t produced;
    const std::size_t used = Decode(joined, pending_length_ + take, out, produced);
    if (invalid_) return 0;
    if (used == 0) {  // still incomplete: this block was too short to finish it
      std::memcpy(pending_ + pending_length_, in, n);
      pending_length_ += n;
      return 0;
    }
    offset_ += used;
    const std::size_t from_block = used - pending_length_;
    pending_length_ = 0;
    in += from_block;
    n -= from_block;
    out += produced;
    total = produced;
  }
  std::size_t produced;
  const std::size_t used = Decode(in, n, out, produced);
  if (invalid_) return 0;
  offset_ += used;
  pending_length_ = n - used;  // fewer than 4 bytes: the start of one character
  std::memcpy(pending_, in + used, pending_length_);
  return total + produced;
}

void Converter::Restart(std::uint64_t offset) {
  replaced_ = Replacements{};
  thai_seen_ = invalid_ = false;
  invalid_offset_ = 0;
  offset_ = offset;
  pending_length_ = 0;
}

void Converter::Finish() {
  if (!invalid_ && pending_length_ > 0) SetInvalid(offset_);
}

}  // namespace tisconv
