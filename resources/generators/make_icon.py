#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the TisPad icon: the 32 x 32 16-colour XPM that the program shows, and the
icon theme's PNGs at other sizes and its scalable SVG, all from one design.

    make_icon.py                     rewrites ../runtime/tispad.xpm, the XPM the program compiles in
    make_icon.py --xpm FILE          writes the 32 x 32 XPM to FILE
    make_icon.py --theme DIR SIZE... writes DIR/SIZExSIZE/apps/tispad.png for each SIZE
                                     and DIR/scalable/apps/tispad.svg

The XPM is the icon's source as the program compiles it in; this script is how it was
drawn, kept so that a change to the picture is a change to readable code.

The picture, back to front: a yellow folder labelled "TIS" in blue letters, a white
sheet in front of it bearing the Thai word "ไทย" in black, a blue pen writing on the
sheet, and a red curved two-way arrow at the lower left. The background is transparent.

The design is a list of shapes on a 32 x 32 grid, each in one colour of the classic
16-colour palette, later shapes over earlier ones. At 32 pixels each pixel takes the
colour of the topmost shape over its centre, so the XPM keeps the palette and has no
half-transparent pixel. At other sizes each pixel is the mean of a grid of samples, so
edges are smooth. The SVG holds the same shapes. Needs only Python 3.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32

# One character per colour, from the classic 16-colour palette; "." is transparent.
PALETTE = {
    ".": None,
    "k": "#000000",  # black: the Thai letters, the pen's nib
    "w": "#FFFFFF",  # white: the sheet
    "s": "#C0C0C0",  # silver: ruled lines on the sheet, the pen's ferrule
    "g": "#808080",  # gray: the sheet's edge and folded corner
    "y": "#FFFF00",  # yellow: the folder
    "o": "#808000",  # olive: the folder's edge
    "b": "#0000FF",  # blue: the label, the pen's body
    "n": "#000080",  # navy: the pen's edge
    "r": "#FF0000",  # red: the arrow
    "m": "#800000",  # maroon: the arrow's edge
}


# ---- shapes: each has a colour, a bounding box, contains(x, y) and an SVG element ----

class Polygon:
    def __init__(self, colour, points):
        self.colour, self.points = colour, points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside = False
        n = len(self.points)
        for i in range(n):
            (x0, y0), (x1, y1) = self.points[i], self.points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside

    def svg(self):
        points = " ".join(f"{x:g},{y:g}" for x, y in self.points)
        return f'<polygon fill="{PALETTE[self.colour]}" points="{points}"/>'


def rect(colour, x0, y0, x1, y1):
    """The rectangle [x0, x1) x [y0, y1) of the grid."""
    return Polygon(colour, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


class Circle:
    def __init__(self, colour, cx, cy, r):
        self.colour, self.cx, self.cy, self.r = colour, cx, cy, r
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r ** 2

    def svg(self):
        return f'<circle fill="{PALETTE[self.colour]}" cx="{self.cx:g}" cy="{self.cy:g}" r="{self.r:g}"/>'


class Stroke:
    """A line of width 1 through points, with round ends and corners: a letter's stroke."""
    HALF = 0.5

    def __init__(self, colour, points):
        self.colour, self.points = colour, points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        h = self.HALF
        self.box = (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)

    def contains(self, x, y):
        if len(self.points) == 1:
            (ax, ay), = self.points
            return math.hypot(x - ax, y - ay) < self.HALF
        for (ax, ay), (bx, by) in zip(self.points, self.points[1:]):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            if math.hypot(x - (ax + t * vx), y - (ay + t * vy)) < self.HALF:
                return True
        return False

    def svg(self):
        points = self.points if len(self.points) > 1 else self.points * 2
        d = "M" + " L".join(f"{x:g},{y:g}" for x, y in points)
        return (f'<path fill="none" stroke="{PALETTE[self.colour]}" stroke-width="{2 * self.HALF:g}" '
                f'stroke-linecap="round" stroke-linejoin="round" d="{d}"/>')


class HalfRing:
    """The left half of the ring between radii r0 and r1 around (cx, cy)."""

    def __init__(self, colour, cx, cy, r0, r1):
        self.colour, self.cx, self.cy, self.r0, self.r1 = colour, cx, cy, r0, r1
        self.box = (cx - r1, cy - r1, cx, cy + r1)

    def contains(self, x, y):
        return x <= self.cx and self.r0 <= math.hypot(x - self.cx, y - self.cy) <= self.r1

    def svg(self):
        cx, cy, r0, r1 = self.cx, self.cy, self.r0, self.r1
        d = (f"M{cx:g},{cy - r1:g} A{r1:g},{r1:g} 0 0 0 {cx:g},{cy + r1:g} "
             f"L{cx:g},{cy + r0:g} A{r0:g},{r0:g} 0 0 1 {cx:g},{cy - r0:g} Z")
        return f'<path fill="{PALETTE[self.colour]}" d="{d}"/>'


def band(colour, a, b, t0, t1, half_width):
    """The part t0..t1 (0 at a, 1 at b) of the bar of the given half width along a-b."""
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length * half_width, (bx - ax) / length * half_width
    p0 = (ax + t0 * (bx - ax), ay + t0 * (by - ay))
    p1 = (ax + t1 * (bx - ax), ay + t1 * (by - ay))
    return Polygon(colour, [(p0[0] + nx, p0[1] + ny), (p1[0] + nx, p1[1] + ny),
                            (p1[0] - nx, p1[1] - ny), (p0[0] - nx, p0[1] - ny)])


def design():
    shapes = []
    add = shapes.append

    # --- The folder: a tab at the top left, the body below it, the front flap's edge. ---
    add(rect("o", 5, 3, 14, 6))
    add(rect("o", 4, 5, 31, 22))
    add(rect("y", 6, 4, 13, 6))
    add(rect("y", 5, 7, 30, 21))

    # --- The label "TIS" on the folder, in blue strokes. ---
    for points in ([(13.5, 8.5), (15.5, 8.5)], [(14.5, 8.5), (14.5, 12.5)],            # T
                   [(17.5, 8.5), (19.5, 8.5)], [(18.5, 8.5), (18.5, 12.5)],            # I
                   [(17.5, 12.5), (19.5, 12.5)],
                   [(23.5, 8.5), (22.5, 8.5), (21.5, 9.5), (22.5, 10.5), (23.5, 11.5),  # S
                    (22.5, 12.5), (21.5, 12.5)]):
        add(Stroke("b", points))

    # --- The sheet in front of the folder, its top right corner folded down. ---
    add(Polygon("g", [(11, 13), (24.5, 13), (28, 16.5), (28, 31), (11, 31)]))
    add(Polygon("w", [(12, 14), (25.5, 14), (27, 15.5), (27, 30), (12, 30)]))
    add(Polygon("g", [(24, 12.5), (28.5, 17), (24, 17)]))
    inset = 11.5 - math.sqrt(2)  # the fold's diagonal x - y = 11.5, moved in by 1
    add(Polygon("s", [(25, 25 - inset), (16 + inset, 16), (25, 16)]))
    # Ruled lines for the text still to come.
    add(rect("s", 13, 26, 26, 27))
    add(rect("s", 13, 28, 26, 29))

    # --- The word "ไทย" in black: sara ai maimalai, tho thahan, yo yak. ---
    for points in (
            # ไ: a rising flourish into the top of the stem, a small loop at its foot.
            [(12.5, 14.5), (13.5, 15.5), (14.5, 15.5)], [(14.5, 14.5), (14.5, 22.5)],
            [(15.5, 21.5), (15.5, 22.5)],
            # ท: a looped head on the left stem, a hooked right stem.
            [(17.5, 17.5), (18.5, 17.5)], [(17.5, 16.5), (17.5, 22.5)],
            [(19.5, 16.5), (20.5, 16.5), (20.5, 22.5)],
            # ย: a looped head, a slanting stroke down to the foot, the right stem.
            [(23.5, 17.5), (23.5, 18.5), (22.5, 19.5), (22.5, 22.5), (25.5, 22.5)],
            [(25.5, 16.5), (25.5, 22.5)]):
        add(Stroke("k", points))
    for cx, cy in ((17, 17), (23, 17)):  # the heads' loops
        add(Circle("k", cx, cy, 0.75))

    # --- The blue pen, writing the next line: its nib on the first ruled line. ---
    add(rect("k", 13, 26, 22, 27))   # what it has written so far
    tip, end = (22.0, 26.5), (31.5, 19.0)
    add(band("n", tip, end, 0, 0.25, 1.2))
    add(Circle("n", *tip, 1.2))
    add(band("s", tip, end, 0.12, 0.25, 0.7))
    add(band("k", tip, end, 0, 0.12, 0.7))
    add(Circle("k", *tip, 0.7))
    add(band("n", tip, end, 0.25, 1, 1.5))
    add(Circle("n", *end, 1.5))
    add(band("b", tip, end, 0.25, 1, 0.8))
    add(Circle("b", *end, 0.8))

    # --- The red two-way arrow: a half circle open to the right, a head at each end. ---
    cx, cy, r = 7.0, 22.0, 5.5
    add(HalfRing("m", cx, cy, r - 1.6, r + 1.6))
    add(HalfRing("r", cx, cy, r - 0.9, r + 0.9))
    for top in (int(cy - r) - 4, int(cy + r) - 4):
        add(Polygon("m", [(7, top), (12, top + 4.5), (7, top + 9)]))
        add(Polygon("r", [(8, top + 2), (11, top + 4.5), (8, top + 7)]))
    return shapes


SHAPES = design()


def colour_at(x, y):
    """The palette character of the topmost shape over the grid point (x, y)."""
    for shape in reversed(SHAPES):
        x0, y0, x1, y1 = shape.box
        if x0 <= x <= x1 and y0 <= y <= y1 and shape.contains(x, y):
            return shape.colour
    return "."


def pixels_32():
    """The 32 x 32 picture as rows of palette characters, one sample per pixel centre."""
    return ["".join(colour_at(x + 0.5, y + 0.5) for x in range(SIZE)) for y in range(SIZE)]


def rgba(size):
    """The picture at size x size pixels as RGBA bytes, each pixel the mean of n x n
    samples (the alpha-weighted mean of their colours)."""
    n = 4 if size <= 64 else 3 if size <= 128 else 2
    step = SIZE / size / n
    rgb = {c: (None if v is None else tuple(int(v[i:i + 2], 16) for i in (1, 3, 5))) for c, v in PALETTE.items()}
    out = bytearray()
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                y = (py * n + sy + 0.5) * step
                for sx in range(n):
                    c = rgb[colour_at((px * n + sx + 0.5) * step, y)]
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                out += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
            else:
                out += b"\0\0\0\0"
    return bytes(out)


def png(size, data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + data[y * size * 4:(y + 1) * size * 4] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def svg():
    body = "\n".join("  " + shape.svg() for shape in SHAPES)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- TisPad\'s icon, drawn by make_icon.py. -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">\n{body}\n</svg>\n')


def xpm():
    canvas = pixels_32()
    used = [c for c in PALETTE if any(c in row for row in canvas)]
    lines = ["/* XPM */",
             "/* TisPad's icon, drawn by make_icon.py in this folder. */",
             "static const char* const tispad_xpm[] = {",
             f'"{SIZE} {SIZE} {len(used)} 1",']
    for c in used:
        lines.append(f'"{c} c {PALETTE[c] or "None"}",')
    for i, row in enumerate(canvas):
        lines.append('"' + row + '"' + ("," if i < SIZE - 1 else ""))
    lines.append("};")
    return "\n".join(lines) + "\n"


def write(path, content):
    """Writes through a temporary file, so that a failed run leaves no half-written file."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode("utf-8"))
    os.replace(temporary, path)


def main(args):
    if not args:
        write(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "runtime", "tispad.xpm"), xpm())
    elif args[0] == "--xpm" and len(args) == 2:
        write(args[1], xpm())
    elif args[0] == "--theme" and len(args) >= 3 and all(a.isdigit() and int(a) > 0 for a in args[2:]):
        for size in map(int, args[2:]):
            write(os.path.join(args[1], f"{size}x{size}", "apps", "tispad.png"), png(size, rgba(size)))
        write(os.path.join(args[1], "scalable", "apps", "tispad.svg"), svg())
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
