#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The layer check of cmake/layers.cmake refuses the includes that climb out of the
resources/ split and passes the ones the layers allow, on small trees made here.

    check_layers.py CMAKE LAYERS_CMAKE
"""
import os
import subprocess
import sys
import tempfile

# (file, its include, refused?)
CASES = [
    # A generator reads convert/, never the platform layer.
    ("resources/generators/charmap.cpp", "platform/text_mapping.h", True),
    ("resources/generators/charmap.cpp", "convert/glyph_map.h", False),
    # The texts moved: a header directly under resources/ is refused.
    ("platform/qt/main_window.cpp", "resources/messages.h", True),
    ("platform/qt/main_window.cpp", "resources/runtime/messages.h", False),
    ("files/file_io.cpp", "resources/runtime/messages.h", False),
    # Nothing the programs run includes a generator.
    ("platform/qt/icon.cpp", "resources/generators/tool.h", True),
    ("app/commands.cpp", "resources/generators/tool.h", True),
    # The runtime texts include nothing.
    ("resources/runtime/messages.h", "convert/tables.h", True),
]


def check(cmake, layers, source, header):
    with tempfile.TemporaryDirectory() as tree:
        path = os.path.join(tree, source)
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            f.write(f'#include "{header}"\n')
        stamp = os.path.join(tree, "stamp")
        run = subprocess.run([cmake, f"-DSOURCE_DIR={tree}", f"-DSTAMP={stamp}", "-P", layers],
                             capture_output=True, text=True)
        return run.returncode != 0, run.stderr


def main(argv):
    cmake, layers = argv[1:3]
    failures = []
    for source, header, refused in CASES:
        got, err = check(cmake, layers, source, header)
        if got != refused:
            failures.append(f"{source} including {header}: {'refused' if got else 'passed'} "
                            f"(expected {'refused' if refused else 'passed'}) {err.strip()}")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
