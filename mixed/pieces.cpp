// SPDX-License-Identifier: MIT
// The features of the changes of reading inside a chunk.
#include "mixed/splitter.h"

#include "mixed/splitter_parts.h"

namespace mixed {

void SwitchFeatures(const Splitter::Choice& choice, std::string_view text, float* out) {
  // An ASCII bracket or quotation mark at each end, Thai between: (แนะนำ).
  const int last = choice.pieces - 1;
  if (choice.pieces >= 3 && !(choice.thai & 1) && !(choice.thai >> last & 1) && !text.empty()) {
    const char open = text.front(), close = text.back();
    if ((open == '(' && close == ')') || (open == '"' && close == '"') || (open == '\'' && close == '\'') ||
        (open == '[' && close == ']'))
      out[SwitchInBrackets] += 1;
  }
  for (int p = 1; p < choice.pieces; ++p) {
    const bool before = choice.thai >> (p - 1) & 1, after = choice.thai >> p & 1;
    if (before == after) continue;
    out[SwitchInChunk] += 1;
    const std::size_t at = choice.cut[p];
    const std::size_t sign = before ? at : at - 1;  // the ASCII code at the change
    const char ascii = text[sign];
    const int ascii_piece = before ? p : p - 1;
    if (choice.cut[ascii_piece + 1] - choice.cut[ascii_piece] == 1 && sign > 0 && sign + 1 < text.size() &&
        IsThaiDigitKey(text[sign - 1]) && IsThaiDigitKey(text[sign + 1])) {
      out[SwitchInNumber] += 1;
      continue;
    }
    if (before && kOpening.Has(ascii)) out[SwitchToOpening] += 1;
    if (after && kClosing.Has(ascii)) out[SwitchFromClosing] += 1;
    if (IsAlnum(ascii)) out[SwitchAtAlnum] += 1;
    else if (!kCommonSigns.Has(ascii)) out[SwitchAtRareSign] += 1;
  }
}

}  // namespace mixed
