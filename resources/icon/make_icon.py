#!/usr/bin/env python3
"""Draws the TisPad icon and writes it as tispad.xpm (32 x 32, 16-colour palette).

The XPM is the icon's source as the program and the installer use it; this script is
how it was drawn, kept so that a change to the picture is a change to readable code.
Run it from anywhere:  python3 resources/icon/make_icon.py

The picture, back to front: a yellow folder labelled "TIS" in blue letters, a white
sheet in front of it bearing the Thai word "ไทย" in black, a blue pen writing on the
sheet, and a red curved two-way arrow at the lower left. The background is transparent.
"""
import math
import os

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

canvas = [["." for _ in range(SIZE)] for _ in range(SIZE)]


def put(x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        canvas[y][x] = c


def rect(x0, y0, x1, y1, fill, edge=None):
    """Fills the rectangle x0..x1, y0..y1 (inclusive), with an edge colour if given."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            on_edge = x in (x0, x1) or y in (y0, y1)
            put(x, y, edge if (edge and on_edge) else fill)


def stamp(x0, y0, rows, colour):
    """Sets the pixels marked "#" in rows, the first row at y0, the first column at x0."""
    for dy, row in enumerate(rows):
        for dx, ch in enumerate(row):
            if ch == "#":
                put(x0 + dx, y0 + dy, colour)


def segment_distance(px, py, ax, ay, bx, by):
    """The distance of point p from segment a-b, and where along it (0..1) p lies."""
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy)), t


# --- The folder: a tab at the top left, the body below it. ---
rect(5, 3, 13, 5, "y", "o")
rect(4, 5, 30, 21, "y", "o")
for x in range(6, 13):        # the tab opens into the body
    put(x, 5, "y")
for x in range(5, 30):        # the front flap's upper edge
    put(x, 6, "o")

# --- The label "TIS" on the folder, in blue 3 x 5 letters. ---
LETTERS = {
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "S": [".##", "#..", ".#.", "..#", "##."],
}
for i, letter in enumerate("TIS"):
    stamp(13 + 4 * i, 8, LETTERS[letter], "b")

# --- The sheet in front of the folder, with a folded top right corner. ---
x0, y0, x1, y1 = 11, 13, 27, 30
FOLD = 4
behind = [row[:] for row in canvas]
rect(x0, y0, x1, y1, "w", "g")
for v in range(FOLD):            # the corner: cut away above the diagonal, folded below it
    for u in range(FOLD):
        x, y = x1 - FOLD + 1 + u, y0 + v
        if u > v:
            put(x, y, behind[y][x])
        elif u == v or u == 0 or v == FOLD - 1:
            put(x, y, "g")
        else:
            put(x, y, "s")

# Ruled lines for the text still to come.
for y in (26, 28):
    for x in range(x0 + 2, x1 - 1):
        put(x, y, "s")

# --- The word "ไทย" in black: sara ai maimalai, tho thahan, yo yak. ---
THAI = [
    # ไ: a rising flourish above the stem, a small loop at its foot.
    (12, 14, ["#.#.",
              ".##.",
              "..#.",
              "..#.",
              "..#.",
              "..#.",
              "..#.",
              "..##",
              "..##"]),
    # ท: a looped head on the left stem, a hooked right stem.
    (16, 16, ["##.##",
              "###.#",
              ".#..#",
              ".#..#",
              ".#..#",
              ".#..#",
              ".#..#"]),
    # ย: a looped head, a slanting stroke down to the foot, the right stem.
    (22, 16, ["##.#",
              "##.#",
              ".#.#",
              "#..#",
              "#..#",
              "#..#",
              "####"]),
]
for x, y, rows in THAI:
    stamp(x, y, rows, "k")

# --- The blue pen, writing the next line: its nib on the first ruled line. ---
for x in range(x0 + 2, 22):      # what it has written so far
    put(x, 26, "k")
TIP = (22.0, 26.5)
END = (31.5, 19.0)
for y in range(SIZE):
    for x in range(SIZE):
        d, t = segment_distance(x + 0.5, y + 0.5, *TIP, *END)
        if t < 0.12 and d <= 0.7:
            put(x, y, "k")
        elif t < 0.25 and d <= 1.2:
            put(x, y, "s" if d <= 0.7 else "n")
        elif t >= 0.25 and d <= 1.5:
            put(x, y, "b" if d <= 0.8 else "n")

# --- The red two-way arrow: a half circle open to the right, a head at each end. ---
CX, CY, R = 7.0, 22.0, 5.5
for y in range(SIZE):
    for x in range(SIZE):
        px, py = x + 0.5, y + 0.5
        if px > CX:
            continue
        d = abs(math.hypot(px - CX, py - CY) - R)
        if d <= 0.9:
            put(x, y, "r")
        elif d <= 1.6:
            put(x, y, "m")
HEAD = ["#....",
        "##...",
        "#r#..",
        "#rr#.",
        "#rrr#",
        "#rr#.",
        "#r#..",
        "##...",
        "#...."]
for top in (int(CY - R) - 4, int(CY + R) - 4):
    stamp(int(CX), top, HEAD, "m")
    stamp(int(CX), top, [row.replace("#", ".").replace("r", "#") for row in HEAD], "r")


def write_xpm(path):
    used = [c for c in PALETTE if any(c in row for row in canvas)]
    lines = ["/* XPM */",
             "/* TisPad's icon, drawn by make_icon.py in this folder. */",
             "static const char* const tispad_xpm[] = {",
             f'"{SIZE} {SIZE} {len(used)} 1",']
    for c in used:
        colour = PALETTE[c] or "None"
        lines.append(f'"{c} c {colour}",')
    for i, row in enumerate(canvas):
        lines.append('"' + "".join(row) + '"' + ("," if i < SIZE - 1 else ""))
    lines.append("};")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


write_xpm(os.path.join(os.path.dirname(os.path.abspath(__file__)), "tispad.xpm"))
