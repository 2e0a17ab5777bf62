// SPDX-License-Identifier: MIT
#include "platform/keyboard_layout.h"

namespace platform {
namespace {

// Basic Latin and Latin-1 letters and the Latin Extended-A and -B blocks.
bool IsLatinLetter(char32_t ch) {
  if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')) return true;
  if (ch >= 0xC0 && ch <= 0x24F) return ch != 0xD7 && ch != 0xF7;  // not × and ÷
  return false;
}

char32_t MenuChar(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
  // The lower bound is exclusive, so a space gives 0, just as é does.
  if (ch > U' ' && ch <= U'~') return ch;
  return 0;
}

}  // namespace

bool IsLatinLayout(std::u32string_view letterKeys) {
  std::size_t latin = 0;
  for (const char32_t ch : letterKeys) latin += IsLatinLetter(ch) ? 1 : 0;
  // A strict majority is needed: of 26 keys, 13 Latin ones fail (26 > 26) and 14 pass; an empty
  // list is not Latin.
  return latin > 0 && 2 * latin > letterKeys.size();
}

char32_t MenuCharForKey(std::span<const LayoutKey> layouts, std::size_t active, char32_t onUsKeyboard) {
  // A Latin active layout is final even when its key gives 0, with no fallback; an index past the
  // end goes on to the search.
  if (active < layouts.size() && layouts[active].latinLayout) return MenuChar(layouts[active].base);
  for (const LayoutKey& key : layouts)
    if (key.latinLayout) return MenuChar(key.base);
  return MenuChar(onUsKeyboard);
}

}  // namespace platform
