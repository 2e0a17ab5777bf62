// SPDX-License-Identifier: MIT
// Prints what the keymapped font draws at each code point it adds to its source font,
// for the font generator, which holds no table of its own. One line per code point, in
// hex:
//   glyph P U   draw code point P as the source font draws the character U: each
//               keymapped code 32..126 as the character of its KeyToTIS entry, and each
//               other character the text area holds a keymapped code at (the fullwidth
//               forms of the ASCII marks) as that code's character;
//   box P C     draw code point P as a box with the two hex digits of code C: the text
//               area's placeholders.
// Everything comes from the converters' tables and the glyph map of convert/, which the
// text area's mapping reads too, so the font, the converters and the text area can never
// disagree.
#include <cstdio>

#include "convert/glyph_map.h"
#include "convert/tables.h"

int main() {
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k) {
    const char32_t drawn = tis::UnicodeForTIS620(tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k)));
    std::printf("glyph %04X %04X\n", unsigned(k), unsigned(drawn));
    const char32_t held = tis::ShownCharForKey(static_cast<std::uint8_t>(k));
    if (held != char32_t(k) && held != drawn) std::printf("glyph %04X %04X\n", unsigned(held), unsigned(drawn));
  }
  for (const tis::PlaceholderRange& range : tis::kPlaceholderRanges)
    for (int i = 0; i < range.count; ++i)
      std::printf("box %04X %02X\n", unsigned(range.first) + unsigned(i), unsigned(range.firstCode) + unsigned(i));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
