# SPDX-License-Identifier: MIT
"""The user guide's screenshots are those a fresh run of scripts/screenshot.sh takes.

    screenshots_current.py SOURCE_DIR BUILD_DIR

Takes them anew into a temporary folder and compares each with the committed one: the
sizes must be equal and at most a small share of the pixels may differ noticeably (the
caret blinks). Regenerate them with `make screenshot` when the window changes.
"""

import os
import subprocess
import sys
import tempfile

NAMES = ["screenshot.png", "screenshot-menu.png"]
FUZZ = "10%"         # a pixel counts as different past this colour distance
MAX_SHARE = 0.005    # of the pixels


def size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True, text=True)
    return tuple(int(v) for v in out.stdout.split())


def main():
    source, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="tispad-screenshots-") as fresh:
        subprocess.run(["bash", os.path.join(source, "scripts", "screenshot.sh"), build, fresh], check=True,
                       timeout=120, stdout=subprocess.DEVNULL)
        failed = False
        for name in NAMES:
            committed, taken = os.path.join(source, "docs", name), os.path.join(fresh, name)
            if size(committed) != size(taken):
                print(f"{name}: committed {size(committed)}, a fresh run gives {size(taken)}")
                failed = True
                continue
            result = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, committed, taken, "null:"],
                                    capture_output=True, text=True)
            differing = float(result.stderr.split()[0])
            w, h = size(committed)
            share = differing / (w * h)
            print(f"{name}: {int(differing)} of {w * h} pixels differ ({share:.2%})")
            if share > MAX_SHARE:
                failed = True
        if failed:
            print("the committed screenshots are out of date: run `make screenshot`")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
