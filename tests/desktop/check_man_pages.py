#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The manual pages as man shows them: each renders without a warning, and the options
of tisconv(1) are those of `tisconv --help`, each with the same value name, and each in
the usage lines of --help and in the SYNOPSIS.

    check_man_pages.py TISCONV tispad.1 tisconv.1; exit status 1 on failure."""

import os
import re
import subprocess
import sys

# An option tag: "-f, --from=FROM", "--strict", "-l, --list".
ONE = r"(?:-[A-Za-z]|--[a-z][a-z-]*)(?:=[A-Z]+)?"
TAG = re.compile(rf"^\s+({ONE}(?:, {ONE})*)(?:\s|$)")


def tags(lines):
    return sorted(m.group(1) for m in map(TAG.match, lines) if m)


def rendered(page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200", MANPAGER="cat", PAGER="cat")
    env.pop("MAN_KEEP_FORMATTING", None)
    out = subprocess.run(["man", "-E", "UTF-8", "-l", page], env=env, check=True,
                         capture_output=True, text=True).stdout
    out = re.sub(".\b", "", out)  # overstriking for bold and underline
    return out.replace("\u2010", "-").replace("\u2212", "-")


def main(tisconv, pages):
    failures = []
    for page in pages:
        check = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                               env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True, text=True)
        if check.returncode != 0 or check.stderr:
            failures.append(f"{page}: man reports ({check.returncode}):\n{check.stderr}")

    page = next(p for p in pages if os.path.basename(p) == "tisconv.1")
    text = rendered(page)
    section = re.search(r"^OPTIONS\n(.*?)^\S", text, re.S | re.M)
    if not section:
        failures.append(f"{page}: no OPTIONS section")
    else:
        help_text = subprocess.run([tisconv, "--help"], check=True, capture_output=True, text=True).stdout
        in_help, in_page = tags(help_text.splitlines()), tags(section.group(1).splitlines())
        if not in_help:
            failures.append("tisconv --help lists no option")
        for tag in sorted(set(in_help) - set(in_page)):
            failures.append(f"tisconv --help has {tag!r}, {page} has not")
        for tag in sorted(set(in_page) - set(in_help)):
            failures.append(f"{page} has {tag!r}, tisconv --help has not")
        # Every option but --help and --version is in the usage lines of --help and in
        # the SYNOPSIS, by its short or its long name.
        usage = help_text.split("\n\n")[0].split("Converts")[0]
        synopsis = re.search(r"^SYNOPSIS\n(.*?)^\S", text, re.S | re.M)
        synopsis = synopsis.group(1) if synopsis else ""
        for tag in in_help:
            names = [n.split("=")[0] for n in tag.split(", ")]
            if "--help" in names or "--version" in names:
                continue
            mentioned = lambda where: any(re.search(rf"(?<![\w-]){re.escape(n)}(?![\w-])", where) for n in names)
            if not mentioned(usage):
                failures.append(f"the usage lines of tisconv --help leave out {tag!r}")
            if not mentioned(synopsis):
                failures.append(f"the SYNOPSIS of {page} leaves out {tag!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
