#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the generated font back with fontTools and checks its names: the family on
both platforms, the source's copyright and licence kept, and the notice that it is a
modified version.  check_font_names.py SOURCE.ttf GENERATED.ttf; exit status 1 on failure."""

import sys

from fontTools.ttLib import TTFont

FAMILY = "Thai Keymapped Naro"
PLATFORMS = ((1, 0, 0), (3, 1, 0x409))  # Macintosh Roman English, Windows Unicode English


def main(source_path, font_path):
    source, font = TTFont(source_path), TTFont(font_path)
    font.ensureDecompiled()  # every table reads back
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    expected = {1: FAMILY, 2: "Regular", 4: FAMILY, 6: "ThaiKeymappedNaro", 16: FAMILY, 17: "Regular"}
    for platform in PLATFORMS:
        for name_id, value in expected.items():
            record = font["name"].getName(name_id, *platform)
            expect(record is not None and record.toUnicode() == value,
                   f"name {name_id} on platform {platform}: {record and record.toUnicode()!r}, expected {value!r}")
        for name_id in (0, 13, 14):  # copyright, licence, licence address
            kept, original = font["name"].getName(name_id, *platform), source["name"].getName(name_id, *platform)
            expect(original is not None, f"the source has no name {name_id} on platform {platform}")
            expect(kept is not None and original is not None and kept.toUnicode() == original.toUnicode(),
                   f"name {name_id} on platform {platform} differs from the source's")
        notice = font["name"].getName(10, *platform)
        expect(notice is not None and "modified version of" in notice.toUnicode(),
               f"no modified-version notice on platform {platform}")
    for record in font["name"].names:
        expect(record.nameID not in (1, 3, 4, 6, 16) or "Garuda" not in record.toUnicode(),
               f"name {record.nameID} still names the source: {record.toUnicode()!r}")
    expect(font["OS/2"].usWeightClass == 400 and (font["OS/2"].fsSelection & 0x21) == 0,
           "not a regular weight and style")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
