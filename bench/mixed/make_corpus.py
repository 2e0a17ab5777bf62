#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the corpus of mixed keymapped-Thai / ASCII text for the accuracy benchmark.

Sources, all public text that Debian packages ship:
  - Thai sentences: the Thai translation of Firefox's interface (firefox-esr-l10n-th),
    with the Latin names and the values of its placeholders as they would stand in a
    document (brand names, host names, counts, file names);
  - Thai words: the Thai hunspell word list (hunspell-th);
  - English words: the wamerican word list; English sentences: the licence texts of
    /usr/share/common-licenses (base-files);
  - URLs, e-mail addresses, numbers, dates, file names and identifiers made from these.
The .deb files are fetched with `apt-get download` and unpacked with `dpkg-deb -x`
into the cache folder, so nothing gets installed (the Firefox translation would pull in
the whole browser).

Every source is cut in two halves by a hash of each item: --half tune and --half eval
never share a Thai sentence, a word or a licence, so weights tuned on one are reported
on the other. Lines are mixed in the proportions of LINE_KINDS below.

Writes, for N lines:
  OUT.txt    the input: keymapped Thai and real ASCII, LF line ends
  OUT.truth  per line, one label per byte: T (keymapped Thai), A (real ASCII), or
             . (a space or a code both readings give alike)
  OUT.utf8   the right conversion, as UTF-8
With --bytes B instead of a truth, writes only OUT.txt of at least B bytes.
"""
import argparse
import hashlib
import os
import random
import re
import subprocess
import sys
import zipfile

PACKAGES = ["firefox-esr-l10n-th", "hunspell-th", "wamerican"]

# The keymapped code of each TIS-620 character (the keyboard of the keymapped font):
# written out here from the character table, apart from the converter's own.
KEY_TO_TIS = {
    0x22: 0xF1, 0x23: 0xF2, 0x24: 0xF3, 0x25: 0xF4, 0x26: 0xD9, 0x27: 0xDF, 0x28: 0xF5, 0x29: 0xF6,
    0x2A: 0x2E, 0x2B: 0xAB, 0x2C: 0xC1, 0x2D: 0xA2, 0x2E: 0xE3, 0x2F: 0xBD, 0x30: 0xA8, 0x31: 0xE5,
    0x32: 0x2F, 0x33: 0xEF, 0x34: 0xC0, 0x35: 0xB6, 0x36: 0xD8, 0x37: 0xD6, 0x38: 0xA4, 0x39: 0xB5,
    0x3A: 0xA7, 0x3B: 0xC7, 0x3C: 0xB2, 0x3D: 0xF8, 0x3E: 0xCC, 0x3F: 0xC6, 0x40: 0xBA, 0x41: 0xC4,
    0x42: 0xDA, 0x43: 0xA9, 0x44: 0xAF, 0x45: 0xAE, 0x46: 0xE2, 0x47: 0xAC, 0x48: 0xE7, 0x49: 0xB3,
    0x4A: 0xEB, 0x4B: 0xC9, 0x4C: 0xC8, 0x4D: 0x3F, 0x4E: 0xEC, 0x4F: 0xCF, 0x50: 0xAD, 0x51: 0xF0,
    0x52: 0xB1, 0x53: 0xA6, 0x54: 0xB8, 0x55: 0xEA, 0x56: 0xCE, 0x57: 0x22, 0x58: 0x29, 0x59: 0xED,
    0x5A: 0x28, 0x5B: 0xC5, 0x5C: 0xFB, 0x5D: 0xA3, 0x5E: 0xAA, 0x5F: 0xEE, 0x60: 0xB0, 0x61: 0xBF,
    0x62: 0xD4, 0x63: 0xE1, 0x64: 0xA1, 0x65: 0xD3, 0x66: 0xB4, 0x67: 0xE0, 0x68: 0xE9, 0x69: 0xC3,
    0x6A: 0xE8, 0x6B: 0xD2, 0x6C: 0xCA, 0x6D: 0xB7, 0x6E: 0xD7, 0x6F: 0xB9, 0x70: 0xC2, 0x71: 0xE6,
    0x72: 0xBE, 0x73: 0xCB, 0x74: 0xD0, 0x75: 0xD5, 0x76: 0xCD, 0x77: 0xE4, 0x78: 0xBB, 0x79: 0xD1,
    0x7A: 0xBC, 0x7B: 0x2C, 0x7C: 0xF9, 0x7D: 0xA5, 0x7E: 0xF7,
}
# Unicode character -> keymapped code, for the Thai characters and the seven ASCII
# signs that the keymapped font holds at other codes.
UNI_TO_KEY = {}
for k, t in KEY_TO_TIS.items():
    UNI_TO_KEY[chr(0x0E00 + t - 0xA0) if t > 0xA0 else chr(t)] = chr(k)
KEYMAPPED_SIGNS = set('"(),./?')

# (kind, share of the lines): a judgement of what legacy Thai office documents hold:
# mostly Thai prose with names, numbers and the odd English term, some English,
# lists and tables, addresses, and a little technical text.
LINE_KINDS = [
    ("thai_sentence", 55), ("thai_with_english", 8), ("english_sentence", 9),
    ("english_with_thai", 4), ("list_row", 9), ("address", 5), ("short", 6), ("technical", 4),
]


def unpack(cache, package, root, stamp):
    """Unpacks the package (downloaded into `cache` with apt-get download, unless it is
    there) into `root`, once: `stamp` marks that it was."""
    if os.path.exists(stamp):
        return
    debs = [f for f in os.listdir(cache) if f.startswith(package + "_") and f.endswith(".deb")]
    if not debs:
        r = subprocess.run(["apt-get", "download", package], cwd=cache, capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"{os.path.basename(sys.argv[0])}: apt-get download {package} failed "
                     f"(run apt-get update first?):\n{r.stderr}")
        debs = [f for f in os.listdir(cache) if f.startswith(package + "_") and f.endswith(".deb")]
    subprocess.run(["dpkg-deb", "-x", os.path.join(cache, debs[0]), root], check=True)
    open(stamp, "w").close()


def fetch(cache):
    os.makedirs(cache, exist_ok=True)
    root = os.path.join(cache, "root")
    for package in PACKAGES:
        unpack(cache, package, root, os.path.join(cache, package + ".unpacked"))
    return root


def half_of(item):
    return "tune" if hashlib.sha1(item.encode()).digest()[0] % 2 == 0 else "eval"


def in_half(item, half):
    """Whether `item` belongs to `half`: tune or eval, or tune-a or tune-b, the two parts
    of the tuning half (for choosing how to fit on one part and checking on the other,
    on items the fit never saw, without the evaluation half)."""
    digest = hashlib.sha1(item.encode()).digest()
    if half in ("tune", "eval"):
        return half_of(item) == half
    return half_of(item) == "tune" and "ab"[digest[1] % 2] == half[-1]


PUNCT_MAP = {"\u201c": '"', "\u201d": '"', "\u2018": "'", "\u2019": "'", "\u2026": "...", "\u2014": "-",
             "\u2013": "-", "\u00a0": " ", "\u200b": ""}


def normalise(text):
    out = []
    for c in text:
        c = PUNCT_MAP.get(c, c)
        out.append(c)
    text = "".join(out)
    for c in text:
        if not (" " <= c <= "~" or ("\u0e01" <= c <= "\u0e5b" and c in UNI_TO_KEY)):
            return None
    return text


def thai_sentences(root, rng):
    xpi = None
    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith(".xpi"):
                xpi = os.path.join(d, f)
    terms = {}
    values = []
    with zipfile.ZipFile(xpi) as z:
        for name in sorted(z.namelist()):
            if not (name.endswith(".ftl") or name.endswith(".properties")):
                continue
            for line in z.read(name).decode("utf-8", "replace").splitlines():
                if line.lstrip().startswith("#") or "->" in line:
                    continue
                m = re.match(r"\s*(?:\*?\[[^\]]*\]\s*|\.?[-\w.]+\s*=\s*)(.*)$", line)
                if not m and line.startswith("    "):
                    m = re.match(r"\s*(.*)$", line)
                if not m:
                    continue
                value = m.group(1).strip()
                tm = re.match(r"(-[\w-]+)\s*=\s*(.+)$", line)
                if tm and re.fullmatch(r"[A-Za-z ]+", tm.group(2).strip()):
                    terms[tm.group(1)] = tm.group(2).strip()
                if re.search("[\u0e01-\u0e5b]", value) and len(value) > 1:
                    values.append(value)
    return terms, sorted(set(values))


def fill(value, terms, rng, words):
    def term(m):
        name = m.group(1)
        if name in terms:
            return terms[name]
        if "brand" in name or "firefox" in name:
            return rng.choice(["Firefox", "Firefox", "Mozilla Firefox", "Firefox ESR"])
        if "vendor" in name or "mozilla" in name:
            return "Mozilla"
        return " ".join(p.capitalize() for p in name.strip("-").split("-")[:2])

    def variable(m):
        name = m.group(1).lower()
        if any(k in name for k in ("host", "domain", "origin", "site")):
            return rng.choice(words).lower().strip("'s") + rng.choice([".com", ".org", ".co.th", ".net"])
        if any(k in name for k in ("url", "link", "uri")):
            return make_url(rng, words)
        if any(k in name for k in ("count", "num", "total", "tab", "pid", "usage", "size", "amount", "percent")):
            return make_number(rng)
        if "path" in name or "file" in name:
            return make_file_name(rng, words)
        if "shortcut" in name or "key" in name:
            return rng.choice(["Ctrl+S", "Ctrl+Shift+P", "Alt+F4", "F11", "Ctrl+T"])
        return rng.choice(words).capitalize()

    value = re.sub(r"\{\s*(-[\w-]+)[^}]*\}", term, value)
    value = re.sub(r"\{\s*\$(\w+)\s*\}", variable, value)
    value = re.sub(r"%(?:\d\$)?(?:0\d)?[SsDdu]", lambda m: variable(re.match(r"(.*)", "count" if m.group(0)[-1] in "dDu" else "name")), value)
    # The translation's "\n" escapes stand for line breaks: the text goes on after a space.
    value = value.replace("\\n", " ")
    if "{" in value or "}" in value or "<" in value or "&" in value:
        return None
    return normalise(value)


def make_number(rng):
    r = rng.random()
    if r < 0.4:
        return str(rng.randint(0, 999))
    if r < 0.6:
        return f"{rng.randint(1000, 999999):,}"
    if r < 0.75:
        return f"{rng.randint(0, 999)}.{rng.randint(0, 99):02d}"
    if r < 0.85:
        return f"{rng.randint(1, 100)}%"
    if r < 0.95:
        return f"{rng.randint(1, 28)}/{rng.randint(1, 12)}/{rng.randint(1990, 2030)}"
    return f"{rng.randint(0, 23)}:{rng.randint(0, 59):02d}"


def word_for_name(rng, words):
    return re.sub("[^a-z]", "", rng.choice(words).lower()) or "site"


def make_url(rng, words):
    host = word_for_name(rng, words) + rng.choice([".com", ".org", ".co.th", ".ac.th", ".go.th", ".net"])
    r = rng.random()
    if r < 0.5:
        return "https://" + ("www." if rng.random() < 0.5 else "") + host + "/" + word_for_name(rng, words)
    if r < 0.8:
        return "www." + host
    return "http://" + host + "/" + word_for_name(rng, words) + "/" + make_file_name(rng, words)


def make_email(rng, words):
    return word_for_name(rng, words) + rng.choice(["", ".", "_"]) + word_for_name(rng, words)[:4] + "@" + \
        word_for_name(rng, words) + rng.choice([".com", ".co.th", ".ac.th", ".org"])


def make_file_name(rng, words):
    return word_for_name(rng, words) + rng.choice([".txt", ".doc", ".pdf", ".xls", ".jpg", ".html", ".TXT"])


def make_identifier(rng, words):
    a, b = word_for_name(rng, words), word_for_name(rng, words)
    r = rng.random()
    if r < 0.4:
        return a + "_" + b
    if r < 0.7:
        return a + b.capitalize() + "()"
    return a[:5] + str(rng.randint(1, 99))


class Line:
    """A line being built: its text (Unicode, Thai as Thai) and a label per character."""

    def __init__(self):
        self.parts = []  # (text, kind): kind "T" Thai text, "A" ASCII text

    def thai(self, text):
        self.parts.append((text, "T"))

    def ascii(self, text):
        self.parts.append((text, "A"))

    def space(self):
        if self.parts:
            self.parts.append((" ", "A"))

    def render(self, rng):
        """Returns (input bytes, labels, UTF-8 output) or None."""
        chars, kinds = [], []
        for text, kind in self.parts:
            for c in text:
                chars.append(c)
                kinds.append(kind if not ("\u0e01" <= c <= "\u0e5b") else "T")
        # The Latin letters and digits of a Thai text are real ASCII; Thai characters
        # are keymapped. A run of the signs the keymapped font holds is typed in that
        # font when it stands against Thai and not against Latin, by writers who keep
        # to the Thai font (four in five lines); by the others in the Latin font.
        keep_thai_font = rng.random() < 0.8
        out, labels = [], []
        n = len(chars)
        i = 0
        while i < n:
            c = chars[i]
            if "\u0e01" <= c <= "\u0e5b":
                out.append(UNI_TO_KEY[c])
                labels.append("T")
                i += 1
                continue
            if c in " !":
                out.append(c)
                labels.append(".")
                i += 1
                continue
            if not c.isascii():
                return None
            if c in KEYMAPPED_SIGNS or c == "!":
                e = i
                while e < n and (chars[e] in KEYMAPPED_SIGNS or chars[e] == "!"):
                    e += 1
                prev = chars[i - 1] if i else " "
                nxt = chars[e] if e < n else " "
                near_thai = "\u0e01" <= prev <= "\u0e5b" or "\u0e01" <= nxt <= "\u0e5b"
                near_latin = prev.isascii() and prev.isalnum() or nxt.isascii() and nxt.isalnum()
                thai_font = near_thai and not near_latin and keep_thai_font and kinds[i] == "T"
                for c in chars[i:e]:
                    if c == "!":
                        out.append(c)
                        labels.append(".")
                    elif thai_font:
                        out.append(UNI_TO_KEY[c])
                        labels.append("T")
                    else:
                        out.append(c)
                        labels.append("A")
                i = e
                continue
            out.append(c)
            labels.append("A")
            i += 1
        return "".join(out), "".join(labels), "".join(chars)


def thai_digits(text, rng):
    """Writes the numbers that stand apart from Latin letters in Thai digits, in one line of four."""
    if rng.random() < 0.25:
        return re.sub(r"(?<![A-Za-z0-9#_.-])[0-9]+(?:[,.:/][0-9]+)*(?![A-Za-z0-9_])",
                      lambda m: "".join(chr(0x0E50 + int(c)) if c.isdigit() else c for c in m.group(0)), text)
    return text


def build(args):
    rng = random.Random(args.seed)
    root = fetch(args.cache)
    terms, values = thai_sentences(root, rng)
    values = [v for v in values if in_half(v, args.half)]
    dic = os.path.join(root, "usr/share/hunspell/th_TH.dic")
    thai_words = [w.split("/")[0].strip() for w in open(dic, encoding="utf-8").read().split("\n")[1:]]
    thai_words = [w for w in thai_words if w and normalise(w) == w and in_half(w, args.half)]
    english_words = [w.strip() for w in open(os.path.join(root, "usr/share/dict/american-english"), encoding="utf-8",
                                             errors="replace")]
    english_words = [w for w in english_words if w and w.isascii() and w.isalpha() and in_half(w, args.half)]
    licences = []
    for name in sorted(os.listdir("/usr/share/common-licenses")):
        path = os.path.join("/usr/share/common-licenses", name)
        if os.path.isfile(path) and not os.path.islink(path) and in_half(name, args.half):
            text = re.sub(r"\s+", " ", open(path, encoding="utf-8", errors="replace").read())
            licences += [s.strip() for s in re.split(r"(?<=[.;:])\s+", text) if 20 < len(s.strip()) < 200]
    licences = [normalise(s) for s in licences if normalise(s)]

    kinds = [k for k, share in LINE_KINDS for _ in range(share)]

    def thai_sentence():
        for _ in range(20):
            v = fill(rng.choice(values), terms, rng, english_words)
            if v:
                return thai_digits(v, rng)
        return rng.choice(thai_words)

    def english_phrase():
        s = rng.choice(licences).split(" ")
        start = rng.randrange(len(s))
        return " ".join(s[start:start + rng.randint(1, 4)])

    def make_line():
        line = Line()
        kind = rng.choice(kinds)
        if kind == "thai_sentence":
            line.thai(thai_sentence())
        elif kind == "thai_with_english":
            parts = thai_sentence().split(" ")
            at = rng.randrange(len(parts) + 1)
            english = english_phrase() if rng.random() < 0.6 else rng.choice(english_words)
            for i, p in enumerate(parts[:at]):
                line.space(); line.thai(p)
            line.space(); line.ascii(english)
            for p in parts[at:]:
                line.space(); line.thai(p)
        elif kind == "english_sentence":
            line.ascii(rng.choice(licences))
        elif kind == "english_with_thai":
            words = rng.choice(licences).split(" ")
            at = rng.randrange(len(words) + 1)
            line.ascii(" ".join(words[:at])); line.space()
            line.thai(rng.choice(thai_words)); line.space()
            line.ascii(" ".join(words[at:]))
        elif kind == "list_row":
            for _ in range(rng.randint(1, 3)):
                line.space(); line.thai(rng.choice(thai_words))
            line.space()
            number = make_number(rng)
            line.thai(thai_digits(number, rng)) if rng.random() < 0.5 else line.ascii(number)
            if rng.random() < 0.5:
                line.space(); line.thai(rng.choice(["บาท", "คน", "ชิ้น", "วัน", "เครื่อง"]))
        elif kind == "address":
            line.thai(rng.choice(thai_words) + rng.choice([" ", ": ", " - "]))
            line.ascii(rng.choice([make_url, make_email])(rng, english_words))
        elif kind == "short":
            r = rng.random()
            if r < 0.45:
                line.thai(rng.choice(thai_words))
            elif r < 0.8:
                w = rng.choice(english_words)
                line.ascii(w.capitalize() if rng.random() < 0.3 else w)
            else:
                line.ascii(make_number(rng))
        else:
            line.thai(rng.choice(thai_words)); line.space()
            line.ascii(rng.choice([make_file_name, make_identifier, make_url])(rng, english_words))
            if rng.random() < 0.5:
                line.space(); line.thai(thai_sentence())
        return line.render(rng)

    if args.bytes:
        with open(args.out + ".txt", "w", encoding="ascii", newline="\n") as f:
            written = 0
            while written < args.bytes:
                r = make_line()
                if r:
                    f.write(r[0] + "\n")
                    written += len(r[0]) + 1
        return
    with open(args.out + ".txt", "w", encoding="ascii", newline="\n") as text, \
            open(args.out + ".truth", "w", encoding="ascii", newline="\n") as truth, \
            open(args.out + ".utf8", "w", encoding="utf-8", newline="\n") as utf8:
        made = 0
        while made < args.lines:
            r = make_line()
            if not r or not r[0].strip():
                continue
            text.write(r[0] + "\n")
            truth.write(r[1] + "\n")
            utf8.write(r[2] + "\n")
            made += 1


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--cache", required=True, help="folder for the fetched and unpacked packages")
    p.add_argument("--out", required=True, help="path prefix of the files written")
    p.add_argument("--seed", type=int, default=2)
    p.add_argument("--half", choices=["tune", "eval", "tune-a", "tune-b"], default="eval")
    p.add_argument("--lines", type=int, default=12000)
    p.add_argument("--bytes", type=int, default=0)
    build(p.parse_args())


if __name__ == "__main__":
    main()
