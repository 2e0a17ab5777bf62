#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mixed-text benchmarks: accuracy of tisconv -f keymap-mixed on a corpus held out
# from tuning (with the word list, and with the built-in letter-pair model alone), then
# of keymap-mixed and auto on each source of held_out.py alone, then its throughput and
# peak memory on 64 MiB of such text, on one core, and the time of -f auto against the
# form it finds (auto_bench.py).
#   usage: mixed_bench.sh PATH/TO/tisconv PATH/TO/bench_mixed_accuracy CACHE_DIR [MiB]
# CACHE_DIR keeps the fetched Debian packages between runs (see make_corpus.py).
set -euo pipefail

tisconv=${1:?usage: mixed_bench.sh TISCONV ACCURACY CACHE_DIR [MiB]}
accuracy=${2:?usage: mixed_bench.sh TISCONV ACCURACY CACHE_DIR [MiB]}
cache=${3:?usage: mixed_bench.sh TISCONV ACCURACY CACHE_DIR [MiB]}
mib=${4:-64}
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/mixed-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The weights were tuned on --half tune --seed 1; the figures come from the other half
# of every source, with other seeds.
python3 "$here/make_corpus.py" --cache "$cache" --out "$work/eval" --half eval --seed 2 --lines 12000
"$accuracy" "$work/eval"
echo
"$accuracy" "$work/eval" --words ""
echo
# Sources measured one by one, strings as they stand, keymap-mixed and auto.
python3 "$here/held_out.py" "$tisconv" "$accuracy" "$cache"
echo
# Each of those sources left out of a fit of the weights and measured (about ten minutes:
# six fits).
if [ -n "${MIXED_TRAIN:-}" ]; then
  python3 "$here/leave_one_out.py" "$MIXED_TRAIN" "$accuracy" "$cache" --tune-lines 36000
  echo
fi

python3 "$here/make_corpus.py" --cache "$cache" --out "$work/big" --half eval --seed 3 --bytes $((mib << 20))
head -c $((4 << 20)) "$work/big.txt" > "$work/small.txt"
python3 - "$tisconv" "$work/big.txt" "$work/small.txt" <<'PY'
import os, resource, subprocess, sys, time
tisconv, big, small = sys.argv[1:4]
core = str(min(os.sched_getaffinity(0)))

def run(path):
    """Seconds and peak RSS (KiB) of one run on one core, output to /dev/null."""
    with open(path, "rb") as f, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = subprocess.Popen(["taskset", "-c", core, tisconv, "-f", "keymap-mixed", "-t", "utf8"],
                               stdin=f, stdout=null).pid
        _, status, usage = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit("tisconv failed")
    return seconds, usage.ru_maxrss

run(small)  # warm-up: page cache, dictionary
times = [run(big) for _ in range(3)]
best = min(t for t, _ in times)
size = os.path.getsize(big)
_, small_rss = run(small)
print(f"tisconv -f keymap-mixed -t utf8 on {size >> 20} MiB of mixed text, one core, best of 3:")
print(f"  {best:.2f} s, {size / best / 1e6:.1f} MB/s (goal >= 50 MB/s)")
print(f"  peak memory {max(r for _, r in times) / 1024:.1f} MiB; on 4 MiB of the same text {small_rss / 1024:.1f} MiB")
PY
echo
# -f auto against the form it finds: 1 KiB, 64 MiB and 1 GiB (AUTO_SIZES to change).
python3 "$here/auto_bench.py" "$tisconv" "$work/big.txt" "${AUTO_SIZES:-1K 64M 1G}"
