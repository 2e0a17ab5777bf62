# SPDX-License-Identifier: MIT
"""Drives the real tispad in a private Xvfb, the way a user does.

Every process started here (the X server, a session bus, the program, xclip's
clipboard holder, a window manager) runs in a process group of its own, dies with this
process (PR_SET_PDEATHSIG) and is killed by group on every way out, so that no test
leaves a process or a display behind; at the end the test fails when a group, the bus
or any process handed to this one is still there. Every wait has a deadline; a whole
test has one too (TestTimeout), so a hung program fails the test instead of hanging it.

Each test is hermetic: its own X server, its own session bus (a private dbus-daemon
that activates no service, so the toolkit neither autolaunches a bus of its own in the
home folder nor starts an accessibility bus), its own home, runtime and cache folders
(fontconfig's per-user cache among them), whoever runs it and wherever the machine's
desktop packages are.

Standard library only: X requests that no command-line tool offers (the close button's
WM_DELETE_WINDOW message) go through libX11 with ctypes.
"""

import contextlib
import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import traceback

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


class Failure(AssertionError):
    """A check of a scenario failed."""


class TestTimeout(Failure):
    """The whole test ran past its deadline."""


def _die_with_parent():
    # Runs in the child between fork and exec: a new session (so the group can be
    # killed as one) and SIGKILL when the test process dies, however it dies.
    os.setsid()
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _children():
    """The pids of this process's living children (its own and those handed to it)."""
    pids = []
    with contextlib.suppress(OSError):
        for task in os.listdir("/proc/self/task"):
            with contextlib.suppress(OSError):
                with open(f"/proc/self/task/{task}/children") as f:
                    pids += [int(p) for p in f.read().split()]
    alive = []
    for pid in pids:
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rpartition(")")[2].split()[0] != "Z":
                    alive.append(pid)
    return alive


def _command(pid):
    with contextlib.suppress(OSError):
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    return "?"


def _bus_answers(address):
    """True when something still accepts connections at a unix: bus address."""
    import socket
    for part in address.split(";"):
        kind, _, rest = part.partition(":")
        fields = dict(kv.split("=", 1) for kv in rest.split(",") if "=" in kv)
        if kind != "unix":
            continue
        if "path" in fields:
            target = fields["path"]
        elif "abstract" in fields:
            target = "\0" + fields["abstract"]
        else:
            continue
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect(target)
                return True
            except OSError:
                pass
    return False


def _read_report(read_end, process, who, what, timeout=10):
    """The line that `process` writes to the pipe `read_end` on starting (its display,
    its address), which is then closed; Failure if none comes within `timeout` seconds
    or the process ends first."""
    line = b""
    deadline = time.monotonic() + timeout
    try:
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise Failure(f"{who} did not report {what} within {timeout} s")
            chunk = os.read(read_end, 256)
            if not chunk:
                raise Failure(f"{who} ended before it reported {what} (exit {process.poll()})")
            line += chunk
    finally:
        os.close(read_end)
    return line.decode().strip()


def hexdump(data, limit=64):
    """Bytes in hex, for failure messages."""
    head = data[:limit]
    text = " ".join(f"{b:02X}" for b in head)
    return text + (f" ... ({len(data)} bytes)" if len(data) > limit else f" ({len(data)} bytes)")


def check_bytes(what, actual, expected):
    if actual != expected:
        at = next((i for i in range(min(len(actual), len(expected))) if actual[i] != expected[i]),
                  min(len(actual), len(expected)))
        raise Failure(f"{what}: bytes differ at offset {at}\n"
                      f"  expected {hexdump(expected[max(0, at - 8):at + 24])} from offset {max(0, at - 8)}\n"
                      f"  actual   {hexdump(actual[max(0, at - 8):at + 24])} from offset {max(0, at - 8)}\n"
                      f"  lengths: expected {len(expected)}, actual {len(actual)}")


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=10.0, interval=0.02):
    """Polls probe() until it gives a true value, which is returned; Failure at the deadline."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.1f} s waiting for {what} (last: {last!r})")
        time.sleep(interval)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _Xlib:
    """The few libX11 calls that no tool here makes."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    def send_delete_window(self, display_name, window):
        """What a window manager's close button does: WM_PROTOCOLS / WM_DELETE_WINDOW."""
        d = self.x.XOpenDisplay(display_name.encode())
        if not d:
            raise Failure(f"cannot open display {display_name}")
        try:
            ev = _XEvent()
            ev.client.type = 33  # ClientMessage
            ev.client.window = window
            ev.client.message_type = self.x.XInternAtom(d, b"WM_PROTOCOLS", 0)
            ev.client.format = 32
            ev.client.data[0] = self.x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
            ev.client.data[1] = 0  # CurrentTime
            self.x.XSendEvent(d, window, 0, 0, ctypes.byref(ev))
            self.x.XFlush(d)
        finally:
            self.x.XCloseDisplay(d)


def keysym_char(keysym):
    """The character an X keysym types, or None: Latin-1, the Thai block and Unicode keysyms."""
    if 0x20 <= keysym <= 0x7E or 0xA0 <= keysym <= 0xFF:
        return chr(keysym)
    if 0x0DA1 <= keysym <= 0x0DF9:  # Thai_kokai .. Thai_lekkao: U+0E01 .. U+0E59
        return chr(keysym + 0x60)
    if keysym & 0xFF000000 == 0x01000000:
        return chr(keysym & 0xFFFFFF)
    return None


class Keyboard:
    """Real key presses by X keycode (XTEST), as a keyboard makes them, in whatever layout
    the server has; xdotool's keysym names would remap keys that the layout lacks."""

    # Keys by their place on a US keyboard, as the server's (evdev) keycodes number them.
    KEYCODES = {"Shift": 50, "Control": 37, "Alt": 64, "Return": 36, "F2": 68,
                "q": 24, "a": 38, "s": 39, "d": 40, "f": 41, "n": 57}

    def __init__(self, display):
        self.display = display
        self.x = _Xlib().x
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        self.x.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        self.x.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    @contextlib.contextmanager
    def _connection(self):
        # A fresh connection each time, so that no keymap cached by Xlib is used.
        d = self.x.XOpenDisplay(self.display.name.encode())
        if not d:
            raise Failure(f"cannot open display {self.display.name}")
        try:
            yield d
        finally:
            self.x.XCloseDisplay(d)

    def set_layouts(self, layouts):
        """setxkbmap (a window manager must run for it to take); waits until it has."""
        self.display.run(["setxkbmap", "-layout", layouts])
        first = layouts.split(",")[0]
        thai_first = first == "th"
        wait_for(f"the layouts {layouts}",
                 lambda: (self.char_of(self.KEYCODES["d"], 0) == "ก") == thai_first, timeout=10)

    def lock_group(self, group):
        with self._connection() as d:
            self.x.XkbLockGroup(d, 0x100, group)  # XkbUseCoreKbd
            self.x.XSync(d, 0)
        time.sleep(0.2)

    def char_of(self, keycode, group, level=0):
        with self._connection() as d:
            return keysym_char(self.x.XkbKeycodeToKeysym(d, keycode, group, level))

    def keys_for(self, text, group):
        """(keycode, shifted) for each character of text in the layout `group`."""
        found = {}
        with self._connection() as d:
            for level in (1, 0):
                for keycode in range(8, 256):
                    sym = self.x.XkbKeycodeToKeysym(d, keycode, group, level)
                    if not sym and not self.x.XkbKeycodeToKeysym(d, keycode, group, 0):
                        # A key of fewer groups (the space bar) gives its first group's.
                        sym = self.x.XkbKeycodeToKeysym(d, keycode, 0, level)
                    ch = keysym_char(sym)
                    if ch:
                        found[ch] = (keycode, level == 1)
        missing = [c for c in text if c not in found]
        check(not missing, f"no key types {missing!r} in layout group {group}")
        return [found[c] for c in text]

    def _send(self, keycode, press):
        with self._connection() as d:
            self.xtst.XTestFakeKeyEvent(d, keycode, 1 if press else 0, 0)
            self.x.XSync(d, 0)
        time.sleep(0.02)

    def press(self, *names):
        """Presses the keys together (modifiers first) and lets them go: press("Control", "s")."""
        codes = [self.KEYCODES[n] for n in names]
        for c in codes:
            self._send(c, True)
        for c in reversed(codes):
            self._send(c, False)

    def type(self, text, group):
        for keycode, shifted in self.keys_for(text, group):
            if shifted:
                self._send(self.KEYCODES["Shift"], True)
            self._send(keycode, True)
            self._send(keycode, False)
            if shifted:
                self._send(self.KEYCODES["Shift"], False)


class Mouse(Keyboard):
    """Real pointer motion and button presses (XTEST)."""

    def __init__(self, display):
        super().__init__(display)
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def move(self, x, y):
        with self._connection() as d:
            self.xtst.XTestFakeMotionEvent(d, -1, int(x), int(y), 0)
            self.x.XSync(d, 0)
        time.sleep(0.03)

    def button(self, press):
        with self._connection() as d:
            self.xtst.XTestFakeButtonEvent(d, 1, 1 if press else 0, 0)
            self.x.XSync(d, 0)
        time.sleep(0.05)

    def drag(self, start, end, steps=12):
        """Presses at start, moves to end in steps, lingers there and lets go."""
        self.move(*start)
        self.button(True)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
            time.sleep(0.03)
        time.sleep(0.3)
        self.move(end[0] + 1, end[1] + 1)
        time.sleep(0.3)
        self.button(False)


class Display:
    """A private Xvfb on a free display number, and the tools that act on it."""

    def __init__(self, workdir, screen="1024x768x24", window_manager=None):
        self.workdir = workdir
        self.screen = screen
        self.window_manager = window_manager
        self._groups = []  # (Popen, name), killed in reverse order
        self.name = None
        self.env = None

    # -- processes ------------------------------------------------------------------

    def spawn(self, args, name, env=None, cwd=None, log=None):
        """Starts a tracked process in its own group; its output goes to log (a path)."""
        out = open(log or os.devnull, "ab")
        try:
            p = subprocess.Popen(args, env=env or self.env, cwd=cwd or self.workdir,
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                 preexec_fn=_die_with_parent, close_fds=True)
        finally:
            out.close()
        self._groups.append((p, name))
        return p

    def run(self, args, timeout=10.0, input=None, check_rc=True, capture=True):
        """Runs a short tool to its end (in its own group, killed at the deadline); gives stdout.

        capture=False for a tool that leaves a process behind holding its output open."""
        out_to = subprocess.PIPE if capture else subprocess.DEVNULL
        p = subprocess.Popen(args, env=self.env, cwd=self.workdir, stdin=subprocess.PIPE,
                             stdout=out_to, stderr=out_to, preexec_fn=_die_with_parent, close_fds=True)
        # Tools that fork a holder (xclip -i) keep the group alive after they return.
        self._groups.append((p, args[0]))
        try:
            out, err = p.communicate(input=input, timeout=timeout)
        except subprocess.TimeoutExpired:
            self._kill(p)
            raise Failure(f"{' '.join(map(str, args))}: no answer within {timeout} s")
        if not self._group_alive(p):
            self._groups.remove((p, args[0]))
        if check_rc and p.returncode != 0:
            raise Failure(f"{' '.join(map(str, args))}: exit {p.returncode}: "
                          f"{(err or b'').decode(errors='replace')}")
        return out

    @staticmethod
    def _group_alive(p):
        try:
            os.killpg(p.pid, 0)
            return True
        except (ProcessLookupError, PermissionError):
            return False

    @staticmethod
    def _kill(p):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(p.pid, signal.SIGKILL)
        with contextlib.suppress(Exception):
            p.wait(timeout=5)

    # -- the server -----------------------------------------------------------------

    def start(self):
        read_end, write_end = os.pipe()
        try:
            p = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                                  "-nolisten", "tcp", "-noreset", "-dpi", "96"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=open(os.path.join(self.workdir, "xvfb.log"), "ab"),
                                 pass_fds=(write_end,), preexec_fn=_die_with_parent, close_fds=True)
        finally:
            os.close(write_end)
        self._groups.insert(0, (p, "Xvfb"))
        self.name = ":" + _read_report(read_end, p, "Xvfb", "a display number")
        self.env = self._clean_env()
        self._start_bus()
        if self.window_manager:
            self.spawn(self.window_manager, "window manager", log=os.path.join(self.workdir, "wm.log"))
            wait_for("the window manager", self._has_window_manager, timeout=10)
            self._wait_window_manager_manages()
        return self

    def _wait_window_manager_manages(self, timeout=20.0):
        """The window manager announces itself before it handles windows: a window mapped
        in between can stay unmapped for good. So a probe window is shown, again if need
        be, until the window manager has framed it."""
        deadline = time.monotonic() + timeout
        patience = 0.5  # doubled on each try, for a slow machine
        while True:
            probe = self.spawn(["xlogo", "-geometry", "16x16+0+0"], "probe window")
            try:
                wait_for("the window manager to frame a probe window", lambda: self._framed(b"xlogo"),
                         timeout=min(patience, max(0.1, deadline - time.monotonic())))
                return
            except Failure:
                if time.monotonic() > deadline:
                    raise
            finally:
                self._kill(probe)
                self._groups.remove((probe, "probe window"))
            patience = min(2 * patience, 4.0)

    def _framed(self, class_name):
        out = self.run(["xdotool", "search", "--onlyvisible", "--classname", class_name.decode()], check_rc=False)
        for wid in out.split():
            extents = self.run(["xprop", "-id", wid.decode(), "_NET_FRAME_EXTENTS"], check_rc=False)
            if b"=" in extents:
                return True
        return False

    def _clean_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_", "AT_SPI", "GTK_IM", "XMODIFIERS"))
               and k not in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_SESSION")}
        home = os.path.join(self.workdir, "home")
        runtime = os.path.join(self.workdir, "runtime")
        # Outside the home folder, so that a cache written (fontconfig's, where the
        # system's is stale or not writable) never counts as a file the program wrote.
        cache = os.path.join(self.workdir, "cache")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.makedirs(cache, exist_ok=True)
        env.update(DISPLAY=self.name, QT_QPA_PLATFORM="xcb", HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=cache, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   LC_ALL="C.UTF-8", LANG="C.UTF-8")
        return env

    # A session bus with no services to activate: the programs find a bus (so nothing
    # autolaunches one) and nothing else starts on it.
    BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

    def _start_bus(self):
        runtime = self.env["XDG_RUNTIME_DIR"]
        config = os.path.join(self.workdir, "bus.conf")
        with open(config, "w") as f:
            f.write(self.BUS_CONFIG.format(dir=runtime))
        read_end, write_end = os.pipe()
        try:
            p = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
                                  f"--print-address={write_end}"],
                                 env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=open(os.path.join(self.workdir, "bus.log"), "ab"),
                                 pass_fds=(write_end,), preexec_fn=_die_with_parent, close_fds=True)
        finally:
            os.close(write_end)
        self._groups.insert(1, (p, "session bus"))
        self.bus = p
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_report(read_end, p, "the session bus", "its address")

    def _has_window_manager(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)
        return b"window id" in out

    def stop(self):
        """Kills every group; gives what is still there afterwards (empty when nothing is)."""
        groups = list(self._groups)
        for p, _ in reversed(groups):
            self._kill(p)
        self._groups.clear()
        # Holders that outlived their parent were handed to this process (a subreaper):
        # kill and reap them, so that not even a zombie stays.
        left = []
        for pid in _children():
            left.append(f"process {pid} ({_command(pid)}) was still running")
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        deadline = time.monotonic() + 5
        with contextlib.suppress(ChildProcessError):
            while True:
                if not os.waitpid(-1, os.WNOHANG)[0]:
                    if not _children() or time.monotonic() > deadline:
                        break
                    time.sleep(0.01)
        for p, name in groups:
            if self._group_alive(p):
                left.append(f"the process group of {name} ({p.pid}) is still there")
        bus = getattr(self, "bus", None)
        if bus is not None and bus.poll() is None:
            left.append(f"the session bus ({bus.pid}) is still running")
        address = (self.env or {}).get("DBUS_SESSION_BUS_ADDRESS", "")
        if address and _bus_answers(address):
            left.append(f"the session bus {address} still answers")
        return left

    # -- windows, keys, clipboard -----------------------------------------------------

    def windows_of(self, pid, visible=True):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)]
        out = self.run(args, check_rc=False)
        return [int(w) for w in out.split()]

    def title(self, wid):
        return self.run(["xdotool", "getwindowname", str(wid)], check_rc=False).decode(
            "utf-8", errors="replace").rstrip("\n")

    def geometry(self, wid):
        """(x, y, width, height) of a window, x and y on the screen."""
        out = self.run(["xwininfo", "-id", str(wid)]).decode()
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def children(self, wid):
        """Mapped child windows: list of (id, x, y, width, height), relative to the parent."""
        out = self.run(["xwininfo", "-children", "-id", str(wid)]).decode()
        result = []
        for line in out.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            child = int(line.split()[0], 16)
            info = self.run(["xwininfo", "-id", str(child)], check_rc=False).decode()
            if "IsViewable" not in info:
                continue
            fields = {}
            for l in info.splitlines():
                k, _, v = l.strip().partition(":")
                fields[k] = v.strip()
            result.append((child, int(fields["Relative upper-left X"]), int(fields["Relative upper-left Y"]),
                           int(fields["Width"]), int(fields["Height"])))
        return result

    def focus(self, wid):
        self.run(["xdotool", "windowfocus", "--sync", str(wid)], timeout=10)

    def key(self, wid, *keys):
        """Key presses (XTEST) into window wid, which is given the focus first."""
        self.focus(wid)
        self.run(["xdotool", "key", "--clearmodifiers", "--delay", "20"] + list(keys), timeout=10)

    def type(self, wid, text):
        """Types text key by key; a line feed is the Return key (xdotool types it as Linefeed)."""
        self.focus(wid)
        for i, line in enumerate(text.split("\n")):
            if i:
                self.run(["xdotool", "key", "--clearmodifiers", "Return"], timeout=10)
            if line:
                self.run(["xdotool", "type", "--clearmodifiers", "--delay", "15", "--", line], timeout=30)

    def close_button(self, wid):
        _Xlib().send_delete_window(self.name, wid)

    def clipboard(self, target=None):
        args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        return self.run(args, timeout=10, check_rc=False)

    def set_clipboard(self, data, target="UTF8_STRING"):
        # xclip forks a holder that serves the selection until another owner takes it;
        # it lives in the group run() started, and dies at stop() or with the server.
        self.run(["xclip", "-i", "-selection", "clipboard", "-t", target], input=data, timeout=10,
                 capture=False)
        wait_for("xclip to own the clipboard",
                 lambda: self.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                                  check_rc=False) == data, timeout=10)

    def screenshot(self, wid):
        """The window's pixels: (width, height, rows of (r, g, b) bytes)."""
        data = self.run(["import", "-window", str(wid), "-depth", "8", "ppm:-"], timeout=15)
        return parse_ppm(data)


def parse_ppm(data):
    """A binary PPM (P6, maxval 255) as (width, height, list of row bytes, 3 bytes a pixel)."""
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            i = data.index(b"\n", i) + 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    check(fields[0] == b"P6" and fields[3] == b"255", f"unexpected screenshot format {fields}")
    w, h = int(fields[1]), int(fields[2])
    rows = [data[i + y * w * 3:i + (y + 1) * w * 3] for y in range(h)]
    return w, h, rows


# The reference message box program (reference_box.cpp) and the drag source
# (drag_source.cpp), set by the test's command line.
REFERENCE_BOX = None
DRAG_SOURCE = None


def stable_screenshot(display, wid, timeout=3.0):
    """A screenshot taken once two in a row are equal, so no repaint is caught half done."""
    last = display.screenshot(wid)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.05)
        shot = display.screenshot(wid)
        if shot == last:
            return shot
        last = shot
    return last


def save_ppm(path, shot):
    w, h, rows = shot
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows))


def compare_shots(what, actual, expected, workdir):
    """Failure unless two screenshots are equal pixel for pixel; both are kept on failure."""
    if actual == expected:
        return
    aw, ah, arows = actual
    ew, eh, erows = expected
    keep = os.environ.get("TISPAD_E2E_FAILED_SHOTS", tempfile.gettempdir())
    stem = os.path.join(keep, f"tispad-e2e-{os.getpid()}-{int(time.time())}")
    save_ppm(stem + "-shown.ppm", actual)
    save_ppm(stem + "-expected.ppm", expected)
    if (aw, ah) != (ew, eh):
        raise Failure(f"{what}: shown window is {aw}x{ah}, expected {ew}x{eh} "
                      f"(screenshots {stem}-shown.ppm, {stem}-expected.ppm)")
    diff = [(x, y) for y in range(ah) for x in range(aw) if arows[y][3 * x:3 * x + 3] != erows[y][3 * x:3 * x + 3]]
    xs = [p[0] for p in diff]
    ys = [p[1] for p in diff]
    raise Failure(f"{what}: {len(diff)} pixels differ, within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)} "
                  f"(screenshots {stem}-shown.ppm, {stem}-expected.ppm)")


class Tispad:
    """One run of the real program on a Display."""

    def __init__(self, display, tispad, args=(), cwd=None, extra_env=None):
        self.display = display
        env = dict(display.env)
        env.update(extra_env or {})
        self.log = os.path.join(display.workdir, f"tispad-{len(display._groups)}.log")
        self.proc = display.spawn([tispad] + list(args), "tispad", env=env, cwd=cwd, log=self.log)
        self.main = None

    def output(self):
        with open(self.log, "rb") as f:
            return f.read().decode(errors="replace")

    def alive(self):
        return self.proc.poll() is None

    def windows(self):
        check(self.alive(), f"tispad ended (exit {self.proc.poll()}); its output:\n{self.output()}")
        return self.display.windows_of(self.proc.pid)

    def wait_window(self, what, predicate=lambda wid, title: True, timeout=10.0, exclude=()):
        """The first visible window of the program for which predicate(id, title) holds."""
        def probe():
            for wid in self.windows():
                if wid in exclude:
                    continue
                t = self.display.title(wid)
                if predicate(wid, t):
                    return wid
            return None
        return wait_for(what, probe, timeout=timeout)

    def wait_main(self, timeout=10.0):
        self.main = self.wait_window("the main window", lambda w, t: t.startswith("TisPad - "),
                                     timeout=timeout)
        return self.main

    def title(self):
        return self.display.title(self.main)

    def wait_title(self, expected, timeout=10.0):
        wait_for(f"the caption {expected!r}", lambda: self.title() == expected, timeout=timeout)

    def dialogs(self):
        """Visible windows other than the main window."""
        return [w for w in self.windows() if w != self.main]

    def wait_dialog(self, title, timeout=10.0):
        return self.wait_window(f"a window titled {title!r}", lambda w, t: t == title and w != self.main,
                                timeout=timeout)

    def wait_no_dialog(self, timeout=10.0):
        wait_for("every dialog to close", lambda: not self.dialogs(), timeout=timeout)

    def check_box(self, box, kind, text, title="TisPad"):
        """Checks a message box of the program against the box that reference_box shows for
        (kind, title, text): equal pixels mean equal title, icon, text and buttons."""
        d = self.display
        check(d.title(box) == title, f"message box title {d.title(box)!r}, expected {title!r}")
        # A starved program may not have repainted after a focus change when both shots are
        # taken: a difference is looked at again before it counts.
        for attempt in range(3):
            ref = d.spawn([REFERENCE_BOX, kind, title, text], "reference box",
                          log=os.path.join(d.workdir, "reference.log"))
            try:
                ref_box = wait_for("the reference message box", lambda: d.windows_of(ref.pid), timeout=10)[0]
                d.focus(ref_box)
                expected = stable_screenshot(d, ref_box)
            finally:
                d._kill(ref)
            d.focus(box)
            shown = stable_screenshot(d, box)
            if shown == expected or attempt == 2:
                break
            time.sleep(0.5)
        compare_shots(f"message box {text!r}", shown, expected, d.workdir)

    def wait_message(self, kind, text, timeout=10.0):
        """Waits for a message box titled TisPad and checks it; gives its window."""
        box = self.wait_dialog("TisPad", timeout=timeout)
        self.check_box(box, kind, text)
        return box

    # The format in which the text area's plain Copy gives its exact codes, beside the text.
    CODES_TARGET = "application/x-tispad-codes"

    def content(self):
        """The keymapped codes of the text area, through Select All and plain Copy; the caret
        is left at the end. An empty area selects nothing, and so copies nothing: b"" then."""
        d = self.display
        d.set_clipboard(b"\x01sentinel")
        # Twice before the area counts as empty: on a busy machine the keys of the first
        # try can reach the window before it has the focus back from a closing box.
        for _ in range(2):
            d.key(self.main, "ctrl+a", "ctrl+c", "ctrl+End")
            try:
                wait_for("plain Copy to take the clipboard",
                         lambda: d.clipboard() != b"\x01sentinel", timeout=4)
            except Failure:
                continue
            return d.clipboard(self.CODES_TARGET)
        return b""

    def wait_exit(self, timeout=10.0):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"tispad did not end within {timeout} s")


def _keep_failure_screen(display, name):
    """The whole screen at the moment of a failure, what each process was doing and what it
    printed, for the one who reads the log."""
    folder = os.environ.get("TISPAD_E2E_FAILED_SHOTS", tempfile.gettempdir())
    path = os.path.join(folder, f"tispad-e2e-{name}-{os.getpid()}.png")
    signal.alarm(0)
    with contextlib.suppress(Exception):
        display.run(["import", "-window", "root", path], timeout=10)
        print(f"screen at the failure: {path}", file=sys.stderr)
    for p, what in list(display._groups):
        state = "ended" if p.poll() is not None else "running"
        with contextlib.suppress(OSError):
            with open(f"/proc/{p.pid}/wchan") as f:
                state += f", waiting in {f.read().strip() or '-'}"
        print(f"process {what} ({p.pid}): {state}", file=sys.stderr)
    for log in sorted(f for f in os.listdir(display.workdir) if f.endswith(".log")):
        with contextlib.suppress(OSError):
            with open(os.path.join(display.workdir, log), "rb") as f:
                text = f.read()[-2000:].decode(errors="replace").strip()
            if text:
                print(f"--- {log} (its end):\n{text}", file=sys.stderr)


@contextlib.contextmanager
def session(name, whole_timeout=90, window_manager=None):
    """A work folder and a Display for one test; everything is stopped on the way out."""
    def on_alarm(signum, frame):
        raise TestTimeout(f"{name}: the whole test ran over {whole_timeout} s")

    def on_term(signum, frame):
        raise Failure(f"{name}: stopped by signal {signum}")

    old_alarm = signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)
    signal.alarm(whole_timeout)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    workdir = tempfile.mkdtemp(prefix=f"tispad-e2e-{name}-")
    display = Display(workdir, window_manager=window_manager)
    passed = False
    try:
        display.start()
        try:
            yield display
            passed = True
        except BaseException:
            _keep_failure_screen(display, name)
            raise
    finally:
        signal.alarm(0)
        left = display.stop()
        signal.signal(signal.SIGALRM, old_alarm)
        if os.environ.get("TISPAD_E2E_KEEP"):
            print(f"work folder kept: {workdir}", file=sys.stderr)
        else:
            subprocess.run(["rm", "-rf", "--", workdir], check=False)
    # A test that passed still fails when it left something running.
    if passed and left:
        raise Failure(f"{name}: left behind after the end: " + "; ".join(left))


def run_scenario(scenarios, name, tispad, whole_timeout, window_manager=None):
    """Runs scenarios[name] against the program at `tispad` in a session of its own and
    says how it went: 0 when it passed, 1 when it failed (with why, on standard error)."""
    started = time.monotonic()
    try:
        with session(name, whole_timeout, window_manager=window_manager) as d:
            scenarios[name](d, os.path.abspath(tispad))
    except Failure as e:
        print(f"FAILED {name}: {e}", file=sys.stderr)
        traceback.print_exc()
        return 1
    print(f"passed {name} in {time.monotonic() - started:.1f} s")
    return 0
