# SPDX-License-Identifier: MIT
"""End-to-end scenarios: the real tispad in a private Xvfb, driven like a user.

    scenarios.py --tispad PATH --reference-box PATH --scenario NAME

Each scenario starts its own X server and program, types with real key presses (XTEST),
reads captions, answers message boxes and file dialogs by keys, reads the clipboard
with xclip and checks files byte for byte. Exit status 0 when it passed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure, Tispad, check, check_bytes, wait_for  # noqa: E402
import screenshot_check  # noqa: E402
import window_geometry  # noqa: E402

# KeyToTIS for the keymapped codes 0x20..0x7E: the TIS-620 code each one stands for.
KEY_TO_TIS = bytes.fromhex(
    "20 21 F1 F2 F3 F4 D9 DF F5 F6 2E AB C1 A2 E3 BD"  # 0x20..0x2F
    "A8 E5 2F EF C0 B6 D8 D6 A4 B5 A7 C7 B2 F8 CC C6"  # 0x30..0x3F
    "BA C4 DA A9 AF AE E2 AC E7 B3 EB C9 C8 3F EC CF"  # 0x40..0x4F
    "AD F0 B1 A6 B8 EA CE 22 29 ED 28 C5 FB A3 AA EE"  # 0x50..0x5F
    "B0 BF D4 E1 A1 D3 B4 E0 E9 C3 E8 D2 CA B7 D7 B9"  # 0x60..0x6F
    "C2 E6 BE CB D0 D5 CD E4 BB D1 BC 2C F9 A5 F7"     # 0x70..0x7E
)
TIS_TO_KEY = {t: 0x20 + k for k, t in enumerate(KEY_TO_TIS)}

UNTITLED_CAPTION = "TisPad - (無題)"
MSG_UNCONVERTIBLE = "この内容には変換不可能なコードが含まれています。\nそれらは全て空白となります。"
MSG_DATA_LOST = "元のファイルから一部のデータが失われています。\n本当に上書きしますか？"
MSG_WRITE_ERROR = "ファイル書き込み中にエラーが発生しました。"
SAVE_AS_TITLE = "TIS ファイルとして保存する"


def query_save_text(file_name):
    return f"ファイル {file_name} の内容は変更されています。\n保存しますか?"


def too_large_text(path):
    return f"ファイル {path} は大きすぎて\nTisPadでは扱えません。"


def to_tis(keys):
    """What a save of typed keys holds: Return is the pair 13, 10."""
    out = bytearray()
    for c in keys.encode("ascii"):
        out += b"\r\n" if c == 0x0A else bytes([KEY_TO_TIS[c - 0x20]])
    return bytes(out)


def from_tis(data):
    """The keymapped codes of a TIS-620 text (control codes as they are, no counterpart: space)."""
    return bytes(c if c <= 0x20 else TIS_TO_KEY.get(c, 0x20) for c in data)


def thai_unicode(tis):
    """TIS-620 as the Unicode text a Thai desktop reads, with LF line breaks."""
    return "".join("\n" if c == 0x0A else "" if c == 0x0D else chr(0x0E00 + c - 0xA0) if c >= 0xA1 else chr(c)
                   for c in tis)


# Thai with marks above and below the letters, digits and a line break:
# "สวัสดี ภาษาไทย" / "ที่นี่ ครู ๑๒๓".
SAMPLE_TIS = bytes.fromhex("CA C7 D1 CA B4 D5 20 C0 D2 C9 D2 E4 B7 C2 0D 0A"
                           "B7 D5 E8 B9 D5 E8 20 A4 C3 D9 20 F1 F2 F3")
# Typed keys: ก ด เ, the keymapped quotation mark and "W" (THAI DIGIT ONE and the ASCII
# quotation mark), บ, ๗, a line break, then อ ย่า ง.
TYPED_KEYS = 'dfg W"@~\nvpjk:'


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def wait_file(path, expected, timeout=10.0):
    """Waits until the file holds exactly the expected bytes; checks them byte for byte."""
    def probe():
        try:
            return read_file(path) == expected
        except FileNotFoundError:
            return False
    try:
        wait_for(f"{path!r} to hold the expected bytes", probe, timeout=timeout)
    except Failure:
        if not os.path.exists(path):
            raise Failure(f"{path!r} was not written")
        check_bytes(f"file {path!r}", read_file(path), expected)


def close_and_expect_no_question(app):
    app.display.close_button(app.main)
    app.wait_exit(timeout=10)


# -- scenarios -----------------------------------------------------------------------------

def command_line_file_typed_and_saved(d, tispad, screenshot=False):
    """A TIS-620 file on the command line: caption, shown text, typed keys, Ctrl+S."""
    path = os.path.join(d.workdir, "THAI.TXT")
    write_file(path, SAMPLE_TIS)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    check(app.title() == "TisPad - THAI.TXT", f"caption {app.title()!r}")
    check(not app.dialogs(), "a message box came with a file that converts fully")
    check_bytes("the text area after the load", app.content(), from_tis(SAMPLE_TIS))
    d.type(app.main, TYPED_KEYS)  # content() left the caret at the end
    d.key(app.main, "ctrl+s")
    wait_file(path, SAMPLE_TIS + to_tis(TYPED_KEYS))
    app.wait_title("TisPad - THAI.TXT")
    check(not app.dialogs(), "Save of a titled document showed a window")
    if screenshot:
        screenshot_check.check_window(d, app.main, SAMPLE_TIS + to_tis(TYPED_KEYS))
    close_and_expect_no_question(app)


def screenshot_shows_thai_and_menus(d, tispad):
    """After the first scenario: Thai glyphs in the text area, the Japanese menu bar."""
    command_line_file_typed_and_saved(d, tispad, screenshot=True)


def command_line_new_name_saved_without_dialog(d, tispad):
    """A name that does not exist: empty document with that title; Ctrl+S creates it."""
    path = os.path.join(d.workdir, "NEW.TXT")
    app = Tispad(d, tispad, [path])
    app.wait_main()
    check(app.title() == "TisPad - NEW.TXT", f"caption {app.title()!r}")
    check(not app.dialogs(), "a message box came for a name that does not exist")
    d.type(app.main, TYPED_KEYS)
    check_bytes("the text area after typing into the new document", app.content(),
                TYPED_KEYS.replace("\n", "\r\n").encode())
    d.key(app.main, "ctrl+s")
    wait_file(path, to_tis(TYPED_KEYS))
    check(not app.dialogs(), "Save of a new name from the command line showed a window")
    app.wait_title("TisPad - NEW.TXT")
    close_and_expect_no_question(app)


def command_line_non_utf8_name(d, tispad):
    """A file name that is not UTF-8 opens and saves back to the same bytes."""
    folder = os.fsencode(d.workdir)
    path = os.path.join(folder, b"th\xe4i \xff.TXT")  # Latin-1 bytes, invalid as UTF-8
    write_file(path, SAMPLE_TIS)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    caption = app.title()
    check(caption.startswith("TisPad - th") and caption.endswith(".TXT"), f"caption {caption!r}")
    check(not app.dialogs(), "a message box came with a non-UTF-8 name")
    check_bytes("the text area after the load", app.content(), from_tis(SAMPLE_TIS))
    d.type(app.main, TYPED_KEYS)
    d.key(app.main, "ctrl+s")
    wait_file(path, SAMPLE_TIS + to_tis(TYPED_KEYS))
    check(not app.dialogs(), "Save showed a window")
    files = sorted(f for f in os.listdir(folder) if f.endswith(b".TXT"))
    check(files == [os.path.basename(path)], f"files in the folder after Save: {files}")
    close_and_expect_no_question(app)


def close_button_yes_save_as(d, tispad):
    """Typed text, the close button, Yes, a name in Save As: the file is written, the end."""
    path = os.path.join(d.workdir, "SAVED.TXT")
    app = Tispad(d, tispad)
    app.wait_main()
    check(app.title() == UNTITLED_CAPTION, f"caption {app.title()!r}")
    # Pasting while the X clipboard holds no text at all must insert nothing, not crash.
    d.key(app.main, "ctrl+v", "shift+Insert")
    d.type(app.main, TYPED_KEYS)
    d.close_button(app.main)
    box = app.wait_message("question", query_save_text("(無題)"))
    d.key(box, "alt+y")
    dialog = app.wait_dialog(SAVE_AS_TITLE)
    d.type(dialog, path)
    d.key(dialog, "Return")
    rc = app.wait_exit(timeout=10)
    check(rc == 0, f"tispad ended with exit status {rc}")
    wait_file(path, to_tis(TYPED_KEYS), timeout=1)


def data_lost_save_cancelled(d, tispad):
    """A code without counterpart warns on load; Ctrl+S asks; Cancel leaves the file."""
    path = os.path.join(d.workdir, "LOST.TXT")
    original = SAMPLE_TIS + b" A " + bytes([0xFA])  # a Latin letter and ANGKHANKHU
    write_file(path, original)
    app = Tispad(d, tispad, [path])
    box = app.wait_message("warning", MSG_UNCONVERTIBLE)
    d.key(box, "Return")
    app.wait_main()
    check(app.title() == "TisPad - LOST.TXT", f"caption {app.title()!r}")
    check_bytes("the text area after the load", app.content(), from_tis(original))
    d.key(app.main, "ctrl+s")
    box = app.wait_message("question", MSG_DATA_LOST)
    d.key(box, "Escape")
    app.wait_no_dialog()
    app.wait_title("TisPad - LOST.TXT")
    # Plain Copy is handled only after the handler of the answer has returned, so a write
    # that wrongly followed the answer has happened by the time the text comes back.
    check_bytes("the text area after Cancel", app.content(), from_tis(original))
    check_bytes("the file after Cancel", read_file(path), original)
    check(sorted(os.listdir(d.workdir)).count("LOST.TXT") == 1 and
          not [f for f in os.listdir(d.workdir) if f.startswith("LOST.TXT") and f != "LOST.TXT"],
          f"stray files beside the document: {os.listdir(d.workdir)}")
    close_and_expect_no_question(app)


def save_failure_told_on_standard_error(d, tispad):
    """A save that fails shows its one message, and says why on standard error, once."""
    path = os.path.join(d.workdir, "MISSING", "A.TXT")
    app = Tispad(d, tispad, [path])
    app.wait_main()
    d.type(app.main, "d")
    d.key(app.main, "ctrl+s")
    box = app.wait_message("warning", MSG_WRITE_ERROR)
    d.key(box, "Return")
    app.wait_no_dialog()
    line = f"tispad: cannot write {path}: No such file or directory\n"
    check(app.output().count(line) == 1, f"standard error {app.output()!r}, expected {line!r} once")
    d.close_button(app.main)
    d.key(app.wait_dialog("TisPad"), "alt+n")  # the question about the unsaved text
    app.wait_exit(timeout=10)


def utf8_file_hinted_on_standard_error(d, tispad):
    """A UTF-8 file opens as any file does, with the unconvertible warning and nothing
    more in the window; standard error says once what it looks like and how to convert it."""
    path = os.path.join(d.workdir, "UTF8 NOTE.TXT")
    write_file(path, "สวัสดีครับ\r\n".encode("utf-8"))
    app = Tispad(d, tispad, [path])
    box = app.wait_message("warning", MSG_UNCONVERTIBLE)
    d.key(box, "Return")
    app.wait_main()
    app.wait_title("TisPad - UTF8 NOTE.TXT")
    app.wait_no_dialog()
    line = (f"tispad: {path} looks like UTF-8, not TIS-620; to convert it: "
            f"tisconv -f utf8 -t tis620 '{path}' -o NEW.TXT\n")
    check(app.output().count(line) == 1, f"standard error {app.output()!r}, expected {line!r} once")
    check(app.output().count("UTF-8") == 1, f"standard error {app.output()!r} names UTF-8 more than once")
    close_and_expect_no_question(app)


def clipboard_copy_and_paste_tis(d, tispad):
    """F2 puts Thai Unicode on the clipboard; Thai put there by xclip comes in through F5."""
    app = Tispad(d, tispad)
    app.wait_main()
    d.type(app.main, TYPED_KEYS)
    d.key(app.main, "ctrl+a", "F2")
    tis = to_tis(TYPED_KEYS)
    expected = thai_unicode(tis).encode("utf-8")
    wait_for("Copy as TIS to reach the clipboard", lambda: d.clipboard() == expected, timeout=10)
    check_bytes("the clipboard as UTF-8 after Copy as TIS", d.clipboard(), expected)
    # The exact TIS-620 bytes ride along for programs that ask for them.
    check_bytes("the clipboard's TIS-620 form", d.clipboard("text/plain;charset=TIS-620"), tis)
    app.wait_title(UNTITLED_CAPTION)

    # Thai from another program: a line break, and the low MAI EK variant (U+F70A) that
    # older Thai fonts produce, which comes in as MAI EK.
    pasted = "ภาษาไทย\nที\uf70aนี่ ๑๒"
    d.set_clipboard(pasted.encode("utf-8"))
    d.key(app.main, "F5")
    expected_codes = from_tis(bytes.fromhex("C0 D2 C9 D2 E4 B7 C2 0D 0A B7 D5 E8 B9 D5 E8 20 F1 F2"))
    check_bytes("the text area after Paste TIS", app.content(), expected_codes)
    # Asked after the text came back, so after Paste TIS has run to its end.
    check(not app.dialogs(), "Paste TIS of Thai text showed a message")
    app.wait_title(UNTITLED_CAPTION)
    # Pasted text is a change: closing asks, and No ends the program without writing.
    d.close_button(app.main)
    box = app.wait_message("question", query_save_text("(無題)"))
    d.key(box, "alt+n")
    app.wait_exit(timeout=10)


def too_large_file_on_command_line(d, tispad):
    """32761 bytes on the command line: the message comes first, then an empty window."""
    path = os.path.join(d.workdir, "BIG.TXT")
    data = (SAMPLE_TIS * (32761 // len(SAMPLE_TIS) + 1))[:32761]
    write_file(path, data)
    app = Tispad(d, tispad, [path])
    box = app.wait_dialog("TisPad", timeout=10)
    others = [w for w in app.windows() if w != box]
    check(not others, f"windows shown beside the too-large message: {[d.title(w) for w in others]}")
    app.check_box(box, "warning", too_large_text(path))
    d.key(box, "Return")
    app.wait_main()
    check(app.title() == UNTITLED_CAPTION, f"caption {app.title()!r}")
    d.type(app.main, "d")
    check_bytes("the text area after typing one key", app.content(), b"d")
    check_bytes("the refused file", read_file(path), data)


def open_dialog_typed_path_twice(d, tispad):
    """Open by a full path typed into the dialog and Return; then the dialog offers that name
    again, and Return alone opens it once more. Nothing stays on the screen in between."""
    path = os.path.join(d.workdir, "OPEN.TXT")
    write_file(path, SAMPLE_TIS)
    app = Tispad(d, tispad)
    app.wait_main()
    for typed in (path, None):
        d.key(app.main, "ctrl+o")
        dialog = app.wait_dialog("TIS ファイルを開く")
        if typed:
            d.type(dialog, typed)
            time.sleep(0.3)  # the name completer's list, if any, shows by now
        d.key(dialog, "Return")
        app.wait_title("TisPad - OPEN.TXT")
        app.wait_no_dialog()
        check_bytes("the text area after Open", app.content(), from_tis(SAMPLE_TIS))
    close_and_expect_no_question(app)
    # Nothing is written but documents: the dialog keeps no history in the user's settings.
    written = [os.path.join(top, f) for top, _, files in os.walk(os.path.join(d.workdir, "home"))
               for f in files]
    check(not written, f"files written in the home folder: {written}")


def resize_minimise_restore(d, tispad):
    """Resize, minimise, restore: the text area always covers the client area."""
    window_geometry.run(d, tispad)


def start_place_and_size_with_frame(d, tispad):
    """Under a window manager the whole framed window starts at its place and size."""
    window_geometry.run_start_place(d, tispad)


# Typed with a Thai layout, the sentence saves as its TIS-620 bytes.
THAI_SENTENCE = 'พ.ศ. (ค.ศ.) ๑/๒ "ถูก" ไหม?'


def _thai_layout(d, tispad, layouts, thai_group):
    """Types the sentence with the Thai layout, saves with Ctrl+S, copies all as TIS
    (Ctrl+A, F2), presses Alt+Q (which no menu takes), starts anew with Alt+F then N; the
    shortcut keys are pressed while the Thai layout is active."""
    path = os.path.join(d.workdir, "THAI.TXT")
    app = Tispad(d, tispad, [path])
    app.wait_main()
    keyboard = harness.Keyboard(d)
    keyboard.set_layouts(layouts)
    keyboard.lock_group(thai_group)
    d.focus(app.main)
    keyboard.type(THAI_SENTENCE, thai_group)
    expected = THAI_SENTENCE.encode("tis_620")
    if thai_group:
        # The US layout's keys are the keymapped font's: d types ก.
        keyboard.lock_group(0)
        keyboard.type("d", 0)
        keyboard.lock_group(thai_group)
        expected += "ก".encode("tis_620")
    keyboard.press("Control", "s")
    wait_file(path, expected)
    app.wait_title("TisPad - THAI.TXT")
    for with_alt_q in (False, True):
        if with_alt_q:
            # Alt+Q types nothing: the text that Ctrl+A selects and F2 copies is the same.
            keyboard.press("Alt", "q")
        d.set_clipboard(b"\x01sentinel")
        keyboard.press("Control", "a")
        keyboard.press("F2")
        wait_for("Copy as TIS of everything", lambda: d.clipboard() == thai_unicode(expected).encode(), timeout=10)
    keyboard.press("Alt", "f")
    wait_for("the File menu", lambda: len(d.windows_of(app.proc.pid)) > 1, timeout=10)
    keyboard.press("n")
    app.wait_title(UNTITLED_CAPTION)
    close_and_expect_no_question(app)


def thai_layout_alone(d, tispad):
    """setxkbmap th: typing, shortcuts and access keys."""
    _thai_layout(d, tispad, "th", 0)


def thai_layout_as_second_group(d, tispad):
    """setxkbmap us,th with the Thai group locked: the same, and US keys in the US group."""
    _thai_layout(d, tispad, "us,th", 1)


def _question_letters(d, tispad, layouts, thai_group):
    """After Ctrl+N on a changed document, the question's buttons are chosen by their
    letters C, Y and N, with and without Alt, while the Thai layout is active."""
    app = Tispad(d, tispad)
    app.wait_main()
    keyboard = harness.Keyboard(d)
    # The keys by their place on a US keyboard (evdev keycodes), whatever they type here.
    keyboard.KEYCODES = dict(keyboard.KEYCODES, y=29, c=54, Escape=9)
    keyboard.set_layouts(layouts)
    keyboard.lock_group(thai_group)
    d.focus(app.main)
    keyboard.type("ก", thai_group)
    wait_for("the typed letter", lambda: app.content() == b"d", timeout=10)
    for keys, answer in ((("c",), "cancel"), (("Alt", "c"), "cancel"), (("y",), "yes"), (("Alt", "y"), "yes"),
                         (("n",), "no"), (("Alt", "n"), "no")):
        if answer == "no":
            keyboard.type("ก", thai_group)
        keyboard.press("Control", "n")
        box = app.wait_message("question", query_save_text("(無題)"))
        keyboard.press(*keys)
        if answer == "yes":
            # Yes saves the untitled document first: Save As, cancelled, abandons the New.
            app.wait_dialog("TIS ファイルとして保存する")
            keyboard.press("Escape")
        wait_for(f"the question to close after {'+'.join(keys)}", lambda: box not in app.windows(), timeout=10)
        app.wait_no_dialog()
        expected = b"" if answer == "no" else b"d"
        check_bytes(f"the text after {'+'.join(keys)}", app.content(), expected)
    close_and_expect_no_question(app)


def question_letters_thai_layout_alone(d, tispad):
    """setxkbmap th: the question's buttons by their letters."""
    _question_letters(d, tispad, "th", 0)


def question_letters_thai_layout_as_second_group(d, tispad):
    """setxkbmap us,th with the Thai group locked: the same."""
    _question_letters(d, tispad, "us,th", 1)


def _active_group(keyboard):
    """The keyboard layout group the X server has active (XkbGetState)."""
    import ctypes
    state = (ctypes.c_ubyte * 32)()
    with keyboard._connection() as x:
        keyboard.x.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        keyboard.x.XkbGetState(x, 0x100, state)  # XkbUseCoreKbd; the group is the first field
    return state[0]


def alt_tap_and_alt_shift(d, tispad):
    """A lone Alt tap highlights the menu bar; a letter that names no menu is then typed,
    not lost, and the highlight goes. Alt+Shift switches the layout without touching the
    menu bar. Under us,th with grp:alt_shift_toggle."""
    app = Tispad(d, tispad)
    app.wait_main()
    keyboard = harness.Keyboard(d)
    d.run(["setxkbmap", "-layout", "us,th", "-option", "grp:alt_shift_toggle"])
    wait_for("the layouts us,th", lambda: keyboard.char_of(keyboard.KEYCODES["d"], 1) == "ก", timeout=10)
    keyboard.lock_group(0)
    d.focus(app.main)

    def menu_bar():
        shot = d.screenshot(app.main)
        return shot[2][:screenshot_check.split_menu_and_text(shot)]

    plain = menu_bar()
    keyboard.press("Alt")
    wait_for("the menu bar highlighted after a lone Alt tap", lambda: menu_bar() != plain, timeout=5)
    keyboard.press("d")  # no menu's letter
    wait_for("the letter typed after the Alt tap", lambda: app.content() == b"d", timeout=10)
    wait_for("the menu bar's highlight gone", lambda: menu_bar() == plain, timeout=5)

    for group in (1, 0):
        keyboard.press("Alt", "Shift")
        wait_for(f"layout group {group} after Alt+Shift", lambda: _active_group(keyboard) == group, timeout=5)
        time.sleep(0.3)
        check(menu_bar() == plain, f"the menu bar changed after Alt+Shift to group {group}")
        keyboard.press("f")  # the File menu's letter, typed as text: ด in Thai, f in US
        check(len(d.windows_of(app.proc.pid)) == 1, "a menu opened after Alt+Shift")
    wait_for("both letters typed after the layout switches", lambda: app.content() == b"dff", timeout=10)
    d.close_button(app.main)
    app.wait_message("question", query_save_text("(無題)"))
    keyboard.press("n")
    app.wait_exit(timeout=10)


# Typed through a Thai input method: Thai letters and digits, and the ASCII marks that
# the input method commits as Thai punctuation.
IM_SENTENCE = "พ.ศ. ๒๕๖๙, (ราคา) บาท"


def _input_method_env(d):
    """A session bus of the scenario's own for the input method and the program; the
    environment that both run in."""
    address = "unix:path=" + os.path.join(d.workdir, "im-bus")
    d.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address], "dbus-daemon",
            log=os.path.join(d.workdir, "dbus.log"))
    env = dict(d.env, DBUS_SESSION_BUS_ADDRESS=address)
    wait_for("the session bus", lambda: os.path.exists(os.path.join(d.workdir, "im-bus")), timeout=10)
    return env


def _run_in(d, env, args, timeout=10.0):
    """Runs a short tool with `env` to its end; gives its exit status and output."""
    p = subprocess.run(args, env=env, cwd=d.workdir, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=timeout, start_new_session=True)
    return p.returncode, (p.stdout + p.stderr).decode(errors="replace")


def _type_through_input_method(d, app, env, keys, path):
    """Types the US keys `keys` (the input method turns them into the sentence), saves
    with Ctrl+S and checks the file's TIS-620 bytes."""
    keyboard = harness.Keyboard(d)
    keyboard.type(keys, 0)
    keyboard.press("Control", "s")
    wait_file(path, IM_SENTENCE.encode("tis_620"))
    app.wait_title("TisPad - IM.TXT")
    close_and_expect_no_question(app)


def _keys_for_mim(mim, text):
    """The US keys that an m17n input method's one-key map turns into `text`; a space
    is typed as itself."""
    import re
    table = {}
    with open(mim, encoding="utf-8") as f:
        for key, out in re.findall(r'^\s*\("((?:[^"\\]|\\.)+)" "((?:[^"\\]|\\.)+)"\)', f.read(), re.M):
            key, out = (v.replace('\\"', '"').replace("\\\\", "\\") for v in (key, out))
            table.setdefault(out, key)
    missing = [c for c in text if c != " " and c not in table]
    check(not missing, f"no key of {mim} gives {missing!r}")
    return "".join(" " if c == " " else table[c] for c in text)


def input_method_ibus_m17n_kesmanee(d, tispad):
    """ibus with its m17n Thai engine (Kesmanee), started headless on the scenario's own
    session bus: the sentence typed through it saves as its TIS-620 bytes."""
    env = _input_method_env(d)
    env.update(QT_IM_MODULE="ibus")
    d.spawn(["ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--config=disable", "--cache=none",
             "--verbose"], "ibus-daemon", env=env, log=os.path.join(d.workdir, "ibus.log"))
    wait_for("ibus", lambda: _run_in(d, env, ["ibus", "address"])[0] == 0 and
             "m17n:th:kesmanee" in _run_in(d, env, ["ibus", "list-engine"])[1], timeout=30)
    path = os.path.join(d.workdir, "IM.TXT")
    app = Tispad(d, tispad, [path], extra_env=env)
    app.wait_main()
    d.focus(app.main)
    # It sets the engine, though it exits with 1 when no input context has the focus yet.
    _run_in(d, env, ["ibus", "engine", "m17n:th:kesmanee"])
    wait_for("the Kesmanee engine", lambda: _run_in(d, env, ["ibus", "engine"])[1].strip() == "m17n:th:kesmanee",
             timeout=10)
    _type_through_input_method(d, app, env, _keys_for_mim("/usr/share/m17n/th-kesmanee.mim", IM_SENTENCE), path)


FCITX5_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=libthai

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=libthai
Layout=

[GroupOrder]
0=Default
"""


def input_method_fcitx5_libthai(d, tispad):
    """fcitx5 with its LibThai engine (its Kedmanee keyboard), started headless on the
    scenario's own session bus with only the add-ons it needs: the sentence typed
    through it saves as its TIS-620 bytes."""
    env = _input_method_env(d)
    env.update(QT_IM_MODULE="fcitx")
    config = os.path.join(d.workdir, "home", ".config", "fcitx5")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "profile"), "w", encoding="utf-8") as f:
        f.write(FCITX5_PROFILE)
    d.spawn(["fcitx5", "--disable=all", "--enable=keyboard,dbus,dbusfrontend,xcb,libthai"], "fcitx5", env=env,
            log=os.path.join(d.workdir, "fcitx5.log"))
    wait_for("fcitx5", lambda: _run_in(d, env, ["fcitx5-remote"])[0] == 0, timeout=30)
    path = os.path.join(d.workdir, "IM.TXT")
    app = Tispad(d, tispad, [path], extra_env=env)
    app.wait_main()
    d.focus(app.main)
    wait_for("the LibThai engine for the program", lambda: _run_in(d, env, ["fcitx5-remote", "-s", "libthai"])[0] == 0
             and _run_in(d, env, ["fcitx5-remote", "-o"])[0] == 0
             and _run_in(d, env, ["fcitx5-remote"])[1].strip() == "2", timeout=10)
    # LibThai's Kedmanee keyboard puts the sentence's characters on the keys of m17n's,
    # but for ๖, which it has on Shift+0 (and ๕ on both Shift+8 and Shift+9).
    keys = "".join(")" if c == "๖" else _keys_for_mim("/usr/share/m17n/th-kesmanee.mim", c) for c in IM_SENTENCE)
    _type_through_input_method(d, app, env, keys, path)


def _drag_onto(d, app, kind, value):
    """Drags from a drag source program (kind "file" or "text") onto the text area."""
    source = d.spawn([harness.DRAG_SOURCE, "700", "500", kind, value], "drag source",
                     log=os.path.join(d.workdir, "drag-source.log"))
    window = wait_for("the drag source's window", lambda: d.windows_of(source.pid), timeout=10)[0]
    sx, sy, sw, sh = d.geometry(window)
    x, y, w, h = d.geometry(app.main)
    harness.Mouse(d).drag((sx + sw // 2, sy + sh // 2), (x + w // 2, y + h - 20))
    return source


def drop_text_then_a_file(d, tispad):
    """Dropped text goes in as a plain Paste would; a dropped file then asks about the
    changed text first and opens as Open does; its URL is never inserted."""
    path = os.path.join(d.workdir, "DROP ME.TXT")
    write_file(path, SAMPLE_TIS)
    app = Tispad(d, tispad)
    app.wait_main()
    _drag_onto(d, app, "text", "dkf")
    wait_for("the dropped text", lambda: app.content() == b"dkf", timeout=10)
    _drag_onto(d, app, "file", path)
    box = app.wait_message("question", query_save_text("(無題)"))
    d.key(box, "alt+n")
    app.wait_title("TisPad - DROP ME.TXT")
    check_bytes("the text area after the drop", app.content(), from_tis(SAMPLE_TIS))
    close_and_expect_no_question(app)


def mixed_line_ends(d, tispad):
    """CR LF, a lone LF, a lone CR and CR CR LF each show as a line break; saving without
    an edit writes the file back byte for byte."""
    lines = [bytes.fromhex(h) for h in ("CA C7 D1 CA B4 D5", "C0 D2 C9 D2 E4 B7 C2", "B7 D5 E8 B9 D5 E8", "A4 C3 D9",
                                        "F1 F2 F3")]
    ends = [b"\r\n", b"\n", b"\r", b"\r\r\n"]
    data = lines[0] + b"".join(end + line for end, line in zip(ends, lines[1:]))
    path = os.path.join(d.workdir, "MIXED.TXT")
    write_file(path, data)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    check(not app.dialogs(), "a message box came with a file that converts fully")
    check_bytes("the text area after the load", app.content(), from_tis(data))
    # As a window whose every line end is CR LF shows it (the lone CR of CR CR LF gives
    # the empty line before the last), scrolled to the top.
    d.key(app.main, "ctrl+Home")
    screenshot_check.check_same_as_reference_window(d, app.main, b"\r\n".join(lines[:4] + [b"", lines[4]]))
    os.utime(path, (0, 0))
    d.key(app.main, "ctrl+s")
    wait_for("the save", lambda: os.stat(path).st_mtime != 0, timeout=10)
    check_bytes("the file saved without an edit", read_file(path), data)
    close_and_expect_no_question(app)


def _check_dialog_frame(d, box):
    """A dialog to the window manager, whose frame the program asks to carry neither a
    minimise nor a maximise button (_MOTIF_WM_HINTS), and which cannot be maximised."""
    props = d.run(["xprop", "-id", str(box), "_NET_WM_WINDOW_TYPE", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS"]).decode()
    check("_NET_WM_WINDOW_TYPE_DIALOG" in props, f"not a dialog window: {props}")
    for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
        check(action not in props, f"the window manager offers {action}: {props}")
    hints = next((l for l in props.splitlines() if l.startswith("_MOTIF_WM_HINTS")), "")
    check("=" in hints, f"no _MOTIF_WM_HINTS: {props}")
    flags, functions, decorations = (int(v, 16) for v in hints.split("=")[1].split(",")[:3])
    # Motif: functions 1 all, 8 minimise, 16 maximise, 32 close; decorations 1 all,
    # 32 minimise, 64 maximise.
    check(flags & 1 and not functions & (1 | 8 | 16) and functions & 32,
          f"the box asks for the functions {functions:#x}: {hints}")
    check(flags & 2 and not decorations & (1 | 32 | 64), f"the box asks for the decorations {decorations:#x}: {hints}")


def message_boxes_framed_as_dialogs(d, tispad):
    """Under a window manager the warning shown at start-up and the About box are dialogs
    without minimise and maximise buttons."""
    path = os.path.join(d.workdir, "BIG.TXT")
    write_file(path, SAMPLE_TIS * (32761 // len(SAMPLE_TIS) + 1))
    app = Tispad(d, tispad, [path])
    box = app.wait_dialog("TisPad", timeout=10)
    wait_for("the window manager to frame the box",
             lambda: b"=" in d.run(["xprop", "-id", str(box), "_NET_WM_ALLOWED_ACTIONS"], check_rc=False))
    _check_dialog_frame(d, box)
    d.key(box, "Return")
    app.wait_main()
    d.key(app.main, "alt+h")
    time.sleep(0.3)
    d.key(app.main, "a")
    about = app.wait_dialog("バージョン情報")
    wait_for("the window manager to frame the About box",
             lambda: b"=" in d.run(["xprop", "-id", str(about), "_NET_WM_ALLOWED_ACTIONS"], check_rc=False))
    _check_dialog_frame(d, about)
    d.key(about, "Return")
    app.wait_no_dialog()
    close_and_expect_no_question(app)


SCENARIOS = {f.__name__: f for f in [
    command_line_file_typed_and_saved, screenshot_shows_thai_and_menus,
    command_line_new_name_saved_without_dialog, command_line_non_utf8_name,
    close_button_yes_save_as, data_lost_save_cancelled, save_failure_told_on_standard_error,
    clipboard_copy_and_paste_tis,
    too_large_file_on_command_line, open_dialog_typed_path_twice, resize_minimise_restore, start_place_and_size_with_frame,
    thai_layout_alone, thai_layout_as_second_group, drop_text_then_a_file, mixed_line_ends,
    question_letters_thai_layout_alone, question_letters_thai_layout_as_second_group, alt_tap_and_alt_shift,
    input_method_ibus_m17n_kesmanee, input_method_fcitx5_libthai, utf8_file_hinted_on_standard_error,
    message_boxes_framed_as_dialogs]}
WITH_WINDOW_MANAGER = {"resize_minimise_restore", "start_place_and_size_with_frame", "thai_layout_alone",
                       "thai_layout_as_second_group", "message_boxes_framed_as_dialogs",
                       "question_letters_thai_layout_alone", "question_letters_thai_layout_as_second_group",
                       "alt_tap_and_alt_shift"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tispad", required=True)
    parser.add_argument("--reference-box", required=True)
    parser.add_argument("--drag-source")
    parser.add_argument("--scenario", required=True, choices=sorted(SCENARIOS))
    parser.add_argument("--timeout", type=int, default=90, help="for the whole scenario, seconds")
    args = parser.parse_args()
    harness.REFERENCE_BOX = os.path.abspath(args.reference_box)
    harness.DRAG_SOURCE = args.drag_source and os.path.abspath(args.drag_source)
    wm = ["openbox", "--sm-disable"] if args.scenario in WITH_WINDOW_MANAGER else None
    return harness.run_scenario(SCENARIOS, args.scenario, args.tispad, args.timeout, window_manager=wm)


if __name__ == "__main__":
    sys.exit(main())
