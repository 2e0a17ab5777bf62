// SPDX-License-Identifier: MIT
#include "platform/qt/keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <vector>

#include "platform/keyboard_layout.h"

namespace platform::qt {
namespace {

// Finds out two things about a key press: whether it was typed in a Latin layout, and which
// character it stands for in menu shortcuts. ReadKey passes the native key code and state to the
// single X11Keyboard, which looks them up in a cached keymap; MenuSequence joins the result with
// the modifiers. The native event filter drops the cached keymap when the keyboard changes, and
// the next key loads it again. Without an X connection, Qt's own key code serves instead.
struct KeymapDeleter {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct ContextDeleter {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

char32_t BaseChar(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout) {
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
  // A key may have fewer layouts than the keymap, so the index wraps: layout 2 of a key with one
  // layout reads layout 0. A key with none must leave here, before the division. Level 0 is the
  // unshifted one.
  if (layouts == 0) return 0;
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, key, layout % layouts, 0, &syms) < 1) return 0;
  return xkb_keysym_to_utf32(syms[0]);
}

// The keyboard of Qt's own X connection: its keymap, read again after every change of
// it (setxkbmap, a new keyboard), whether each layout is a Latin one, and a US keymap
// for the physical position of a key.
class X11Keyboard : public QAbstractNativeEventFilter {
 public:
  static X11Keyboard* Instance() {
    // Make runs once and a null result is kept too, so the first call must come after the
    // application object exists.
    static X11Keyboard* keyboard = Make();
    return keyboard;
  }

  KeyMeaning Read(quint32 keycode, quint32 state) {
    if (!keymap_) Load();
    // A failed load leaves keymap_ null, so the next key tries again.
    if (!keymap_ || keycode == 0) return {};
    // State 0x2000 gives group 1, the second layout. The remainder keeps the index within the
    // keymap's layouts.
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap_.get());
    // A core event carries the layout (group) it was typed in, in bits 13 and 14.
    const std::size_t active = count ? ((state >> 13) & 3) % count : 0;
    std::vector<LayoutKey> layouts;
    for (xkb_layout_index_t l = 0; l < count; ++l)
      layouts.push_back({BaseChar(keymap_.get(), keycode, l), latin_[l]});
    char32_t us = 0;
    if (usKeymap_) {
      // Key codes may differ between two keymaps, so the key is matched by its name, which stands
      // for its physical position. If that fails, us stays 0.
      if (const char* name = xkb_keymap_key_get_name(keymap_.get(), keycode)) {
        const xkb_keycode_t usKey = xkb_keymap_key_by_name(usKeymap_.get(), name);
        if (usKey != XKB_KEYCODE_INVALID) us = BaseChar(usKeymap_.get(), usKey, 0);
      }
    }
    KeyMeaning meaning;
    // With no layouts the size test is already true, so the vector is not indexed and the layout
    // counts as Latin.
    meaning.keymappedLayout = active >= layouts.size() || layouts[active].latinLayout;
    meaning.menuKey = int(MenuCharForKey(layouts, active, us));
    return meaning;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // XKB events share one event code; their second byte tells which. A new keyboard (0)
    // or a new keymap (1) makes the keymap read again at the next key.
    if ((event->response_type & 0x7F) == xkbEvent_) {
      const auto kind = reinterpret_cast<const std::uint8_t*>(event)[1];
      // Only dropped here: several changes in a row cost one load, at the next key.
      if (kind == 0 || kind == 1) keymap_.reset();
    }
    // False lets Qt handle the event as well, which it needs for its own keyboard state.
    return false;
  }

 private:
  static X11Keyboard* Make() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    std::uint8_t event = 0;
    // Besides enabling XKB on the connection, this yields the event code that nativeEventFilter
    // compares with.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &event, nullptr))
      return nullptr;
    auto* keyboard = new X11Keyboard(connection, event);
    if (!keyboard->context_) {
      delete keyboard;
      return nullptr;
    }
    qGuiApp->installNativeEventFilter(keyboard);
    return keyboard;
  }

  X11Keyboard(xcb_connection_t* connection, std::uint8_t xkbEvent)
      : connection_(connection), xkbEvent_(xkbEvent), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (!context_) return;
    const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
    // This may stay null where the US layout can't be compiled; Read then goes without the US
    // character.
    usKeymap_.reset(xkb_keymap_new_from_names(context_.get(), &us, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }

  void Load() {
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
    if (device < 0) return;
    keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    // latin_ holds one flag per layout of keymap_, in the same order, so the two are always
    // refilled together.
    latin_.clear();
    if (!keymap_) return;
    for (xkb_layout_index_t l = 0; l < xkb_keymap_num_layouts(keymap_.get()); ++l) {
      std::u32string letters;
      for (const std::string_view name : kLetterKeyNames) {
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap_.get(), std::string(name).c_str());
        // A name the keymap lacks adds nothing, but a key without a character in this layout adds
        // 0.
        if (key != XKB_KEYCODE_INVALID) letters.push_back(BaseChar(keymap_.get(), key, l));
      }
      latin_.push_back(IsLatinLayout(letters));
    }
  }

  // Borrowed from Qt, so it is not closed here.
  xcb_connection_t* connection_;
  std::uint8_t xkbEvent_;
  std::unique_ptr<xkb_context, ContextDeleter> context_;
  // Null means that the keymap must be read before use.
  Keymap keymap_;
  Keymap usKeymap_;
  std::vector<bool> latin_;
};

// An ASCII character as the Qt key that stands for it (letters are upper case already).
int QtKeyFor(char32_t ch) { return ch > U' ' && ch <= U'~' ? int(ch) : 0; }

}  // namespace

KeyMeaning ReadKey(const QKeyEvent& e) {
  // Events made by a program usually have no scan code and take the path below.
  if (X11Keyboard* keyboard = X11Keyboard::Instance(); keyboard && e.nativeScanCode() != 0)
    return keyboard->Read(e.nativeScanCode(), e.nativeModifiers());
  KeyMeaning meaning;
  // Qt numbers special keys such as Escape far above 0x7E; they become 0, meaning no menu key.
  meaning.menuKey = QtKeyFor(char32_t(e.key() <= 0x7E ? e.key() : 0));
  return meaning;
}

QKeySequence MenuSequence(const QKeyEvent& e, const KeyMeaning& meaning) {
  if (meaning.menuKey == 0) return {};
  // Other modifiers, such as the keypad one, are left out because they would keep the sequence
  // from equalling a menu shortcut. Key 0x4E with Control gives Ctrl+N.
  const auto mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return QKeySequence(QKeyCombination(mods, Qt::Key(meaning.menuKey)));
}

}  // namespace platform::qt
