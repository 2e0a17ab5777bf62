# SPDX-License-Identifier: MIT
"""Start-up, memory and whole-window operation figures of tispad, side by side with the
floor program (a QMainWindow with a QPlainTextEdit holding the same text, at the
editor's place, size and font) and with other editors where they are installed
(FeatherPad, l3afpad), in a private Xvfb.

    startup_bench.py --tispad PATH --minimal PATH [--font FILE] [--rounds 11]

(a) start-up with a 32760-byte TIS-620 file on the command line: from launch to the main
    window mapped, and to its last paint (the last X Damage event on the window before
    it stays unchanged for a while); and peak resident memory (VmHWM) once painted.
    In each round tispad and the floor start one after the other, in an order that
    alternates from round to round, and the round's figure is the ratio of the two; the
    median and range of the ratios over the rounds are printed, with whether the goal is
    met. The peers are paired with the floor the same way, over as many rounds, and given
    the same job: the same text, in a UTF-8 file, which they read as text. The floor
    only shows its window with that text at the same size and in the same font. Each
    window's damage is watched from its creation, before it maps.
    Then one more start of each: the pages of each font file in its memory once painted.
(b) Open, Save and Paste TIS of a 32760-code text through tispad's real window: from the
    key press (XTEST) to the caption restored after the conversion's progress captions,
    in the X server's own time stamps.
Events come straight from the X server (CreateNotify, MapNotify, DamageNotify,
PropertyNotify) through libX11 and libXdamage, so no polling blurs the figures.

Everything runs as a normal user: started as root, the benchmark copies the programs and
itself to a temporary folder and runs again as the user nobody. Every program runs on the
private X server and session bus of the test harness, and nothing is left running after.
"""

import argparse
import ctypes
import ctypes.util
import os
import platform
import select
import shutil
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

CREATE_NOTIFY, MAP_NOTIFY, PROPERTY_NOTIFY = 16, 19, 28
GOAL = 1.05          # the floor's time and memory
QUIET = 0.3          # seconds without damage after which the window counts as painted
XDAMAGE_REPORT_RAW_RECTANGLES = 0
SUBSTRUCTURE_NOTIFY_MASK, PROPERTY_CHANGE_MASK = 1 << 19, 1 << 22
XK = {"Return": 0xFF0D, "F5": 0xFFC2, "Control_L": 0xFFE3, "s": 0x73, "o": 0x6F, "a": 0x61}


class _Any(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


class _Map(ctypes.Structure):
    _fields_ = _Any._fields_ + [("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                                ("override_redirect", ctypes.c_int)]


class _Create(ctypes.Structure):
    _fields_ = _Any._fields_ + [("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                                ("override_redirect", ctypes.c_int)]


class _Property(ctypes.Structure):
    _fields_ = _Any._fields_ + [("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _Damage(ctypes.Structure):
    _fields_ = _Any._fields_ + [("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("any", _Any), ("create", _Create), ("map", _Map), ("property", _Property),
                ("damage", _Damage), ("pad", ctypes.c_long * 24)]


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
        # A damage object goes with its window: destroying it after a program closed the
        # window it was watching is an error to ignore, not a reason to stop.
        self._on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._on_error)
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
        self.xd = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        self.xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_int)]
        self.xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xd.XDamageCreate.restype = ctypes.c_ulong
        self.xd.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xd.XDamageQueryExtension(self.d, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise Failure("the X server has no DAMAGE extension")
        major, minor = ctypes.c_int(1), ctypes.c_int(1)  # the server takes requests once told the version
        self.xd.XDamageQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                ctypes.POINTER(ctypes.c_int)]
        self.xd.XDamageQueryVersion(self.d, ctypes.byref(major), ctypes.byref(minor))
        self.damage_notify = event_base.value  # XDamageNotify is the extension's first event
        # Damage objects on the top-level windows made since the last drain, created when
        # each window is created, and the time of each window's last damage.
        self.damages = {}
        self.damaged = {}

    def _note(self, ev):
        """Starts watching a new top-level window's damage; notes the time of a damage."""
        if ev.any.type == CREATE_NOTIFY and ev.create.parent == self.root and not ev.create.override_redirect:
            self.damages[ev.create.window] = self.xd.XDamageCreate(self.d, ev.create.window,
                                                                    XDAMAGE_REPORT_RAW_RECTANGLES)
            self.x.XFlush(self.d)
        elif ev.any.type == self.damage_notify:
            self.damaged[ev.damage.drawable] = time.monotonic()

    def _forget_damages(self):
        for damage in self.damages.values():
            self.xd.XDamageDestroy(self.d, damage)
        self.x.XFlush(self.d)
        self.damages.clear()
        self.damaged.clear()

    def next_event(self, deadline):
        ev = _Event()
        while not self.x.XPending(self.d):
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no event from the X server in time")
            select.select([self.x.XConnectionNumber(self.d)], [], [], left)
        self.x.XNextEvent(self.d, ctypes.byref(ev))
        self._note(ev)
        return ev

    def drain(self):
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, ctypes.byref(_Event()))
        self._forget_damages()

    def wait_map(self, timeout=20):
        """The time at which the next top-level window is mapped, and the window."""
        deadline = time.monotonic() + timeout
        while True:
            ev = self.next_event(deadline)
            if ev.any.type == MAP_NOTIFY and ev.map.event == self.root and not ev.map.override_redirect:
                return time.monotonic(), ev.map.window

    def last_damage(self, wid, since, timeout=15):
        """Seconds from `since` to the last damage of window wid, watched since the window
        was created: the last one before QUIET seconds without any."""
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                if not self.x.XPending(self.d):
                    ready = select.select([self.x.XConnectionNumber(self.d)], [], [], QUIET)[0]
                    if not ready and not self.x.XPending(self.d):
                        break
                ev = _Event()
                self.x.XNextEvent(self.d, ctypes.byref(ev))
                self._note(ev)
            if wid not in self.damages:
                raise Failure(f"window {wid:#x} was not seen being created")
            last = self.damaged.get(wid)
        finally:
            self._forget_damages()
        return (last or since) - since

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
        (the progress captions, then the restored caption): the caption has stayed
        unchanged for `quiet` seconds and is `final` (a save that waits longer than that
        for the disk still shows its last progress caption, and is waited for)."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            if last is not None and not self.x.XPending(self.d):
                ready = select.select([self.x.XConnectionNumber(self.d)], [], [], quiet)[0]
                if not ready and not self.x.XPending(self.d) and self.title(wid) == final:
                    break
            ev = self.next_event(deadline)
            if ev.any.type == PROPERTY_NOTIFY and ev.property.window == wid and \
                    ev.property.atom == self.net_wm_name:
                last = ev.property.time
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


def font_pages_kib(pid):
    """KiB of each font file's pages in the process's memory: what it has read of the file."""
    pages, path = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 6:
                path = fields[5] if fields[5].lower().endswith((".ttf", ".otf", ".ttc", ".pfb")) else None
            elif fields[0] == "Rss:" and path:
                pages[os.path.basename(path)] = pages.get(os.path.basename(path), 0) + int(fields[1])
    return pages


def start_once(d, watch, command, fonts=None):
    """(ms from launch to mapped, ms from launch to last paint, peak RSS in KiB) of one start;
    the font files' pages in memory once painted go into the dict `fonts` when one is given."""
    watch.drain()
    started = time.monotonic()
    p = d.spawn(command, os.path.basename(command[0]))
    mapped, wid = watch.wait_map()
    painted = mapped + watch.last_damage(wid, mapped)
    rss = peak_rss_kib(p.pid)
    if fonts is not None:
        fonts.update(font_pages_kib(p.pid))
    d._kill(p)
    return (mapped - started) * 1000, (painted - started) * 1000, rss


def paired(d, watch, a, b, rounds):
    """Per-round ratios a / b of map time, paint time and peak memory, the two started in
    an order that alternates from round to round; and the medians of a's figures."""
    ratios, figures = [[], [], []], []
    for r in range(rounds):
        if r % 2 == 0:
            fa = start_once(d, watch, a)
            fb = start_once(d, watch, b)
        else:
            fb = start_once(d, watch, b)
            fa = start_once(d, watch, a)
        for k in range(3):
            ratios[k].append(fa[k] / fb[k])
        figures.append(fa)
    return ratios, [statistics.median(f[k] for f in figures) for k in range(3)]


def fmt(ratios):
    return f"{statistics.median(ratios):5.2f}x ({min(ratios):.2f}-{max(ratios):.2f})"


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


def as_normal_user(args):
    """Started as root: copies what the run needs to a folder every user may read and runs
    this benchmark again there as nobody; gives its exit status. None when not root."""
    if os.geteuid() != 0:
        return None
    import pwd
    import tempfile
    user = pwd.getpwnam("nobody")
    here = os.path.dirname(os.path.abspath(__file__))
    copy = tempfile.mkdtemp(prefix="tispad-bench-")
    try:
        os.chmod(copy, 0o755)
        for sub in ("bench/startup", "tests/e2e", "bin/fonts"):
            os.makedirs(os.path.join(copy, sub))
        shutil.copy(os.path.abspath(__file__), os.path.join(copy, "bench/startup"))
        shutil.copy(os.path.join(here, "..", "..", "tests", "e2e", "harness.py"), os.path.join(copy, "tests/e2e"))
        tispad = shutil.copy(args.tispad, os.path.join(copy, "bin"))
        # The program finds its bundled font beside itself.
        beside = os.path.join(os.path.dirname(os.path.abspath(args.tispad)), "fonts")
        if os.path.isdir(beside):
            for name in os.listdir(beside):
                shutil.copy(os.path.join(beside, name), os.path.join(copy, "bin/fonts"))
        minimal = shutil.copy(args.minimal, os.path.join(copy, "bin"))
        command = [sys.executable, os.path.join(copy, "bench/startup", os.path.basename(__file__)),
                   "--tispad", tispad, "--minimal", minimal, "--rounds", str(args.rounds),
                   "--peer-rounds", str(args.peer_rounds), "--runs", str(args.runs)]
        if args.font:
            command += ["--font", shutil.copy(args.font, os.path.join(copy, "bin"))]
        for top, dirs, files in os.walk(copy):
            for name in dirs + files:
                os.chmod(os.path.join(top, name), 0o755)
        print(f"(run as the user nobody: started as root)", flush=True)
        return subprocess.run(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--init-groups",
                               "--"] + command, cwd="/", env=dict(os.environ, HOME=copy, TMPDIR="/tmp")).returncode
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def utf8_copy(path):
    """The text of the TIS-620 file `path` as UTF-8, in a file beside it: what the peers open."""
    text = "".join(chr(0x0E00 + b - 0xA0) if b >= 0xA1 else chr(b) for b in open(path, "rb").read())
    out = os.path.splitext(path)[0] + "-utf8.txt"
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tispad", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--font", help="the bundled keymapped font, for the floor program")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--peer-rounds", type=int, default=11)
    parser.add_argument("--runs", type=int, default=3, help="of each operation")
    args = parser.parse_args()
    status = as_normal_user(args)
    if status is not None:
        return status
    tispad, minimal = os.path.abspath(args.tispad), os.path.abspath(args.minimal)
    peers = [(name, path) for name, path in (("FeatherPad", shutil.which("featherpad")),
                                             ("l3afpad", shutil.which("l3afpad"))) if path]
    load_before = os.getloadavg()
    with session("bench", whole_timeout=900) as d:
        path = os.path.join(d.workdir, "BIG.TXT")
        data = (LINE * (FILE_SIZE // len(LINE) + 1))[:FILE_SIZE - 2] + b"\r\n"
        with open(path, "wb") as f:
            f.write(data)
        watch = XWatch(d.name)
        floor = [minimal, path] + ([os.path.abspath(args.font)] if args.font else [])
        for command in ([tispad, path], floor):  # warm-up: page cache, font caches
            start_once(d, watch, command)
        ratios, own = paired(d, watch, [tispad, path], floor, args.rounds)
        own_fonts, floor_fonts = {}, {}
        start_once(d, watch, [tispad, path], own_fonts)
        start_once(d, watch, floor, floor_fonts)
        peer_rows = []
        text = utf8_copy(path)
        for name, program in peers:
            start_once(d, watch, [program, text])
            peer_rows.append((name, *paired(d, watch, [program, text], floor, args.peer_rounds)))
        ops = operations(d, watch, tispad, path, args.runs)
    load_after = os.getloadavg()

    print(f"Start-up with a {FILE_SIZE}-byte TIS-620 file, Xvfb without a window manager; per-round ratio "
          f"to the floor program (same size and font), median (range) over {args.rounds} rounds")
    print(f"  machine: {platform.machine()}, {os.cpu_count()} cores, load average {load_before[0]:.1f} "
          f"at the start, {load_after[0]:.1f} at the end; run as uid {os.geteuid()}")
    print("  the peers open the same text as a UTF-8 file")
    print(f"  {'':14}{'mapped':>24}{'last paint':>24}{'peak RSS':>24}")
    print(f"  {'tispad':14}{fmt(ratios[0]):>24}{fmt(ratios[1]):>24}{fmt(ratios[2]):>24}")
    print(f"  {'':14}{own[0]:>21.1f} ms{own[1]:>21.1f} ms{own[2] / 1024:>20.1f} MiB")
    for name, peer_ratios, peer_own in peer_rows:
        print(f"  {name:14}{fmt(peer_ratios[0]):>24}{fmt(peer_ratios[1]):>24}{fmt(peer_ratios[2]):>24}"
              f"   ({args.peer_rounds} rounds)")
        print(f"  {'':14}{peer_own[0]:>21.1f} ms{peer_own[1]:>21.1f} ms{peer_own[2] / 1024:>20.1f} MiB")
    if not peers:
        print("  (FeatherPad and l3afpad are not installed: no peer figures)")
    verdict = lambda r: "met" if statistics.median(r) <= GOAL else "NOT met"  # noqa: E731
    print(f"  goal, each within {GOAL}x of the floor: mapped {verdict(ratios[0])}, last paint {verdict(ratios[1])}, "
          f"memory {verdict(ratios[2])}")
    for name, fonts in (("tispad", own_fonts), ("floor", floor_fonts)):
        listed = ", ".join(f"{f} {k} KiB" for f, k in sorted(fonts.items(), key=lambda i: -i[1]))
        print(f"  font files' pages in memory once painted, {name}: {listed or 'none'}")
    print(f"Operations on the whole {FILE_SIZE}-code text through tispad's window "
          f"(key press to caption restored), median of {args.runs}")
    for name, ms in ops.items():
        print(f"  {name:28}{ms:>10.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
