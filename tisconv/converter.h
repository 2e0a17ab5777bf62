// SPDX-License-Identifier: MIT
// The streaming converter between the three forms of Thai text: keymapped codes,
// TIS-620 and UTF-8. A stream is fed in blocks of any size; the converter keeps what
// a block ends in the middle of (part of a UTF-8 character), so memory stays constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tisconv/byte_map.h"
#include "tisconv/utf8_kernels.h"

namespace tisconv {

enum class Form { Keymap, TIS620, Utf8 };

// The form named `name` in any letter case ("keymap"; "TIS-620" or "TIS620"; "UTF-8"
// or "UTF8"), or nothing for another name.
std::optional<Form> ParseForm(std::string_view name);
// The names of the forms: one form a line, the usual name first, then the others,
// separated by spaces.
std::string FormNameList();
// Whether a and b are the same name but for the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The length of the well-formed UTF-8 sequence that starts s[0..available), 0 when it
// is ill-formed, or -1 when the available bytes are a proper start of a well-formed one.
// Overlong forms, surrogates and code points above U+10FFFF are ill-formed.
int SequenceLength(const std::uint8_t* s, std::size_t available);

class Converter {
 public:
  // from != to. `kernel` picks the vector code for the UTF-8 side too: any but Scalar
  // uses the AVX2 kernels where the processor has them.
  Converter(Form from, Form to, Kernel kernel = BestKernel());

  // The room Convert needs in `out` for n input bytes of a stream from `from` to `to`.
  static std::size_t OutputCapacity(Form from, Form to, std::size_t n) {
    if (to == Form::Utf8) return 3 * n + kKernelSlack;
    if (from == Form::Utf8) return n + 4 + kKernelSlack;  // and the character a block cut
    return n;
  }

  // Converts the next n bytes of the stream into `out`, which holds
  // OutputCapacity(from, to, n) bytes, and returns how many it wrote.
  // Returns 0 and sets invalid() at the first ill-formed UTF-8 sequence; nothing more
  // is to be fed after that.
  std::size_t Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
  // Ends the stream: a UTF-8 character left incomplete by its last byte makes it invalid.
  void Finish();
  // Starts a new stream whose first byte is at `offset` of the whole: clears the counts,
  // the flags and any incomplete character. (A stream cut at character boundaries can be
  // converted piece by piece this way, each piece on its own converter.)
  void Restart(std::uint64_t offset);

  // Codes (for UTF-8 input, characters) that had no counterpart and became spaces.
  const Replacements& replaced() const { return replaced_; }
  // Whether some code or character stood for a Thai character (a TIS-620 code above 160).
  bool thaiSeen() const { return thai_seen_; }
  bool invalid() const { return invalid_; }
  // Stream offset of the first byte of the ill-formed sequence, when invalid().
  std::uint64_t invalidOffset() const { return invalid_offset_; }
  // Bytes of the stream fed so far.
  std::uint64_t offset() const { return offset_ + pending_length_; }

 private:
  std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
  // Decodes whole characters from in[0..n); returns the bytes taken, which stop short
  // of the end only before an incomplete character (left for the next block) or at an
  // ill-formed sequence (then invalid_ is set). `produced` receives the output length.
  std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& produced);
  void SetInvalid(std::uint64_t offset);

  Form from_, to_;
  const ByteMap* byte_map_ = nullptr;        // keymap <-> tis620
  const Utf8Map* to_utf8_ = nullptr;         // keymap or tis620 -> utf8
  const FromUtf8Map* from_utf8_ = nullptr;   // utf8 -> keymap or tis620
  std::optional<VectorEncoder> encoder_;     // with to_utf8_, where the processor runs it
  std::optional<VectorDecoder> decoder_;     // with from_utf8_, likewise
  Replacements replaced_;
  bool thai_seen_ = false;
  bool invalid_ = false;
  std::uint64_t invalid_offset_ = 0;
  std::uint64_t offset_ = 0;                 // stream offset of the first byte not yet taken
  std::uint8_t pending_[4] = {};             // the start of a UTF-8 character cut by a block end
  std::size_t pending_length_ = 0;
};

}  // namespace tisconv
