#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Accuracy of -f keymap-mixed and -f auto on sources of Thai text, each measured alone.

Each source gives strings as they stand in it (placeholders, tags and format codes
left in, Latin names, numbers), one string a line, typed as a user of the keymapped
font types them (Thai at its keys; the signs the font holds, against Thai, in that
font in four lines of five). For each source this prints, for keymap-mixed (the
splitter, through bench_mixed_accuracy) and for auto (tisconv -f auto on the whole
file, and on each line as an input of its own, its output read back into labels):
runs right, codes right, English words converted per 1,000, Thai runs left per 1,000
and lines right; then the mean and the worst over the sources.

Sources (Debian packages, fetched with apt-get download and unpacked, not installed):
  firefox      the browser's Thai translation (firefox-esr-l10n-th): only the strings
               of the evaluation half, as the weights were fitted on the other half
  thunderbird  the mail client's Thai translation (thunderbird-l10n-th): the strings
               that the browser's translation does not hold; never fitted on
  cldr         the Thai locale data of the Unicode CLDR (unicode-cldr-core): names of
               languages, countries, months, date and number patterns; never fitted on
  glibc        the Thai locale of the C library (the locales package's th_TH source):
               day and month names and their abbreviations; never fitted on
  chromium     the other browser's Thai translation (chromium-l10n: locales/th.pak,
               the strings that hold Thai); never fitted on
  hunspell     the Thai spelling dictionary (hunspell-th: th_TH.dic), one word a line:
               only the words of the evaluation half, as the tuning corpus holds the
               other half
(leave_one_out.py fits without each in turn; train_weights.sh fits the shipped weights
on all of them.)

usage: held_out.py TISCONV ACCURACY CACHE_DIR [--lines N] [--seed S] [--only NAME]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import zipfile
from html import unescape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402

THAI = re.compile("[\u0e01-\u0e5b]")


def fetch(cache, package):
    """The folder the package is unpacked into (its own, so that sources stay apart)."""
    os.makedirs(cache, exist_ok=True)
    root = os.path.join(cache, "root-" + package)
    make_corpus.unpack(cache, package, root, os.path.join(cache, package + ".unpacked-alone"))
    return root


def find(root, name, where):
    """The path of the file `name` under `root`, whose folder ends in `where` (if given);
    the run ends with a message when there is none."""
    path = None
    for d, _, files in os.walk(root):
        if name in files and d.endswith(where):
            path = os.path.join(d, name)
    if not path:
        sys.exit(f"held_out.py: no {os.path.join(where, name) if where else name} in {os.path.basename(root)}")
    return path


def mozilla_strings(root):
    """The Thai values of a language pack's .ftl, .properties and .dtd files, as they stand."""
    values = []
    for d, _, files in os.walk(root):
        for f in files:
            if not f.endswith(".xpi"):
                continue
            with zipfile.ZipFile(os.path.join(d, f)) as z:
                for name in sorted(z.namelist()):
                    text = None
                    if name.endswith((".ftl", ".properties", ".dtd")):
                        text = z.read(name).decode("utf-8", "replace")
                    if text is None:
                        continue
                    if name.endswith(".dtd"):
                        values += re.findall(r'<!ENTITY\s+\S+\s+"([^"]*)"', text)
                        continue
                    for line in text.splitlines():
                        if line.lstrip().startswith("#") or "->" in line:
                            continue
                        m = re.match(r"\s*(?:\*?\[[^\]]*\]\s*|\.?[-\w.]+\s*=\s*)(.*)$", line)
                        if not m and line.startswith("    "):
                            m = re.match(r"\s*(.*)$", line)
                        if m:
                            values.append(m.group(1).strip())
    out = []
    for v in values:
        v = v.replace("\\n", " ").strip()
        # Access-key marks (&ไฟล์) are no part of the text; entities (&amp;) are.
        v = re.sub(r"&(?![A-Za-z]+;|#[0-9]+;|#x[0-9A-Fa-f]+;)(?=\S)", "", v)
        if THAI.search(v) and len(v) > 1:
            out.append(v)
    return sorted(set(out))


def cldr_strings(root):
    path = find(root, "th.xml", os.path.join("common", "main"))
    text = open(path, encoding="utf-8").read()
    return sorted({unescape(v).strip() for v in re.findall(r">([^<>]+)<", text) if THAI.search(v)})


def glibc_strings():
    path = "/usr/share/i18n/locales/th_TH"
    if not os.path.exists(path):
        return []
    text = open(path, encoding="utf-8", errors="replace").read()
    # The time section: the names of days and months, their abbreviations, formats.
    start, end = text.find("\nLC_TIME"), text.find("\nEND LC_TIME")
    text = text[start:end] if 0 <= start < end else ""
    strings = re.findall(r'"((?:<U[0-9A-Fa-f]{4,8}>|[ -!#-~])+)"', text)
    decoded = [re.sub(r"<U([0-9A-Fa-f]{4,8})>", lambda m: chr(int(m.group(1), 16)), s) for s in strings]
    return sorted({s.strip() for s in decoded if THAI.search(s)})


def chromium_strings(root):
    """The Thai strings of a pak file of the browser's locales (format 5: a table of
    resource offsets, UTF-8 text)."""
    import struct
    path = find(root, "th.pak", "locales")
    data = open(path, "rb").read()
    version, = struct.unpack("<I", data[:4])
    if version != 5:
        sys.exit(f"held_out.py: th.pak is of format {version}, not 5")
    _, count, _ = struct.unpack("<IHH", data[4:12])
    offsets = [struct.unpack("<HI", data[12 + 6 * i:18 + 6 * i])[1] for i in range(count + 1)]
    out = set()
    for i in range(count):
        try:
            text = data[offsets[i]:offsets[i + 1]].decode("utf-8")
        except UnicodeDecodeError:
            continue
        text = " ".join(text.split("\n")).strip()
        # Access-key marks (&ไฟล์) are no part of the text; && is an ampersand.
        text = re.sub(r"&(?!&|[A-Za-z]+;|#[0-9]+;|#x[0-9A-Fa-f]+;)(?=\S)", "", text.replace("&&", "\0")).replace("\0", "&")
        if THAI.search(text) and len(text) > 1:
            out.add(text)
    return sorted(out)


def hunspell_words(root):
    path = find(root, "th_TH.dic", "")
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")[1:]
    words = {w.split("/")[0].strip() for w in lines if THAI.search(w)}
    # The tuning corpus holds the words of the other half.
    return sorted(w for w in words if make_corpus.normalise(w) == w and make_corpus.in_half(w, "eval"))


def sources(cache):
    firefox = mozilla_strings(fetch(cache, "firefox-esr-l10n-th"))
    thunderbird = mozilla_strings(fetch(cache, "thunderbird-l10n-th"))
    seen = set(firefox)
    return [
        ("firefox", [s for s in firefox if make_corpus.in_half(s, "eval")]),
        ("thunderbird", [s for s in thunderbird if s not in seen]),
        ("cldr", cldr_strings(fetch(cache, "unicode-cldr-core"))),
        ("glibc", glibc_strings()),
        ("chromium", chromium_strings(fetch(cache, "chromium-l10n"))),
        ("hunspell", hunspell_words(fetch(cache, "hunspell-th"))),
    ]


def write_corpus(prefix, strings, rng, most):
    rng.shuffle(strings)
    made = 0
    with open(prefix + ".txt", "w", encoding="ascii", newline="\n") as text, \
            open(prefix + ".truth", "w", encoding="ascii", newline="\n") as truth, \
            open(prefix + ".utf8", "w", encoding="utf-8", newline="\n") as utf8:
        for s in strings:
            s = make_corpus.normalise(s)
            if not s or not s.strip():
                continue
            line = make_corpus.Line()
            line.thai(s)
            r = line.render(rng)
            if not r or not r[0].strip():
                continue
            text.write(r[0] + "\n")
            truth.write(r[1] + "\n")
            utf8.write(r[2] + "\n")
            made += 1
            if made == most:
                break
    return made


# Each keymapped code as the keymapped font shows it.
KEY_CHAR = {chr(k): (chr(0x0E00 + t - 0xA0) if t > 0xA0 else chr(t)) for k, t in make_corpus.KEY_TO_TIS.items()}


def labels_of_output(line, out):
    """The labels of one input line read back from tisconv's UTF-8 output of it."""
    labels, j = [], 0
    for c in line:
        o = out[j] if j < len(out) else ""
        j += 1
        if c <= " " or c >= "\x7f":
            labels.append(".")
        elif c in KEY_CHAR and o == KEY_CHAR[c]:
            labels.append("T")
        elif o == c:
            labels.append("A")
        else:
            labels.append("?")  # out of step: counted wrong
    return "".join(labels)


def auto_labels(tisconv, prefix, per_line, work):
    lines = open(prefix + ".txt", encoding="ascii").read().split("\n")[:-1]
    if per_line:
        # Each line an input of its own: one file a line, all given to one run, which
        # reads each file on its own.
        files = []
        for i, line in enumerate(lines):
            path = os.path.join(work, f"line{i:06d}")
            with open(path, "w", encoding="ascii", newline="\n") as f:
                f.write(line + "\n")
            files.append(path)
        out = subprocess.run([tisconv, "-f", "auto", "-t", "utf8"] + files, capture_output=True).stdout
        for path in files:
            os.remove(path)
    else:
        out = subprocess.run([tisconv, "-f", "auto", "-t", "utf8", prefix + ".txt"], capture_output=True).stdout
    outs = out.decode("utf-8", "replace").split("\n")
    path = prefix + (".auto-lines" if per_line else ".auto-file")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        for i, line in enumerate(lines):
            f.write(labels_of_output(line, outs[i] if i < len(outs) else "") + "\n")
    return path


FIGURES = [("runs right", r"runs right .*?([0-9.]+) %"), ("codes right", r"codes right .*?([0-9.]+) %"),
           ("English/1000", r"English words converted .*?([0-9.]+) per 1000"),
           ("Thai left/1000", r"Thai runs left, per 1000 .*?([0-9.]+)\s*$"),
           ("lines right", r"lines right .*?([0-9.]+) %")]


def figures(accuracy, prefix, decided=None):
    args = [accuracy, prefix] + (["--decided", decided] if decided else [])
    text = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    values = []
    for _, pattern in FIGURES:
        m = re.search(pattern, text, re.M)
        values.append(float(m.group(1)) if m else float("nan"))
    return values


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("tisconv")
    p.add_argument("accuracy")
    p.add_argument("cache")
    p.add_argument("--lines", type=int, default=6000, help="most lines a source")
    p.add_argument("--seed", type=int, default=5)
    p.add_argument("--only")
    args = p.parse_args()
    rng = random.Random(args.seed)
    rows = []
    with tempfile.TemporaryDirectory(prefix="mixed-held-out-") as work:
        for name, strings in sources(args.cache):
            if args.only and name != args.only:
                continue
            prefix = os.path.join(work, name)
            made = write_corpus(prefix, strings, rng, args.lines)
            if made == 0:
                print(f"{name}: no lines")
                continue
            rows.append((name, made, "keymap-mixed", figures(args.accuracy, prefix)))
            rows.append((name, made, "auto, whole file",
                         figures(args.accuracy, prefix, auto_labels(args.tisconv, prefix, False, work))))
            rows.append((name, made, "auto, each line",
                         figures(args.accuracy, prefix, auto_labels(args.tisconv, prefix, True, work))))
    header = f"{'source':<12} {'lines':>6}  {'read as':<17}" + "".join(f"{n:>15}" for n, _ in FIGURES)
    print("Held-out sources, strings as they stand (runs, codes and lines right in %):")
    print(header)
    for name, made, how, values in rows:
        print(f"{name:<12} {made:>6}  {how:<17}" + "".join(f"{v:>15.3f}" if "/1000" not in n else f"{v:>15.2f}"
                                                         for (n, _), v in zip(FIGURES, values)))
    for how in ("keymap-mixed", "auto, whole file", "auto, each line"):
        sel = [v for _, _, h, v in rows if h == how]
        if not sel:
            continue
        mean = [sum(col) / len(col) for col in zip(*sel)]
        worst = [min(col) if "/1000" not in n else max(col) for (n, _), col in zip(FIGURES, zip(*sel))]
        for label, vals in (("mean", mean), ("worst", worst)):
            print(f"{label:<12} {'':>6}  {how:<17}" + "".join(f"{v:>15.3f}" if "/1000" not in n else f"{v:>15.2f}"
                                                             for (n, _), v in zip(FIGURES, vals)))


if __name__ == "__main__":
    main()
