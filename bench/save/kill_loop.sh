#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGKILL at random moments during saves, for the editor's save (WriteFile, through
# bench_save_writer) and for tisconv -o: after every kill the file must hold one of the
# two contents whole, and the folder nothing else. Prints, for each program, how many
# kills left another content (must be 0) and how many left a hidden file behind (the
# one gap: a kill between naming the new content and renaming it over the file); each
# such file must be gone after the next save.
#   usage: kill_loop.sh PATH/TO/tisconv PATH/TO/bench_save_writer [KILLS]
set -euo pipefail
tisconv=${1:?usage: kill_loop.sh TISCONV SAVE_WRITER [KILLS]}
writer=${2:?usage: kill_loop.sh TISCONV SAVE_WRITER [KILLS]}
kills=${3:-500}
export LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/tispad-kill-loop-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
target="$work/folder/doc.txt"

# Sleeps a random time up to $1 microseconds.
random_sleep() { sleep "$(printf '0.%06d' $(( (RANDOM * 32768 + RANDOM) % $1 )))"; }

# Checks the folder after a kill; $1 and $2 are the two contents it may hold.
bad=0 left=0 not_cleaned=0
declare -A seen
check() {
  if ! cmp -s "$target" "$1" && ! cmp -s "$target" "$2"; then
    bad=$((bad + 1))
    echo "  kill $i: the file holds neither content ($(stat -c %s "$target" 2>/dev/null || echo no file) bytes)"
  fi
  local name fresh=0
  while IFS= read -r name; do
    [ "$name" = doc.txt ] || [ -n "${seen[$name]:-}" ] && continue
    seen[$name]=1
    fresh=1
    echo "  kill $i: left in the folder: $name"
  done < <(ls -A "$work/folder")
  if (( fresh )); then
    left=$((left + 1))
    "$3"  # one whole save, which must remove it
    [ "$(ls -A "$work/folder")" = "doc.txt" ] || not_cleaned=$((not_cleaned + 1))
  fi
}

report() {
  echo "$1: $kills kills, $bad left another content, $left left a new hidden file ($not_cleaned times one was still there after the next save)"
}

# Runs "$3 i" for i = 1..kills in the background, kills each at a random moment within
# $1 microseconds and checks the folder, with "$2" as the save that must clean it. "$3"
# is a function that execs the program, so that the kill reaches the program itself.
kill_runs() {
  for ((i = 1; i <= kills; i++)); do
    "$3" "$i" &
    pid=$!
    random_sleep "$1"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    check "$work/a" "$work/b" "$2"
  done
}

# --- the editor's save: the writer saves A, B, A, ... until it is killed.
"$writer" "$work/a" 1
"$writer" "$work/b" 2
"$writer" "$target" 1
editor_save() { "$writer" "$target" 1; }
editor_run() { exec "$writer" "$target"; }
start=$(date +%s%N)
kill_runs 20000 editor_save editor_run
report "editor (WriteFile)"
echo "  ($(( ($(date +%s%N) - start) / 1000000 )) ms)"

# --- tisconv -o: each run converts one of two inputs over the file.
bad=0 left=0 not_cleaned=0
python3 -c "import sys; sys.stdout.write(('dkfgqwer' * 131072))" > "$work/in_a"
python3 -c "import sys; sys.stdout.write(('rewq\r\n' * 100000))" > "$work/in_b"
"$tisconv" -f keymap -t tis620 "$work/in_a" > "$work/a"
"$tisconv" -f keymap -t tis620 "$work/in_b" > "$work/b"
cp "$work/a" "$target"
tisconv_save() { "$tisconv" -f keymap -t tis620 -o "$target" "$work/in_a"; }
# The time of one run, to spread the kills over it.
t0=$(date +%s%N); tisconv_save; t1=$(date +%s%N)
span=$(( (t1 - t0) / 1000 + 1000 ))
# Run i converts in_b when i is odd, in_a when it is even.
tisconv_run() {
  local input="$work/in_a"
  (( $1 % 2 )) && input="$work/in_b"
  exec "$tisconv" -f keymap -t tis620 -o "$target" "$input"
}
start=$(date +%s%N)
kill_runs "$span" tisconv_save tisconv_run
report "tisconv -o"
echo "  (one run takes about $((span - 1000)) us; kills spread over $span us; $(( ($(date +%s%N) - start) / 1000000 )) ms)"
