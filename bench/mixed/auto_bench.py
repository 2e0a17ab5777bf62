#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The time -f auto costs against naming the form it finds, run by run in pairs.

For UTF-8 and TIS-620 Thai text of 1 KiB, 64 MiB and 1 GiB (regular files, converted
to the other form, output to /dev/null), and for 64 MiB of 7-bit mixed text against
-f keymap-mixed, runs `tisconv -f FORM` and `tisconv -f auto` one after the other,
several times, and prints the median time of each, their ratio (goal: at most 1.1)
and the peak memory of each.

usage: auto_bench.py TISCONV MIXED_TEXT [SIZES]   (SIZES like "1K 64M 1G")
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

THAI = "การตั้งค่า Firefox ในระบบ ทดสอบ 1,234 บาท https://example.co.th/หน้า\n"


def run(tisconv, args, work):
    """Seconds and peak memory (KiB, as /usr/bin/time counts it: the program's own)."""
    memory = os.path.join(work, "memory")
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory, tisconv] + args, stdout=null,
                                stderr=null).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"auto_bench.py: tisconv {' '.join(args)} failed")
    return seconds, int(open(memory).read().split()[-1])


def make(path, unit, size):
    """`size` bytes of whole copies of `unit` (whole lines), the rest line feeds."""
    with open(path, "wb") as f:
        written = 0
        while written + len(unit) <= size:
            f.write(unit)
            written += len(unit)
        f.write(b"\n" * (size - written))


def size_of(text):
    return int(text[:-1]) << {"K": 10, "M": 20, "G": 30}[text[-1]]


def main():
    tisconv, mixed = sys.argv[1], sys.argv[2]
    sizes = (sys.argv[3] if len(sys.argv) > 3 else "1K 64M 1G").split()
    cases = []
    with tempfile.TemporaryDirectory(prefix="auto-bench-") as work:
        for size_name in sizes:
            size = size_of(size_name)
            utf8 = THAI.encode("utf-8")
            tis = subprocess.run([tisconv, "-f", "utf8", "-t", "tis620"], input=utf8,
                                 capture_output=True, check=True).stdout
            for form, unit, to in (("utf8", utf8, "tis620"), ("tis620", tis, "utf8")):
                path = os.path.join(work, f"{form}-{size_name}")
                make(path, unit, size)
                cases.append((f"{form} {size_name}", path, form, to, 21 if size < (1 << 20) else 7 if size < (1 << 30) else 3))
        if "64M" in sizes:
            path = os.path.join(work, "mixed-64M")
            with open(mixed, "rb") as f:
                text = f.read(64 << 20)
            make(path, text[: text.rfind(b"\n") + 1], 64 << 20)
            cases.append(("keymap-mixed 64M", path, "keymap-mixed", "utf8", 5))
        print("tisconv -f auto against the form named, paired runs, median seconds (goal: ratio <= 1.1):")
        print(f"  {'input':<18} {'named':>9} {'auto':>9} {'ratio':>6}   peak memory named / auto")
        for name, path, form, to, runs in cases:
            run(tisconv, ["-f", form, "-t", to, path], work)  # warm-up: page cache
            named, auto, named_rss, auto_rss = [], [], 0, 0
            for _ in range(runs):
                t, m = run(tisconv, ["-f", form, "-t", to, path], work)
                named.append(t)
                named_rss = max(named_rss, m)
                t, m = run(tisconv, ["-f", "auto", "-t", to, path], work)
                auto.append(t)
                auto_rss = max(auto_rss, m)
            n, a = statistics.median(named), statistics.median(auto)
            print(f"  {name:<18} {n:>9.4f} {a:>9.4f} {a / n:>6.2f}   {named_rss / 1024:.1f} / {auto_rss / 1024:.1f} MiB")
            os.remove(path)


if __name__ == "__main__":
    main()
