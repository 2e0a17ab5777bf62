// SPDX-License-Identifier: MIT
// What a key press means whatever keyboard layout typed it: whether the active layout
// types the keymapped font's keys, and by which Latin key the press is matched to the
// menus' shortcuts and access keys. Plain decisions on characters; the Qt layer reads
// the characters from the display server's keymap.
#pragma once

#include <span>
#include <string_view>

namespace platform {

// The letter keys of a keyboard by their position names, top row to bottom: Q..P, A..L,
// Z..M on a US keyboard.
inline constexpr std::string_view kLetterKeyNames[] = {
    "AD01", "AD02", "AD03", "AD04", "AD05", "AD06", "AD07", "AD08", "AD09", "AD10",
    "AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08", "AC09",
    "AB01", "AB02", "AB03", "AB04", "AB05", "AB06", "AB07",
};

// True when a layout is a Latin one: most of its letter keys (their characters without
// Shift, in any order) type Latin letters. US, Japanese, French and German layouts are;
// Thai, Russian and Greek ones are not.
bool IsLatinLayout(std::u32string_view letterKeys);

// One key in one layout: what it types without modifiers (0: nothing), and whether the
// layout is a Latin one.
struct LayoutKey {
  char32_t base = 0;
  bool latinLayout = false;
};

// The character by which a key press is matched to the menus: what the key types in the
// active layout when that is a Latin one, else in the first Latin layout of the keyboard,
// else on a US keyboard (`onUsKeyboard`). Letters come as upper case (shortcuts and access
// keys name them so). 0 when that character is not printable ASCII.
char32_t MenuCharForKey(std::span<const LayoutKey> layouts, std::size_t active, char32_t onUsKeyboard);

}  // namespace platform
