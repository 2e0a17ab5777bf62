# SPDX-License-Identifier: MIT
"""Resize, minimise and restore under a window manager: after each step the text area's
window covers the client area below the menu bar exactly, with its scroll bar at the
right edge. Qt is asked for native child windows, so that the X server knows the
geometry of the menu bar and the text area as well as that of the window."""

from harness import Failure, Tispad, check, wait_for

NATIVE_CHILDREN = {"QT_USE_NATIVE_WINDOWS": "1"}


def parts(d, wid):
    """(width, height) of the client area, the menu bar's and the text area's child window."""
    _, _, w, h = d.geometry(wid)
    kids = d.children(wid)
    check(len(kids) == 2, f"client area of {w}x{h} holds {len(kids)} shown child windows: {kids}, "
                          f"expected the menu bar and the text area")
    menu, text = sorted(kids, key=lambda k: k[2])
    return w, h, menu, text


def check_covers(d, wid, step):
    w, h, menu, text = parts(d, wid)
    _, mx, my, mw, mh = menu
    tid, tx, ty, tw, th = text
    check((mx, my, mw) == (0, 0, w), f"{step}: menu bar at {mx},{my} {mw}x{mh} in a client area {w}x{h}")
    check((tx, ty, tw, th) == (0, mh, w, h - mh),
          f"{step}: text area at {tx},{ty} {tw}x{th}; the client area below the menu bar is "
          f"0,{mh} {w}x{h - mh}")
    # Its vertical scroll bar lies at the right edge.
    inner = d.children(tid)
    check(any(x + cw == tw and y == 0 and ch == th and cw < 40 for _, x, y, cw, ch in inner),
          f"{step}: no scroll bar at the right edge of the text area; its parts: {inner}")
    return w, h


def map_state(d, wid):
    out = d.run(["xwininfo", "-id", str(wid)]).decode()
    return "IsViewable" if "IsViewable" in out else "IsUnMapped" if "IsUnMapped" in out else "other"


def run(d, tispad):
    app = Tispad(d, tispad, extra_env=NATIVE_CHILDREN)
    app.wait_main()
    d.type(app.main, "lwyl:u")  # some text, so that the text area has something to lay out
    wait_for("the first layout", lambda: _covers_quietly(d, app.main), timeout=10)
    check_covers(d, app.main, "at start")

    for size in [(640, 420), (220, 130), (500, 300)]:
        d.run(["xdotool", "windowsize", str(app.main), str(size[0]), str(size[1])])
        wait_for(f"the window to take the size {size}", lambda: d.geometry(app.main)[2:] == size, timeout=10)
        wait_for("the layout after the resize", lambda: _covers_quietly(d, app.main), timeout=10)
        check_covers(d, app.main, f"after a resize to {size[0]}x{size[1]}")

    d.run(["xdotool", "windowminimize", str(app.main)])
    wait_for("the window to be minimised", lambda: map_state(d, app.main) == "IsUnMapped", timeout=10)
    d.run(["xdotool", "windowactivate", str(app.main)])
    wait_for("the window to be restored", lambda: map_state(d, app.main) == "IsViewable", timeout=10)
    check(d.geometry(app.main)[2:] == (500, 300), f"size after restore {d.geometry(app.main)[2:]}")
    wait_for("the layout after the restore", lambda: _covers_quietly(d, app.main), timeout=10)
    check_covers(d, app.main, "after minimise and restore")

    check(app.content() == b"lwyl:u", "the text changed on the way")
    d.close_button(app.main)
    box = app.wait_dialog("TisPad")
    d.key(box, "alt+n")
    app.wait_exit(timeout=10)


def _covers_quietly(d, wid):
    try:
        check_covers(d, wid, "")
        return True
    except Failure:
        return False


def frame_extents(d, wid):
    """(left, right, top, bottom) of the window manager's frame, from _NET_FRAME_EXTENTS."""
    out = d.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check_rc=False).decode()
    if "=" not in out:
        return None
    return tuple(int(v) for v in out.split("=", 1)[1].split(","))


def run_start_place(d, tispad):
    """Framed by a window manager, the whole window, frame and title bar included, starts at
    75,142 and is 482x253 (96 dpi)."""
    app = Tispad(d, tispad)
    app.wait_main()
    extents = wait_for("the frame's extents", lambda: frame_extents(d, app.main), timeout=10)
    left, right, top, bottom = extents

    def outer():
        x, y, w, h = d.geometry(app.main)
        return (x - left, y - top, w + left + right, h + top + bottom)
    try:
        wait_for("the framed window at 75,142 482x253", lambda: outer() == (75, 142, 482, 253), timeout=10)
    except Failure:
        raise Failure(f"framed window at {outer()} (x, y, width, height), frame {extents}; "
                      f"expected (75, 142, 482, 253)")
    d.close_button(app.main)
    app.wait_exit(timeout=10)
