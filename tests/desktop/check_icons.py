#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The icon's files agree with its design: the committed 32 x 32 XPM is what make_icon.py
draws now, and the theme's SVG, drawn by rsvg-convert, looks like the theme's PNG of the
same size.

    check_icons.py MAKE_ICON.py TISPAD.xpm THEME_DIR; exit status 1 on failure."""

import os
import subprocess
import sys
import tempfile


def main(script, xpm, theme):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        drawn = os.path.join(scratch, "tispad.xpm")
        subprocess.run([sys.executable, script, "--xpm", drawn], check=True)
        with open(drawn, "rb") as a, open(xpm, "rb") as b:
            if a.read() != b.read():
                failures.append(f"{xpm} is not what {script} draws: rerun it")
        svg = os.path.join(theme, "scalable", "apps", "tispad.svg")
        for size in (48, 256):
            rendered = os.path.join(scratch, f"{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", rendered, svg], check=True)
            png = os.path.join(theme, f"{size}x{size}", "apps", "tispad.png")
            # Pixels that differ by more than a third, counted by ImageMagick.
            compare = subprocess.run(["compare", "-metric", "AE", "-fuzz", "33%", rendered, png, "null:"],
                                     capture_output=True, text=True)
            try:
                differing = float(compare.stderr.split()[0])
            except (IndexError, ValueError):
                failures.append(f"compare failed on {rendered} and {png}: {compare.stderr}")
                continue
            if differing > size * size / 100:
                failures.append(f"the SVG at {size} px differs from {png} in {differing:g} pixels")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
