#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""GNU parallel cutting one large file on line boundaries (--pipepart) and tisconv on each
part, the outputs kept in order (-k), give byte for byte what one tisconv run gives, for
every conversion and for keymap-mixed: tisconv's conversions go line by line, so a corpus
can be split among processes and hosts. Parts of a few KiB, so the file is cut many times,
at every kind of line end.

    check_parallel.py TISCONV
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

# Keymapped Thai words (the keys that type them) and English words, for lines of text.
THAI = ["dkp", "l;ylU", "0yo", "g]jk", "wfh", "mujv", "8iy[", "iud", "vkpk", "r0U", "9y'", "dd"]
ENGLISH = ["Firefox", "the", "https://example.org/a?b=1", "mail@example.com", "2026", "CPU", "v1.2",
           "of", "Linux", "(see", "page)", "42%", "I'm", "don't"]
LINE_ENDS = [b"\r\n", b"\n", b"\r\n", b"\r", b"\n"]


def text(rng, lines, mixed):
    out = []
    for i in range(lines):
        words = []
        for _ in range(rng.randint(0, 14)):
            if mixed:
                words.append(rng.choice(THAI if rng.random() < 0.6 else ENGLISH))
            else:
                words.append(rng.choice(THAI))
        line = " ".join(words).encode()
        if not mixed and rng.random() < 0.05:
            line += bytes([rng.choice([0x7F, 0x80, 0xA0, 0xFF])])  # a code without counterpart
        if rng.random() < 0.01:
            line = line * 400  # a line longer than a part
        out.append(line + rng.choice(LINE_ENDS))
    return b"".join(out)


def run(args, path):
    with open(path, "rb") as f:
        p = subprocess.run(args, stdin=f, capture_output=True)
    return p.returncode, p.stdout, p.stderr


def main(argv):
    tisconv = argv[1]
    parallel = shutil.which("parallel")
    if not parallel:
        print("GNU parallel is missing (apt-get install parallel)", file=sys.stderr)
        return 1
    rng = random.Random(25)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, TMPDIR=work, LC_ALL="C.UTF-8")
        inputs = {"keymap": os.path.join(work, "keymap.txt"), "keymap-mixed": os.path.join(work, "mixed.txt")}
        with open(inputs["keymap"], "wb") as f:
            f.write(text(rng, 6000, False))
        with open(inputs["keymap-mixed"], "wb") as f:
            f.write(text(rng, 6000, True))
        for form in ("tis620", "utf8"):
            inputs[form] = os.path.join(work, form + ".txt")
            with open(inputs["keymap"], "rb") as src, open(inputs[form], "wb") as dst:
                subprocess.run([tisconv, "-f", "keymap", "-t", form], stdin=src, stdout=dst, check=True,
                               stderr=subprocess.DEVNULL)
        cases = [("keymap", "tis620"), ("keymap", "utf8"), ("tis620", "keymap"), ("tis620", "utf8"),
                 ("utf8", "tis620"), ("utf8", "keymap"), ("keymap-mixed", "tis620"), ("keymap-mixed", "utf8")]
        for source, target in cases:
            path = inputs[source]
            command = [tisconv, "-f", source, "-t", target]
            rc, single, _ = run(command + [path], path)
            if rc != 0:
                failures.append(f"{source} -> {target}: one run ended with {rc}")
                continue
            p = subprocess.run([parallel, "--will-cite", "--pipepart", "-a", path, "--block", "8k", "-k", "-j", "4",
                                "--halt", "now,fail=1", " ".join(command)],
                               capture_output=True, env=env)
            if p.returncode != 0:
                failures.append(f"{source} -> {target}: parallel ended with {p.returncode}: "
                                f"{p.stderr.decode(errors='replace')[:300]}")
            elif p.stdout != single:
                at = next((i for i in range(min(len(p.stdout), len(single))) if p.stdout[i] != single[i]),
                          min(len(p.stdout), len(single)))
                failures.append(f"{source} -> {target}: parallel's output differs from one run's at byte {at} "
                                f"({len(p.stdout)} bytes against {len(single)})")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
