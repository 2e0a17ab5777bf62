#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Leave one source out: for each source of held_out.py, fit the splitter's weights
without it and measure keymap-mixed on it.

The fit (mixed_train, as train_weights.sh runs it with the word list) is made on the
tuning corpus of make_corpus.py (--half tune) and the strings as they stand of every
other source (of the browser's translation, its tuning half only); the source left out
is measured as held_out.py measures it (the browser's: its evaluation half). -f auto
reads 7-bit text line by line as keymap-mixed, so its figures are these (held_out.py
shows that with the built-in weights). Prints runs right, codes right, English words
converted and Thai runs left per 1,000, lines right, for each source left out, then the
mean and the worst.

usage: leave_one_out.py MIXED_TRAIN ACCURACY CACHE_DIR [--lines N] [--threads N]
       leave_one_out.py --all-sources CACHE_DIR PREFIX   (every source in one corpus, as
       train_weights.sh fits the shipped weights on them with the tuning corpus)
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import held_out  # noqa: E402
import make_corpus  # noqa: E402


def concatenate(out, parts):
    for ext in (".txt", ".truth", ".utf8"):
        with open(out + ext, "wb") as f:
            for p in parts:
                with open(p + ext, "rb") as g:
                    f.write(g.read())


def fit_corpora(cache, work, lines, rng):
    """Each source's corpus as the fits take it (the browser's: its tuning half), and as it
    is measured (the browser's: its evaluation half): two dicts of prefixes by name."""
    sources = held_out.sources(cache)
    tests, fits = {}, {}
    for name, strings in sources:
        tests[name] = os.path.join(work, "test-" + name)
        held_out.write_corpus(tests[name], list(strings), rng, lines)
        fits[name] = tests[name]
    # The browser's tuning half, for the fits that keep it.
    firefox_all = held_out.mozilla_strings(held_out.fetch(cache, "firefox-esr-l10n-th"))
    fits["firefox"] = os.path.join(work, "fit-firefox")
    held_out.write_corpus(fits["firefox"], [s for s in firefox_all if make_corpus.in_half(s, "tune")], rng, lines)
    return [name for name, _ in sources], tests, fits


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--all-sources":
        # For train_weights.sh: every source as the fits take it, in one corpus.
        with tempfile.TemporaryDirectory(prefix="mixed-sources-") as work:
            names, _, fits = fit_corpora(sys.argv[2], work, 6000, random.Random(5))
            concatenate(sys.argv[3], [fits[n] for n in names])
        return
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("train")
    p.add_argument("accuracy")
    p.add_argument("cache")
    p.add_argument("--lines", type=int, default=6000, help="most lines a source")
    p.add_argument("--tune-lines", type=int, default=24000, help="lines of the tuning corpus")
    p.add_argument("--threads", default=os.environ.get("THREADS", "4"))
    args = p.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []
    with tempfile.TemporaryDirectory(prefix="mixed-leave-one-out-") as work:
        subprocess.run([sys.executable, os.path.join(here, "make_corpus.py"), "--cache", args.cache, "--out",
                        os.path.join(work, "tune"), "--half", "tune", "--seed", "1", "--lines", str(args.tune_lines)],
                       check=True)
        names, tests, fits = fit_corpora(args.cache, work, args.lines, random.Random(5))
        for name in names:
            train = os.path.join(work, "train-without-" + name)
            concatenate(train, [os.path.join(work, "tune")] + [fits[n] for n in names if n != name])
            weights = os.path.join(work, "weights-without-" + name)
            with open(weights, "w") as out:
                subprocess.run([args.train, train, "--name", "kLeftOut", "--l2", "0.3", "--l2-words", "30",
                                "--ascii-margin", "4",
                                "--threads", str(args.threads)], stdout=out, stderr=subprocess.DEVNULL, check=True)
            text = subprocess.run([args.accuracy, tests[name], "--weights", weights], capture_output=True, text=True,
                                  check=True).stdout
            values = []
            for _, pattern in held_out.FIGURES:
                m = re.search(pattern, text, re.M)
                values.append(float(m.group(1)) if m else float("nan"))
            rows.append((name, values))
            print(f"  fitted without {name}", file=sys.stderr)
    fmt = lambda n, v: f"{v:>15.2f}" if "/1000" in n else f"{v:>15.3f}"
    print("Leave one source out: fitted without the source, measured on it (keymap-mixed; runs, codes and lines in %):")
    print(f"{'left out':<12}" + "".join(f"{n:>15}" for n, _ in held_out.FIGURES))
    for name, values in rows:
        print(f"{name:<12}" + "".join(fmt(n, v) for (n, _), v in zip(held_out.FIGURES, values)))
    cols = list(zip(*[v for _, v in rows]))
    mean = [sum(c) / len(c) for c in cols]
    worst = [max(c) if "/1000" in n else min(c) for (n, _), c in zip(held_out.FIGURES, cols)]
    print(f"{'mean':<12}" + "".join(fmt(n, v) for (n, _), v in zip(held_out.FIGURES, mean)))
    print(f"{'worst':<12}" + "".join(fmt(n, v) for (n, _), v in zip(held_out.FIGURES, worst)))


if __name__ == "__main__":
    main()
