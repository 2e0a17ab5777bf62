// SPDX-License-Identifier: MIT
// What a key event means whatever keyboard layout is active, read from the X server's
// keymap (platform/keyboard_layout.h makes the decisions).
#pragma once

#include <QKeyEvent>
#include <functional>

namespace platform::qt {

struct KeyMeaning {
  // The active layout types the keymapped font's keys (a Latin one, such as US or
  // Japanese): a typed ASCII character is a key of the keymapped font.
  bool keymappedLayout = true;
  // The key by which the press is matched to shortcuts and access keys (Qt::Key_A,
  // Qt::Key_1, ...), the same in every layout; 0 when it has none.
  int menuKey = 0;
};

using KeyReader = std::function<KeyMeaning(const QKeyEvent&)>;

// From the X server's keymap and the layout (group) the event was typed in. Without an X
// server (offscreen) every layout counts as keymapped and the event's own key is used.
KeyMeaning ReadKey(const QKeyEvent& e);

// The key sequence of a press, matched by its menu key: modifiers without the keypad's.
QKeySequence MenuSequence(const QKeyEvent& e, const KeyMeaning& meaning);

}  // namespace platform::qt
