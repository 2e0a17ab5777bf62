# SPDX-License-Identifier: MIT
"""tisconv beside cat and the standard tools that do the same work, in one run on the
same files, each figure a ratio paired per round.

    tisconv_bench.py --tisconv PATH [--shared PATH] [--rounds 11] [--mib 1024]

Inputs (made in a temporary folder that is removed afterwards, and read once so that
they are in the page cache): a keymapped text of Thai-looking words, spaces and CR LF
line breaks, its TIS-620 form, and its UTF-8 form, each of --mib MiB; and an empty and
a 1 KiB input (with --shared, the same program linked with the shared libstdc++ is
paired with cat on them too). Every command reads its input on standard input and writes to /dev/null;
then each direction once more beside cat with both writing to a file (on a tmpfs where
/dev/shm has room, so that no disk's writeback runs under the rounds), truncated before
each run.

In each round the command and cat on the same input run one after the other, in an
order that alternates from round to round, and the round's figure is the ratio of their
times; the median and the range of these ratios over the rounds are printed, with
whether the goal is met. Peers (tr, iconv, python3's codec) are paired with cat in the
same way, over fewer rounds, as they are much slower. Peak memory comes from the
kernel's account of a run (ru_maxrss,
through GNU time). The cost of -o (flushed to the disk before
the target is replaced) is the ratio to writing the same output through standard
output into a file of the same folder.
"""

import argparse
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GOAL_LARGE = 1.5   # time of cat on the same 1 GiB input
GOAL_SMALL = 1.3   # time of cat on an empty or 1 KiB input
SMALL_RUNS = 60    # runs of each command in a round on a small input

PY_T2U = ("import sys\ni,o=sys.stdin.buffer,sys.stdout.buffer\n"
          "while b:=i.read(1<<20): o.write(b.decode('tis_620','replace').encode('utf-8'))\n")
PY_U2T = ("import sys,codecs\ni,o=sys.stdin.buffer,sys.stdout.buffer\n"
          "d=codecs.getincrementaldecoder('utf-8')()\n"
          "while b:=i.read(1<<20): o.write(d.decode(b).encode('tis_620','replace'))\n")


def run(cmd, stdin_path, stdout_path=os.devnull):
    """(seconds, peak resident KiB, exit status) of one run."""
    with open(stdin_path, "rb") as i, open(stdout_path, "wb") as o:
        start = time.perf_counter()
        pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, i.fileno(), 0), (os.POSIX_SPAWN_DUP2, o.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    return elapsed, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def peak_kib(cmd, stdin_path):
    """Peak resident KiB of one run. A child's account starts with its parent's memory
    at the exec, so the run goes through GNU time, whose own image is about 1 MiB."""
    with open(stdin_path, "rb") as i:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *cmd], stdin=i, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    return int(done.stderr.strip().splitlines()[-1])


def batch(cmd, stdin_path, runs):
    return sum(run(cmd, stdin_path)[0] for _ in range(runs))


def paired(a, b, rounds):
    """Per-round ratios time(a) / time(b), the two run in alternating order; a and b are
    callables that return a time."""
    ratios, times = [], []
    for r in range(rounds):
        if r % 2 == 0:
            ta = a()
            tb = b()
        else:
            tb = b()
            ta = a()
        ratios.append(ta / tb)
        times.append((ta, tb))
    return ratios, times


def summary(ratios):
    return statistics.median(ratios), min(ratios), max(ratios)


def fmt(ratios):
    m, lo, hi = summary(ratios)
    return f"{m:5.2f}x  ({lo:.2f}-{hi:.2f})"


def make_inputs(work, tisconv, mib):
    random.seed(1)
    codes = bytes(range(33, 127))
    sample = bytearray()
    line = 0
    while len(sample) < 1 << 20:
        word = bytes(random.choice(codes) for _ in range(random.randint(2, 9)))
        sample += word
        line += len(word) + 1
        if line > 70:
            sample += b"\r\n"
            line = 0
        else:
            sample += b" "
    sample = bytes(sample[: 1 << 20])
    tis = subprocess.run([tisconv, "-f", "keymap", "-t", "tis620"], input=sample, capture_output=True).stdout
    utf = subprocess.run([tisconv, "-f", "tis620", "-t", "utf8"], input=tis, capture_output=True).stdout
    size = mib << 20
    paths = {}
    for name, block in (("keymap", sample), ("tis620", tis), ("utf8", utf)):
        path = paths[name] = os.path.join(work, name)
        with open(path, "wb") as f:
            left = size
            while left > 0:
                piece = block[:left]
                if name == "utf8" and len(piece) < len(block):
                    while piece and (piece[-1] & 0xC0) == 0x80 or piece and piece[-1] >= 0xE0:
                        piece = piece[:-1]  # end at a character boundary
                    left = len(piece)
                f.write(piece)
                left -= len(piece)
    paths["empty"] = os.path.join(work, "empty")
    open(paths["empty"], "wb").close()
    for name in ("keymap", "tis620", "utf8"):
        small = paths[name + "-1k"] = os.path.join(work, name + "-1k")
        with open(paths[name], "rb") as f:
            data = f.read(1024)
        if name == "utf8":
            while (data[-1] & 0xC0) == 0x80 or data[-1] >= 0xC0:
                data = data[:-1]
        with open(small, "wb") as f:
            f.write(data)
    # Written back before any figure is taken: the disk writes of 3 GiB of fresh files
    # would otherwise run under the first rounds.
    os.sync()
    for name in ("keymap", "tis620", "utf8"):  # into the page cache
        run(["/bin/cat"], paths[name])
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tisconv", required=True)
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--peer-rounds", type=int, default=3)
    parser.add_argument("--mib", type=int, default=1024)
    parser.add_argument("--shared", help="tisconv linked with the shared libstdc++ and libgcc")
    args = parser.parse_args()
    tisconv = os.path.abspath(args.tisconv)
    cat = shutil.which("cat")
    work = tempfile.mkdtemp(prefix="tisconv-bench-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        load_before = os.getloadavg()
        paths = make_inputs(work, tisconv, args.mib)
        keys = bytes(range(32, 127))
        tis_keys = subprocess.run([tisconv, "-f", "keymap", "-t", "tis620"], input=keys,
                                  capture_output=True).stdout
        octal = lambda b: "".join(f"\\{c:03o}" for c in b)  # noqa: E731
        tr = shutil.which("tr")
        iconv = shutil.which("iconv")
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        directions = [
            ("keymap", "tis620", [("tr", [tr, octal(keys), octal(tis_keys)] if tr else None)]),
            ("tis620", "keymap", [("tr", [tr, octal(tis_keys), octal(keys)] if tr else None)]),
            ("tis620", "utf8", [("iconv", [iconv, "-f", "TIS-620", "-t", "UTF-8"] if iconv else None),
                                ("python3 codec", [python, "-c", PY_T2U])]),
            ("utf8", "tis620", [("iconv", [iconv, "-c", "-f", "UTF-8", "-t", "TIS-620"] if iconv else None),
                                ("python3 codec", [python, "-c", PY_U2T])]),
            ("keymap", "utf8", []),
            ("utf8", "keymap", []),
        ]
        print(f"tisconv beside cat, {args.mib} MiB inputs from the page cache, output to /dev/null; "
              f"per-round ratio of times, median (range) over {args.rounds} rounds")
        print(f"  machine: {platform.processor() or platform.machine()}, {os.cpu_count()} cores, "
              f"load average {load_before[0]:.1f} at the start")
        print(f"  {'':24}{'vs cat':>22}{'MiB/s':>8}{'peak RSS':>10}   goal <= {GOAL_LARGE}x")
        met_all = True
        memory = {}
        for frm, to, peers in directions:
            src = paths[frm]
            cmd = [tisconv, "-f", frm, "-t", to]
            ratios, times = paired(lambda: run(cmd, src)[0], lambda: run([cat], src)[0], args.rounds)
            median_time = statistics.median(t for t, _ in times)
            rss = peak_kib(cmd, src)
            memory[(frm, to)] = rss
            met = summary(ratios)[0] <= GOAL_LARGE
            met_all &= met
            mibs = os.path.getsize(src) / 1048576 / median_time
            print(f"  {frm + ' -> ' + to:24}{fmt(ratios):>22}{mibs:>8.0f}{rss / 1024:>8.1f} M   "
                  f"{'met' if met else 'NOT met'}")
            for label, peer in peers:
                if peer is None:
                    continue
                pr, pt = paired(lambda: run(peer, src)[0], lambda: run([cat], src)[0], args.peer_rounds)
                pm = os.path.getsize(src) / 1048576 / statistics.median(t for t, _ in pt)
                print(f"    {label:22}{fmt(pr):>22}{pm:>8.0f}   ({args.peer_rounds} rounds)")

        # The same pairs, with both writing to a file instead of /dev/null.
        shm = "/dev/shm"
        roomy = os.path.isdir(shm) and shutil.disk_usage(shm).free > 4 * os.path.getsize(paths["keymap"])
        out_folder = tempfile.mkdtemp(prefix="tisconv-bench-out-", dir=shm if roomy else work)
        try:
            out_file = os.path.join(out_folder, "out")
            print(f"Output to a file in {out_folder} (truncated before each run), beside cat writing its "
                  f"input there (the goal is taken on /dev/null, where the output's size does not count)")
            for frm, to, _ in directions:
                src = paths[frm]
                cmd = [tisconv, "-f", frm, "-t", to]
                ratios, times = paired(lambda: run(cmd, src, out_file)[0], lambda: run([cat], src, out_file)[0],
                                       args.rounds)
                run(cmd, src, out_file)
                written = os.path.getsize(out_file) / os.path.getsize(src)
                print(f"  {frm + ' -> ' + to:24}{fmt(ratios):>22}   {statistics.median(t for t, _ in times) * 1000:.0f} ms "
                      f"(cat {statistics.median(t for _, t in times) * 1000:.0f} ms), writes {written:.2f}x the input")
        finally:
            shutil.rmtree(out_folder, ignore_errors=True)

        print(f"Small inputs: {SMALL_RUNS} runs of each in a round, launch to exit; "
              f"goal <= {GOAL_SMALL}x cat")
        for frm, to in (("keymap", "tis620"), ("tis620", "utf8"), ("utf8", "tis620")):
            for size, src in (("empty", paths["empty"]), ("1 KiB", paths[frm + "-1k"])):
                cmd = [tisconv, "-f", frm, "-t", to]
                ratios, times = paired(lambda: batch(cmd, src, SMALL_RUNS), lambda: batch([cat], src, SMALL_RUNS),
                                       args.rounds)
                per_run = statistics.median(t for t, _ in times) / SMALL_RUNS * 1000
                per_cat = statistics.median(t for _, t in times) / SMALL_RUNS * 1000
                met = summary(ratios)[0] <= GOAL_SMALL
                met_all &= met
                print(f"  {frm + ' -> ' + to + ', ' + size:32}{fmt(ratios):>22}   {per_run:.2f} ms "
                      f"(cat {per_cat:.2f} ms)   {'met' if met else 'NOT met'}")
        if args.shared:
            # Not a goal: what the static link saves at each start.
            shared = os.path.abspath(args.shared)
            for size, src in (("empty", paths["empty"]), ("1 KiB", paths["keymap-1k"])):
                cmd = [shared, "-f", "keymap", "-t", "tis620"]
                ratios, times = paired(lambda: batch(cmd, src, SMALL_RUNS), lambda: batch([cat], src, SMALL_RUNS),
                                       args.rounds)
                per_run = statistics.median(t for t, _ in times) / SMALL_RUNS * 1000
                per_cat = statistics.median(t for _, t in times) / SMALL_RUNS * 1000
                print(f"  {'shared libstdc++, ' + size:32}{fmt(ratios):>22}   {per_run:.2f} ms "
                      f"(cat {per_cat:.2f} ms)   keymap -> tis620")

        # Memory stays flat: the same peak at a quarter of the size.
        quarter = os.path.join(work, "quarter")
        with open(paths["utf8"], "rb") as f, open(quarter, "wb") as q:
            q.write(f.read(os.path.getsize(paths["utf8"]) // 4 // 3 * 3))
        small_rss = peak_kib([tisconv, "-f", "utf8", "-t", "tis620"], paths["utf8-1k"])
        quarter_rss = peak_kib([tisconv, "-f", "utf8", "-t", "tis620"], quarter)
        whole_rss = memory[("utf8", "tis620")]
        flat = whole_rss <= quarter_rss + 1024
        met_all &= flat
        print(f"Peak RSS, utf8 -> tis620: 1 KiB {small_rss / 1024:.1f} MiB, {args.mib // 4} MiB "
              f"{quarter_rss / 1024:.1f} MiB, {args.mib} MiB {whole_rss / 1024:.1f} MiB: "
              f"{'flat' if flat else 'NOT flat'}")

        # -o: flushed to the disk, then renamed over the target.
        folder = tempfile.mkdtemp(prefix="out-", dir=os.environ.get("TISCONV_BENCH_OUT", os.getcwd()))
        try:
            target = os.path.join(folder, "out.txt")
            medium = os.path.join(work, "medium")
            with open(paths["keymap"], "rb") as f, open(medium, "wb") as m:
                m.write(f.read(64 << 20))
            print(f"-o (flushed to the disk before it replaces the target) beside writing the same output "
                  f"to a file through standard output, in {folder}")
            for size, src, runs in (("1 KiB", paths["keymap-1k"], 10), ("64 MiB", medium, 1)):
                cmd_o = [tisconv, "-f", "keymap", "-t", "tis620", "-o", target]
                cmd_s = [tisconv, "-f", "keymap", "-t", "tis620"]
                ratios, times = paired(lambda: sum(run(cmd_o, src)[0] for _ in range(runs)),
                                       lambda: sum(run(cmd_s, src, target)[0] for _ in range(runs)),
                                       args.rounds)
                extra = statistics.median(a - b for a, b in times) / runs * 1000
                print(f"  {size:10}{fmt(ratios):>22}   {extra:+.1f} ms a run")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        load_after = os.getloadavg()
        print(f"  load average {load_after[0]:.1f} at the end; "
              f"every goal {'met' if met_all else 'NOT met'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
