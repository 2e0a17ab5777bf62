# SPDX-License-Identifier: MIT
"""The screenshot check: the text area shows Thai glyphs, not missing-glyph boxes, in the
rows where the text's lines are, and the menu bar shows the three Japanese menus.

How a missing glyph is recognised: when no font has a character, Qt draws the font's
"missing" glyph, a hollow rectangle. The check learns that from Qt itself: it has the
reference program draw characters that no font has and requires its detector to find a
hollow box for each of them; the same detector must find none in the editor's window.
Beyond that, Thai is recognised by its ink: in every line with vowel signs or tone marks
above or below the letters, some separate marks lie wholly above or wholly below the band
of the letters, which boxes (all of one height on one line) never do.

The menu bar is compared pixel for pixel with a reference window that carries the
expected three captions; then the whole window with a reference window whose text area
holds the expected Thai characters, so that no other glyphs (Latin letters, say) can pass
for Thai.
"""

import os
import time

from harness import Failure, check, compare_shots, save_ppm, stable_screenshot, wait_for
import harness

MENU_CAPTIONS = ["TISﾌｧｲﾙ(&F&ﾌ)", "編集(&E&ｳ)", "ﾍﾙﾌﾟ(&H&ﾍ)"]
# Code points that no font has; Qt draws each as the missing-glyph box.
MISSING_CHARACTERS = "\u0378 \u0379 \u05ff \U0010fffd"
# TIS-620 codes of the marks drawn above and below the letters.
ABOVE_MARKS = set(range(0xD4, 0xD8)) | {0xD1} | set(range(0xE7, 0xEF))
BELOW_MARKS = {0xD8, 0xD9, 0xDA}
DARK = 110  # luminance below which a pixel counts as ink


def ink(shot):
    """Rows of booleans: True where the pixel is dark."""
    w, h, rows = shot
    out = []
    for r in rows:
        out.append([(r[3 * x] * 299 + r[3 * x + 1] * 587 + r[3 * x + 2] * 114) < DARK * 1000
                    for x in range(w)])
    return out


def components(mask, x0, y0, x1, y1):
    """8-connected blobs of ink inside [x0, x1) x [y0, y1): (minx, miny, maxx, maxy, pixels)."""
    seen = set()
    blobs = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if not mask[y][x] or (x, y) in seen:
                continue
            stack = [(x, y)]
            seen.add((x, y))
            pixels = []
            while stack:
                px, py = stack.pop()
                pixels.append((px, py))
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = px + dx, py + dy
                        if x0 <= nx < x1 and y0 <= ny < y1 and mask[ny][nx] and (nx, ny) not in seen:
                            seen.add((nx, ny))
                            stack.append((nx, ny))
            xs = [p[0] for p in pixels]
            ys = [p[1] for p in pixels]
            blobs.append((min(xs), min(ys), max(xs), max(ys), pixels))
    return blobs


def is_box(blob, mask):
    """A hollow rectangle: each of its four sides inked nearly all along, its inside nearly
    empty. (Letters with a closed loop leave a gap in at least one side.)"""
    minx, miny, maxx, maxy, pixels = blob
    w, h = maxx - minx + 1, maxy - miny + 1
    if w < 4 or h < 6:
        return False
    def near(x, y, dx, dy):  # the side's pixel or the one just inside it (anti-aliasing)
        return mask[y][x] or mask[y + dy][x + dx]
    sides = [[near(x, miny, 0, 1) for x in range(minx, maxx + 1)],
             [near(x, maxy, 0, -1) for x in range(minx, maxx + 1)],
             [near(minx, y, 1, 0) for y in range(miny, maxy + 1)],
             [near(maxx, y, -1, 0) for y in range(miny, maxy + 1)]]
    inside = [mask[y][x] for y in range(miny + 2, maxy - 1) for x in range(minx + 2, maxx - 1)]
    return all(sum(side) >= 0.9 * len(side) for side in sides) and \
        (not inside or sum(inside) <= 0.25 * len(inside))


def learn_missing_glyph(d):
    """Has Qt draw characters that no font has, and checks that the detector sees boxes."""
    ref = d.spawn([harness.REFERENCE_BOX, "warning", "missing", MISSING_CHARACTERS], "reference",
                  log=os.path.join(d.workdir, "reference.log"))
    count = len(MISSING_CHARACTERS.split())
    found = []

    def boxes_seen():  # shot again while the reference may still be painting
        shot = stable_screenshot(d, wid)
        mask = ink(shot)
        found[:] = [b for b in components(mask, 0, 0, shot[0], shot[1]) if is_box(b, mask)]
        return len(found) >= count
    try:
        wid = wait_for("the missing-glyph reference", lambda: d.windows_of(ref.pid), timeout=10)[0]
        try:
            wait_for("the detector to see the missing glyphs", boxes_seen, timeout=10, interval=0.2)
        except Failure:
            raise Failure(f"the detector found {len(found)} boxes where Qt drew {count} missing glyphs")
    finally:
        d._kill(ref)


def background(row, x0, x1):
    counts = {}
    for x in range(x0, x1):
        px = row[3 * x:3 * x + 3]
        counts[px] = counts.get(px, 0) + 1
    return max(counts, key=counts.get)


def split_menu_and_text(shot):
    """The first row of the text area: where the rows stop having the menu bar's colour."""
    w, h, rows = shot
    menu = background(rows[0], 0, w)
    for y in range(1, h):
        if background(rows[y], 0, w) != menu:
            return y
    raise Failure("no text area below the menu bar in the screenshot")


def runs(rows, gap):
    """Runs of row numbers, runs closer than gap merged: [[first, last]]."""
    out = []
    for y in rows:
        if out and y - out[-1][1] <= gap:
            out[-1][1] = y
        else:
            out.append([y, y])
    return out


def letter_bands(mask, x0, x1, y0, y1):
    """The bands of rows where the letters of each line are. Rows with ink form runs (a line,
    or two whose marks touch); inside a run the letters' rows are the dense ones, the marks
    above and below being sparse. Bands of fewer than 4 rows are strokes of marks."""
    counts = {y: sum(mask[y][x0:x1]) for y in range(y0, y1)}
    bands = []
    for first, last in runs([y for y in range(y0, y1) if counts[y]], gap=3):
        dense = 0.3 * max(counts[y] for y in range(first, last + 1))
        for top, bottom in runs([y for y in range(first, last + 1) if counts[y] >= dense], gap=3):
            if bottom - top + 1 >= 4:
                bands.append((top, bottom))
    return bands


def check_text_lines(mask, x0, x1, y0, y1, tis_lines):
    bands = letter_bands(mask, x0, x1, y0, y1)
    check(len(bands) == len(tis_lines),
          f"{len(bands)} lines of letters in the text area at rows {bands}, expected {len(tis_lines)}")
    blobs = components(mask, x0, y0, x1, y1)
    boxes = [b[:4] for b in blobs if is_box(b, mask)]
    check(not boxes, f"missing-glyph boxes in the text area at {boxes}")
    # Each shape belongs to the line whose letter band is nearest to its middle.
    lines = [[] for _ in bands]
    for b in blobs:
        middle = (b[1] + b[3]) / 2
        lines[min(range(len(bands)), key=lambda i: abs((bands[i][0] + bands[i][1]) / 2 - middle))].append(b)
    for (top, bottom), shapes, line in zip(bands, lines, tis_lines):
        letters = sum(1 for c in line if c > 0x20)
        check(len(shapes) >= letters // 2,
              f"{len(shapes)} glyph shapes in the line at rows {top}..{bottom} for {letters} characters")
        # Marks reach out of the letters' band (some fonts join a mark to its letter).
        above = [b[:4] for b in shapes if b[1] < top - 1]
        below = [b[:4] for b in shapes if b[3] > bottom + 1]
        if ABOVE_MARKS & set(line):
            check(above, f"no marks above the letters in the line at rows {top}..{bottom}")
        if BELOW_MARKS & set(line):
            check(below, f"no marks below the letters in the line at rows {top}..{bottom}")
    # Nothing is drawn below the last line's marks.
    last = max(b[3] for b in blobs)
    check(last < bands[-1][1] + (bands[-1][1] - bands[-1][0]) + 12, f"ink below the last line, down to row {last}")


def check_menu_bar(d, shot, menu_bottom):
    w, h, rows = shot
    mask = ink(shot)
    boxes = [b[:4] for b in components(mask, 0, 0, w, menu_bottom) if is_box(b, mask)]
    check(not boxes, f"missing-glyph boxes in the menu bar: {boxes}")
    ref = d.spawn([harness.REFERENCE_BOX, "menubar", str(w), str(h)] + MENU_CAPTIONS, "reference",
                  log=os.path.join(d.workdir, "reference.log"))
    try:
        wid = wait_for("the reference menu bar", lambda: d.windows_of(ref.pid), timeout=10)[0]
        expected = stable_screenshot(d, wid)
    finally:
        d._kill(ref)
    crop = lambda s: (s[0], menu_bottom, s[2][:menu_bottom])
    compare_shots("the menu bar", crop(shot), crop(expected), d.workdir)


def area_text(tis):
    """The characters a text area showing the TIS-620 text tis holds: Thai as Thai, the
    space and '!' as themselves, the other ASCII marks at their fullwidth forms (which the
    keymapped font draws as the marks), the pair 13, 10 as a line break."""
    out = []
    for line in tis.split(b"\r\n"):
        out.append("".join(chr(0x0E00 + c - 0xA0) if c >= 0xA1 else chr(c) if c in (0x20, 0x21)
                           else chr(0xFF00 + c - 0x20) for c in line))
    return "\n".join(out)


def check_same_as_reference_window(d, wid, tis):
    """The whole window, pixel for pixel, against a reference window of the same size with
    the Japanese menus over a text area that holds the expected Thai and draws no caret.
    The editor is shot while the reference has the focus, so that it shows no caret."""
    x, y, w, h = d.geometry(wid)
    # Below the editor's window if there is room, else above it: never over it.
    ref_y = y + h + 8 if y + 2 * h + 8 <= 768 else max(0, y - h - 8)
    check(ref_y + h <= y or ref_y >= y + h, f"no room for the reference window beside {x},{y} {w}x{h}")
    ref = d.spawn([harness.REFERENCE_BOX, "window", str(x), str(ref_y), str(w), str(h), area_text(tis)] + MENU_CAPTIONS,
                  "reference", log=os.path.join(d.workdir, "reference.log"))
    try:
        ref_wid = wait_for("the reference window", lambda: d.windows_of(ref.pid), timeout=10)[0]
        d.focus(ref_wid)
        for attempt in range(3):  # a starved program may not have repainted yet
            shown = stable_screenshot(d, wid)
            expected = stable_screenshot(d, ref_wid)
            if shown == expected:
                return
            time.sleep(0.5)
        compare_shots("the window beside a reference showing the expected Thai", shown, expected, d.workdir)
    finally:
        d._kill(ref)


def check_window(d, wid, tis):
    """The editor's window wid shows the TIS-620 text tis (short lines, no wrapping)."""
    learn_missing_glyph(d)
    d.focus(wid)
    shot = stable_screenshot(d, wid)
    if os.environ.get("TISPAD_E2E_KEEP"):
        save_ppm(os.path.join(d.workdir, "window.ppm"), shot)
    w, h, rows = shot
    menu_bottom = split_menu_and_text(shot)
    check_menu_bar(d, shot, menu_bottom)
    # The text area: inside its frame, left of its scroll bar.
    text_bg = background(rows[min(h - 1, menu_bottom + 5)], 0, w)
    right = w
    while right > 0 and background([rows[y] for y in range(menu_bottom, h)][0], right - 1, right) != text_bg \
            and right > w - 40:
        right -= 1
    mask = ink(shot)
    check_text_lines(mask, 2, right - 2, menu_bottom + 2, h - 2, tis.split(b"\r\n"))
    check_same_as_reference_window(d, wid, tis)
