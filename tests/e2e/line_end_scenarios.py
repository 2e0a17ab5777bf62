# SPDX-License-Identifier: MIT
"""End-to-end scenarios of line ends and the clipboard: the real tispad in a private Xvfb.

    line_end_scenarios.py --tispad PATH --reference-box PATH --clipboard-owner PATH --scenario NAME

Files of every kind of line end opened, shown, edited and saved; what other programs read
from a copy; and clipboard owners that do not answer. Exit status 0 when it passed.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Tispad, check, check_bytes, wait_for  # noqa: E402
import screenshot_check  # noqa: E402
from scenarios import from_tis, read_file, thai_unicode, write_file, close_and_expect_no_question  # noqa: E402

CLIPBOARD_OWNER = None
OPEN_TITLE = "TIS ファイルを開く"
MSG_CLIPBOARD_TOO_LARGE = "クリップボードの内容が大きすぎます。"
# The editor's exact codes beside the text of a plain Copy.
CODES_TARGET = "application/x-tispad-codes"
# How long a command may take with a clipboard owner that does not answer.
CLIPBOARD_GIVE_UP = 3.0

LINE_ENDS = {"CRLF": b"\r\n", "LF": b"\n", "CR": b"\r"}
# กา / ขา, each line ended.
TWO_LINES = bytes.fromhex("A1 D2") + b"%s" + bytes.fromhex("A2 D2") + b"%s"


def two_lines(kind):
    end = LINE_ENDS[kind]
    return TWO_LINES % (end, end)


def open_by_dialog(d, app, path):
    d.key(app.main, "ctrl+o")
    dialog = app.wait_dialog(OPEN_TITLE)
    d.type(dialog, path)
    time.sleep(0.3)  # the name completer's list, if any, shows by now
    d.key(dialog, "Return")
    app.wait_title("TisPad - " + os.path.basename(path))
    app.wait_no_dialog()


def save_and_check(d, app, path, expected):
    os.utime(path, (0, 0))
    d.key(app.main, "ctrl+s")
    wait_for("the save", lambda: os.stat(path).st_mtime != 0, timeout=10)
    check_bytes(f"{os.path.basename(path)} after Ctrl+S", read_file(path), expected)


def close_discarding(app):
    app.display.close_button(app.main)
    box = app.wait_dialog("TisPad")
    app.display.key(box, "alt+n")
    app.wait_exit(timeout=10)


# -- scenarios -----------------------------------------------------------------------------

def line_ends_of_one_file_not_carried_into_the_next(d, tispad):
    """After a file of each kind of line end, with the caret after its last line end, a
    New, a Paste TIS and typing: the next file opened is saved back byte for byte."""
    paths = {}
    for kind in LINE_ENDS:
        paths[kind] = os.path.join(d.workdir, f"{kind}.TXT")
        write_file(paths[kind], two_lines(kind))
    app = Tispad(d, tispad, [paths["CR"]])
    app.wait_main()
    # The caret after a lone CR, then the LF file.
    d.key(app.main, "ctrl+End")
    open_by_dialog(d, app, paths["LF"])
    save_and_check(d, app, paths["LF"], two_lines("LF"))
    # After the LF file, a New in between, then the CR file.
    d.key(app.main, "ctrl+End", "ctrl+n")
    open_by_dialog(d, app, paths["CR"])
    save_and_check(d, app, paths["CR"], two_lines("CR"))
    # After the CR file, Paste TIS of text with LF line ends and a line typed after it;
    # the question of the changed text answered No; then the CRLF file and the LF file.
    d.key(app.main, "ctrl+End")
    d.set_clipboard("กา\nขา\n".encode("utf-8"))
    d.key(app.main, "F5", "ctrl+End")
    d.type(app.main, "dk\n")
    d.key(app.main, "ctrl+o")
    box = app.wait_dialog("TisPad")  # whether to save the changes
    d.key(box, "alt+n")
    dialog = app.wait_dialog(OPEN_TITLE)
    d.type(dialog, paths["CRLF"])
    time.sleep(0.3)
    d.key(dialog, "Return")
    app.wait_title("TisPad - CRLF.TXT")
    app.wait_no_dialog()
    save_and_check(d, app, paths["CRLF"], two_lines("CRLF"))
    d.key(app.main, "ctrl+End")
    open_by_dialog(d, app, paths["LF"])
    save_and_check(d, app, paths["LF"], two_lines("LF"))
    check_bytes("the CR file, untouched by the rest", read_file(paths["CR"]), two_lines("CR"))
    close_and_expect_no_question(app)


def command_line_files_open_at_their_first_line(d, tispad):
    """A file of each kind of line end on the command line shows from its first line, as
    the same text with CR LF does, before any key is pressed."""
    lines = [bytes([c]) for c in (0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA7)]
    for kind, end in LINE_ENDS.items():
        path = os.path.join(d.workdir, f"FIVE-{kind}.TXT")
        write_file(path, end.join(lines))
        app = Tispad(d, tispad, [path])
        app.wait_main()
        screenshot_check.check_same_as_reference_window(d, app.main, b"\r\n".join(lines))
        close_and_expect_no_question(app)


def joined_line_end_shown_as_saved(d, tispad):
    """ก CR ค LF ข, with ค deleted: the lone CR and the lone LF are now the one line end
    CR LF, shown as one break and saved as such."""
    path = os.path.join(d.workdir, "JOIN.TXT")
    write_file(path, bytes.fromhex("A1 0D A4 0A A2"))
    app = Tispad(d, tispad, [path])
    app.wait_main()
    d.key(app.main, "ctrl+Home", "Down", "Delete")
    screenshot_check.check_same_as_reference_window(d, app.main, bytes.fromhex("A1 0D 0A A2"))
    save_and_check(d, app, path, bytes.fromhex("A1 0D 0A A2"))
    close_and_expect_no_question(app)


def every_enter_key_gives_the_pair(d, tispad):
    """Return and keypad Enter, with and without Shift, each insert 13, 10."""
    app = Tispad(d, tispad)
    app.wait_main()
    for key, letter in (("Return", "k"), ("KP_Enter", "f"), ("shift+Return", "h"), ("shift+KP_Enter", "j")):
        d.type(app.main, "d")
        d.key(app.main, key)
        d.type(app.main, letter)
    # Shift and keypad Enter as a keyboard presses them, by keycode.
    keyboard = harness.Keyboard(d)
    d.focus(app.main)
    for code in (50, 104):  # Shift_L, KP_Enter
        keyboard._send(code, True)
    for code in (104, 50):
        keyboard._send(code, False)
    d.type(app.main, "m")
    check_bytes("the codes typed", app.content(), b"d\r\nkd\r\nfd\r\nhd\r\nj\r\nm")
    close_discarding(app)


def copy_of_lf_file_reads_as_text(d, tispad):
    """Copy and Copy as TIS of a file with LF line ends give other programs UTF-8 with
    "\\n" for each line end; another TisPad window reads the exact codes of both, its
    lone LFs kept."""
    data = bytes.fromhex("CA C7 D1 CA B4 D5 0A C0 D2 C9 D2 E4 B7 C2 0A 0A A4 C3 D9 0A")
    path = os.path.join(d.workdir, "LF.TXT")
    write_file(path, data)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    other = Tispad(d, tispad)
    other.wait_main()
    d.set_clipboard(b"\x01sentinel")
    d.key(app.main, "ctrl+a", "ctrl+c")
    expected = from_tis(data)  # the keymapped codes, ASCII, with their LFs
    wait_for("Copy to reach the clipboard", lambda: d.clipboard() == expected, timeout=5)
    check_bytes("the clipboard as UTF-8 after Copy", d.clipboard(), expected)
    d.key(other.main, "ctrl+v")
    check_bytes("Paste in another TisPad window after Copy", other.content(), from_tis(data))
    d.key(app.main, "F2")
    expected = thai_unicode(data).encode("utf-8")
    wait_for("Copy as TIS to reach the clipboard", lambda: d.clipboard() == expected, timeout=5)
    check_bytes("the clipboard as UTF-8 after Copy as TIS", d.clipboard(), expected)
    d.key(other.main, "ctrl+a", "Delete", "F5")
    check_bytes("Paste TIS in another TisPad window after Copy as TIS", other.content(), from_tis(data))
    close_discarding(other)
    close_and_expect_no_question(app)


def de_bruijn_pairs():
    """Codes in which every code and every ordered pair of codes stand next to each other
    once (a de Bruijn sequence of order 2 over the 256 codes)."""
    k = 256
    a = [0] * (2 * k)
    out = []

    def db(t, p):
        if t > 2:
            if 2 % p == 0:
                out.extend(a[1:p + 1])
        else:
            a[t] = a[t - p]
            db(t + 1, p)
            for j in range(a[t - p] + 1, k):
                a[t] = j
                db(t + 1, t)
    db(1, 1)
    return bytes(out + out[:1])


def copy_and_paste_every_code_pair(d, tispad):
    """Every code and every pair of codes, pasted in, copied and pasted again inside the
    editor, come back byte for byte."""
    codes = de_bruijn_pairs()
    app = Tispad(d, tispad)
    app.wait_main()
    d.set_clipboard(codes, target=CODES_TARGET)
    d.key(app.main, "ctrl+v")
    check_bytes("the codes pasted in", app.content(), codes)
    # content() copied them: pasted again after them, from the editor's own copy.
    d.key(app.main, "ctrl+End", "ctrl+v")
    check_bytes("the codes copied and pasted inside the editor", app.content(), codes + codes)
    close_discarding(app)


def _unanswering_owner(d, tispad, mode):
    """Paste TIS and Paste with a clipboard owner that does not answer: each gives up
    within CLIPBOARD_GIVE_UP seconds, Paste TIS with its message, and the text stays."""
    data = bytes.fromhex("CA C7 D1 CA B4 D5 0D 0A A4 C3 D9")
    path = os.path.join(d.workdir, "KEEP.TXT")
    write_file(path, data)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    log = os.path.join(d.workdir, "owner.log")
    d.spawn([CLIPBOARD_OWNER, mode], "clipboard owner", log=log)
    wait_for("the owner to take the clipboard", lambda: b"owned" in read_file(log), timeout=10)
    started = time.monotonic()
    d.key(app.main, "F5")
    # A close asked for while it waits is refused, as while a message box is open.
    d.close_button(app.main)
    box = app.wait_dialog("TisPad", timeout=CLIPBOARD_GIVE_UP + 5)
    took = time.monotonic() - started
    check(took <= CLIPBOARD_GIVE_UP, f"Paste TIS took {took:.1f} s to give up")
    print(f"Paste TIS gave up in {took:.2f} s")
    app.check_box(box, "warning", MSG_CLIPBOARD_TOO_LARGE)
    d.key(box, "Return")
    app.wait_no_dialog()
    # Paste and the middle button's paste of the X selection, which the owner holds too:
    # nothing to show when they give up; the Open dialog that the next key asks for shows
    # once they have.
    def gives_up(what, paste):
        started = time.monotonic()
        paste()
        d.key(app.main, "ctrl+o")
        dialog = app.wait_dialog(OPEN_TITLE, timeout=CLIPBOARD_GIVE_UP + 5)
        took = time.monotonic() - started
        check(took <= CLIPBOARD_GIVE_UP, f"{what} took {took:.1f} s to give up")
        print(f"{what} gave up in {took:.2f} s")
        d.key(dialog, "Escape")
        app.wait_no_dialog()

    gives_up("Paste", lambda: d.key(app.main, "ctrl+v"))
    x, y, w, h = d.geometry(app.main)
    gives_up("the middle button's paste",
             lambda: d.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "2"],
                           timeout=10))
    # The context menu opens at once: it reads the clipboard only when Paste is chosen.
    started = time.monotonic()
    d.key(app.main, "Menu")
    menu = wait_for("the context menu", lambda: app.dialogs(), timeout=CLIPBOARD_GIVE_UP + 5)[0]
    took = time.monotonic() - started
    check(took <= 1.0, f"the context menu took {took:.1f} s to open")
    d.key(menu, "Escape")
    app.wait_no_dialog()
    check_bytes("the text after both", app.content(), from_tis(data))
    close_and_expect_no_question(app)


def clipboard_owner_sends_in_pieces(d, tispad):
    """A long Thai text that its owner sends in pieces (an incremental transfer) comes in
    whole through Paste TIS."""
    tis = bytes.fromhex("CA C7 D1 CA B4 D5 20 C0 D2 C9 D2 E4 B7 C2 0D 0A") * 1500
    text_path = os.path.join(d.workdir, "pieces.txt")
    write_file(text_path, thai_unicode(tis).encode("utf-8"))
    app = Tispad(d, tispad)
    app.wait_main()
    log = os.path.join(d.workdir, "owner.log")
    d.spawn([CLIPBOARD_OWNER, "pieces", text_path], "clipboard owner", log=log)
    wait_for("the owner to take the clipboard", lambda: b"owned" in read_file(log), timeout=10)
    d.key(app.main, "F5")
    check_bytes("the text area after Paste TIS", app.content(), from_tis(tis))
    check(not app.dialogs(), "Paste TIS of a text sent in pieces showed a message")
    close_discarding(app)


def paste_of_an_empty_or_textless_clipboard(d, tispad):
    """Paste TIS with no clipboard owner, then with an owner that offers no text: the
    area is emptied without a message, as for an empty clipboard; Paste inserts nothing."""
    data = bytes.fromhex("CA C7 D1 CA B4 D5 0A A4 C3 D9")
    path = os.path.join(d.workdir, "EMPTIED.TXT")
    write_file(path, data)
    app = Tispad(d, tispad, [path])
    app.wait_main()
    check(d.clipboard() == b"", "the clipboard has an owner before the test")

    def paste_then_menu(keys):
        # A message from the paste would hold the next key: the context menu that the
        # Menu key opens is the first window to show only when there was none.
        d.key(app.main, *keys, "Menu")
        shown = wait_for("a window after the paste", lambda: app.dialogs(), timeout=CLIPBOARD_GIVE_UP + 5)
        titles = [d.title(w) for w in shown]
        check("TisPad" not in titles, f"a message after {' '.join(keys)}: {titles}")
        d.key(shown[0], "Escape")
        app.wait_no_dialog()

    paste_then_menu(["ctrl+v"])
    paste_then_menu(["F5"])
    check_bytes("the text after Paste TIS of an empty clipboard", app.content(), b"")
    d.key(app.main, "d")
    d.set_clipboard(b"\x89PNG\r\n\x1a\n", target="image/png")
    paste_then_menu(["ctrl+v"])
    paste_then_menu(["F5"])
    check_bytes("the text after Paste and Paste TIS of a clipboard without text", app.content(), b"")
    close_discarding(app)


def clipboard_owner_never_answers(d, tispad):
    _unanswering_owner(d, tispad, "silent")


def clipboard_owner_stalls_an_incremental_transfer(d, tispad):
    _unanswering_owner(d, tispad, "stall")


def clipboard_owner_offers_ten_thousand_junk_types(d, tispad):
    _unanswering_owner(d, tispad, "junk")


SCENARIOS = {f.__name__: f for f in [
    line_ends_of_one_file_not_carried_into_the_next, command_line_files_open_at_their_first_line,
    joined_line_end_shown_as_saved, every_enter_key_gives_the_pair, copy_of_lf_file_reads_as_text,
    copy_and_paste_every_code_pair, clipboard_owner_sends_in_pieces,
    paste_of_an_empty_or_textless_clipboard, clipboard_owner_never_answers, clipboard_owner_stalls_an_incremental_transfer,
    clipboard_owner_offers_ten_thousand_junk_types]}


def main():
    global CLIPBOARD_OWNER
    parser = argparse.ArgumentParser()
    parser.add_argument("--tispad", required=True)
    parser.add_argument("--reference-box", required=True)
    parser.add_argument("--clipboard-owner", required=True)
    parser.add_argument("--scenario", required=True, choices=sorted(SCENARIOS))
    parser.add_argument("--timeout", type=int, default=90, help="for the whole scenario, seconds")
    args = parser.parse_args()
    harness.REFERENCE_BOX = os.path.abspath(args.reference_box)
    CLIPBOARD_OWNER = os.path.abspath(args.clipboard_owner)
    return harness.run_scenario(SCENARIOS, args.scenario, args.tispad, args.timeout)


if __name__ == "__main__":
    sys.exit(main())
