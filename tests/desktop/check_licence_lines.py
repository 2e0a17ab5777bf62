#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every source file of the tree names its licence in an SPDX line among its first three
lines: the C++ sources and headers, the Python and shell scripts, the CMake files and the
makefiles. Build folders, the Debian build's own folders and generated files are not
sources. Usage: check_licence_lines.py SOURCE_DIR"""
import os
import re
import sys

SOURCE = re.compile(r"\.(cpp|h|py|sh|cmake)$|^(CMakeLists\.txt|Makefile|rules|run)$")
SKIPPED_TOP = re.compile(r"^(\.git|build.*|out.*|obj-.*)$")


def sources(root):
    for folder, subfolders, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            subfolders[:] = [d for d in subfolders if not SKIPPED_TOP.match(d)]
        elif rel == "debian":
            subfolders[:] = [d for d in subfolders if d == "source"]
        subfolders[:] = [d for d in subfolders if d != "__pycache__"]
        for name in names:
            if not SOURCE.search(name):
                continue
            if name == "rules" and rel != "debian":
                continue
            if name == "run" and rel != ".ci":
                continue
            yield os.path.join(folder, name)


def main():
    root = sys.argv[1]
    missing = []
    count = 0
    for path in sources(root):
        count += 1
        with open(path, encoding="utf-8", errors="replace") as f:
            head = "".join(f.readline() for _ in range(3))
        if "SPDX-License-Identifier: MIT" not in head:
            missing.append(os.path.relpath(path, root))
    if count < 100:
        print(f"only {count} source files found under {root}: wrong folder?")
        return 1
    for path in sorted(missing):
        print(f"{path}: no 'SPDX-License-Identifier: MIT' line among its first three lines")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
