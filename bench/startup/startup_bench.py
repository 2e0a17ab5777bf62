"""Start-up, memory and whole-window operation figures of tispad, side by side with a
minimal Qt 6 program (a QMainWindow with a QPlainTextEdit holding the same text), in a
private Xvfb.

    startup_bench.py --tispad PATH --minimal PATH [--runs 7]

(a) start-up: from launch to the main window mapped, with a 32760-byte TIS-620 file
    loaded, median of the runs (the two programs alternate, after one warm-up each);
(b) peak resident memory (VmHWM) of each, median of the runs;
(c) Open, Save and Paste TIS of a 32760-code text through tispad's real window: from the
    key press (XTEST) to the caption restored after the conversion's progress captions,
    in the X server's own time stamps.
Events come straight from the X server (MapNotify, PropertyNotify) through libX11, so no
polling blurs the figures.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402
from harness import Failure, session, wait_for  # noqa: E402

FILE_SIZE = 32760
# Thai text with marks, digits and line breaks, in TIS-620: "สวัสดี ภาษาไทย" / "ที่นี่ ครู ๑๒๓".
LINE = bytes.fromhex("CA C7 D1 CA B4 D5 20 C0 D2 C9 D2 E4 B7 C2 20 B7 D5 E8 B9 D5 E8 20 A4 C3 D9 20 F1 F2 F3 0D 0A")

MAP_NOTIFY, PROPERTY_NOTIFY = 19, 28
SUBSTRUCTURE_NOTIFY_MASK, PROPERTY_CHANGE_MASK = 1 << 19, 1 << 22
XK = {"Return": 0xFF0D, "F5": 0xFFC2, "Control_L": 0xFFE3, "s": 0x73, "o": 0x6F, "a": 0x61}


class _Any(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


class _Map(ctypes.Structure):
    _fields_ = _Any._fields_ + [("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                                ("override_redirect", ctypes.c_int)]


class _Property(ctypes.Structure):
    _fields_ = _Any._fields_ + [("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("any", _Any), ("map", _Map), ("property", _Property), ("pad", ctypes.c_long * 24)]


class XWatch:
    """One connection to the server: map and title events, and XTEST key presses."""

    def __init__(self, name):
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in ("XDefaultRootWindow", "XInternAtom"):
            getattr(x, f).restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise Failure(f"cannot open display {name}")
        self.root = x.XDefaultRootWindow(self.d)
        self.net_wm_name = x.XInternAtom(self.d, b"_NET_WM_NAME", 0)
        self.mark = x.XInternAtom(self.d, b"_TISPAD_BENCH_MARK", 0)
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput(self.d, self.root, SUBSTRUCTURE_NOTIFY_MASK | PROPERTY_CHANGE_MASK)
        x.XFlush(self.d)

    def next_event(self, deadline):
        ev = _Event()
        while not self.x.XPending(self.d):
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no event from the X server in time")
            select.select([self.x.XConnectionNumber(self.d)], [], [], left)
        self.x.XNextEvent(self.d, ctypes.byref(ev))
        return ev

    def drain(self):
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, ctypes.byref(_Event()))

    def wait_map(self, timeout=20):
        """The time at which the next top-level window is mapped, and the window."""
        deadline = time.monotonic() + timeout
        while True:
            ev = self.next_event(deadline)
            if ev.any.type == MAP_NOTIFY and ev.map.event == self.root and not ev.map.override_redirect:
                return time.monotonic(), ev.map.window

    def title(self, wid):
        t, f, n, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        prop = ctypes.c_void_p()
        self.x.XGetWindowProperty(self.d, wid, self.net_wm_name, 0, 4096, 0, 0, ctypes.byref(t),
                                  ctypes.byref(f), ctypes.byref(n), ctypes.byref(after), ctypes.byref(prop))
        if not prop.value:
            return ""
        text = ctypes.string_at(prop.value, n.value).decode("utf-8", errors="replace")
        self.x.XFree(prop)
        return text

    def watch_title(self, wid):
        self.x.XSelectInput(self.d, wid, PROPERTY_CHANGE_MASK)
        self.x.XFlush(self.d)

    def wait_caption_settled(self, wid, final, since, timeout=30, quiet=0.3):
        """Milliseconds of server time from `since` to the last caption change of a burst
        (the progress captions, then the restored caption), once the caption has stayed
        unchanged for `quiet` seconds; the caption is then checked to be `final`."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            if last is not None and not self.x.XPending(self.d):
                ready = select.select([self.x.XConnectionNumber(self.d)], [], [], quiet)[0]
                if not ready and not self.x.XPending(self.d):
                    break
            ev = self.next_event(deadline)
            if ev.any.type == PROPERTY_NOTIFY and ev.property.window == wid and \
                    ev.property.atom == self.net_wm_name:
                last = ev.property.time
        title = self.title(wid)
        if title != final:
            raise Failure(f"caption {title!r} after the operation, expected {final!r}")
        return (last - since) & 0xFFFFFFFF

    def keys(self, *names):
        """Presses the keys in order and releases them in reverse: a combination. Gives the
        server time just before the presses, from a property change of this connection's own
        that the server stamps and reports (requests are handled in order)."""
        self.drain()
        self.x.XChangeProperty(self.d, self.root, self.mark, 31, 8, 0, b"x", 1)
        self.x.XFlush(self.d)
        deadline = time.monotonic() + 5
        while True:
            ev = self.next_event(deadline)
            if ev.any.type == PROPERTY_NOTIFY and ev.property.window == self.root and ev.property.atom == self.mark:
                since = ev.property.time
                break
        codes = [self.x.XKeysymToKeycode(self.d, XK[n]) for n in names]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.d, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.d, c, 0, 0)
        self.x.XFlush(self.d)
        return since


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure("no VmHWM")


def start_once(d, watch, program, path):
    """(milliseconds from launch to mapped, peak RSS in KiB) of one start of program."""
    watch.drain()
    started = time.monotonic()
    p = d.spawn([program, path], os.path.basename(program))
    mapped, _ = watch.wait_map()
    time.sleep(0.4)  # let the first paint and any idle work finish before the peak is read
    rss = peak_rss_kib(p.pid)
    d._kill(p)
    return (mapped - started) * 1000, rss


def operations(d, watch, tispad, path, runs):
    """Median milliseconds of Open, Save and Paste TIS of the whole text in tispad."""
    app = harness.Tispad(d, tispad)
    main = app.wait_main()
    watch.watch_title(main)
    final = f"TisPad - {os.path.basename(path)}"
    figures = {"Open": [], "Save": [], "Paste TIS": []}
    for _ in range(runs):
        d.key(main, "ctrl+o")
        dialog = app.wait_dialog("TIS ファイルを開く")
        d.key(dialog, "ctrl+a")
        d.type(dialog, path)
        # The name completer's list shows the existing file; it takes Escape and goes, so
        # that Return reaches the dialog alone (Return into the list leaves it on the screen).
        time.sleep(0.3)
        if [w for w in app.windows() if w not in (main, dialog)]:
            d.key(dialog, "Escape")
            wait_for("the completer's list to go",
                     lambda: not [w for w in app.windows() if w not in (main, dialog)], timeout=5)
        d.focus(dialog)
        since = watch.keys("Return")
        figures["Open"].append(watch.wait_caption_settled(main, final, since))
        wait_for("the dialog to close", lambda: dialog not in app.windows(), timeout=5)
    for _ in range(runs):
        before = os.stat(path).st_ino
        d.focus(main)
        since = watch.keys("Control_L", "s")
        figures["Save"].append(watch.wait_caption_settled(main, final, since))
        harness.check(os.stat(path).st_ino != before, "Save did not replace the file")
    clip = "".join("\n" if c == 0x0A else "" if c == 0x0D else chr(0x0E00 + c - 0xA0) if c >= 0xA1 else chr(c)
                   for c in open(path, "rb").read())
    d.set_clipboard(clip.encode("utf-8"))
    for _ in range(runs):
        d.focus(main)
        since = watch.keys("F5")
        figures["Paste TIS"].append(watch.wait_caption_settled(main, final, since))
        harness.check(not app.dialogs(), "Paste TIS of the whole text showed a message")
    return {k: statistics.median(v) for k, v in figures.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tispad", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    tispad, minimal = os.path.abspath(args.tispad), os.path.abspath(args.minimal)
    with session("bench", whole_timeout=300) as d:
        path = os.path.join(d.workdir, "BIG.TXT")
        data = (LINE * (FILE_SIZE // len(LINE) + 1))[:FILE_SIZE - 2] + b"\r\n"
        with open(path, "wb") as f:
            f.write(data)
        watch = XWatch(d.name)
        results = {tispad: [], minimal: []}
        for program in (tispad, minimal):  # warm-up: page cache, font caches
            start_once(d, watch, program, path)
        for _ in range(args.runs):
            for program in (tispad, minimal):
                results[program].append(start_once(d, watch, program, path))
        ops = operations(d, watch, tispad, path, max(3, args.runs // 2))

    def med(program, i):
        return statistics.median(r[i] for r in results[program])
    t_up, m_up = med(tispad, 0), med(minimal, 0)
    t_rss, m_rss = med(tispad, 1) / 1024, med(minimal, 1) / 1024
    print(f"Start-up and memory with a {FILE_SIZE}-byte TIS-620 file, Xvfb, median of {args.runs} runs")
    print(f"  {'':28}{'tispad':>10}{'minimal Qt':>12}{'ratio':>8}")
    print(f"  {'launch to window mapped, ms':28}{t_up:>10.1f}{m_up:>12.1f}{t_up / m_up:>8.2f}")
    print(f"  {'peak RSS, MiB':28}{t_rss:>10.1f}{m_rss:>12.1f}{t_rss / m_rss:>8.2f}")
    print(f"  goal: both ratios within 1.30: start-up {'met' if t_up / m_up <= 1.3 else 'NOT met'}, "
          f"memory {'met' if t_rss / m_rss <= 1.3 else 'NOT met'}")
    print(f"Operations on the whole {FILE_SIZE}-code text through tispad's window "
          f"(key press to caption restored), median")
    for name, ms in ops.items():
        print(f"  {name:28}{ms:>10.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
