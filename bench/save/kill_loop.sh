#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGKILL at random moments during saves, for the editor's save (WriteFile, through
# bench_save_writer) and for tisconv -o: after every kill the file must hold one of the
# two contents whole, and the folder nothing else. Prints, for each program, how many
# kills left another content (must be 0) and how many left a hidden file behind (the
# one gap: a kill between naming the new content and renaming it over the file); each
# such file must be gone after the next save. Each program is tried in three places: a
# folder of the system's temporary file system, a file with a second hard link (written
# in place, where a kill may leave a mixture), and a folder of a FUSE file system without
# unnamed files (bindfs over a folder; as root, where bindfs is installed), where the new
# content has a hidden name from its first byte on.
#   usage: kill_loop.sh PATH/TO/tisconv PATH/TO/bench_save_writer [KILLS]
set -euo pipefail
tisconv=${1:?usage: kill_loop.sh TISCONV SAVE_WRITER [KILLS]}
writer=${2:?usage: kill_loop.sh TISCONV SAVE_WRITER [KILLS]}
kills=${3:-500}
export LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/tispad-kill-loop-XXXXXX")
mounted=""
trap '[ -z "$mounted" ] || fusermount -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null || true; rm -rf "$work"' EXIT

# Sleeps a random time up to $1 microseconds.
random_sleep() { sleep "$(printf '0.%06d' $(( (RANDOM * 32768 + RANDOM) % $1 )))"; }

# Checks the folder after a kill; $1 and $2 are the two contents it may hold, $3 the
# save that must remove anything left.
bad=0 left=0 not_cleaned=0
declare -A seen
check() {
  # The rename helper of a killed save may still be at work for a few microseconds: the
  # file is read once (one open: one file, whatever a rename does meanwhile), and a name
  # left in the folder counts only when it is still there 20 ms later.
  rm -f "$work/now"
  cp "$target" "$work/now" 2>/dev/null || true
  if ! cmp -s "$work/now" "$1" && ! cmp -s "$work/now" "$2"; then
    bad=$((bad + 1))
    echo "  kill $i: the file holds neither content ($(stat -c %s "$work/now" 2>/dev/null || echo no file) bytes)"
  fi
  [ "$(ls -A "$folder")" = doc.txt ] || sleep 0.02
  local name fresh=0
  while IFS= read -r name; do
    [ "$name" = doc.txt ] || [ -n "${seen[$name]:-}" ] && continue
    seen[$name]=1
    fresh=1
    echo "  kill $i: left in the folder: $name"
  done < <(ls -A "$folder")
  if (( fresh )); then
    left=$((left + 1))
    "$3"  # one whole save, which must remove it
    [ "$(ls -A "$folder")" = "doc.txt" ] || not_cleaned=$((not_cleaned + 1))
  fi
}

report() {
  echo "$1: $kills kills, $bad left another content, $left left a new hidden file ($not_cleaned times one was still there after the next save)"
}

# Runs "$3 i" for i = 1..kills in the background, kills each at a random moment within
# $1 microseconds and checks the folder, with "$2" as the save that must clean it and
# $4, $5 the two contents. "$3" is a function that execs the program, so that the kill
# reaches the program itself.
kill_runs() {
  bad=0 left=0 not_cleaned=0
  seen=()
  for ((i = 1; i <= kills; i++)); do
    "$3" "$i" &
    pid=$!
    random_sleep "$1"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    check "$4" "$5" "$2"
  done
}

# The two contents of each program: the editor's writer saves document 1 or 2; tisconv
# converts one of two inputs.
"$writer" "$work/editor_a" 1
"$writer" "$work/editor_b" 2
python3 -c "import sys; sys.stdout.write(('dkfgqwer' * 131072))" > "$work/in_a"
python3 -c "import sys; sys.stdout.write(('rewq\r\n' * 100000))" > "$work/in_b"
"$tisconv" -f keymap -t tis620 "$work/in_a" > "$work/tisconv_a"
"$tisconv" -f keymap -t tis620 "$work/in_b" > "$work/tisconv_b"

editor_save() { "$writer" "$target" 1; }
editor_run() { exec "$writer" "$target"; }  # saves A, B, A, ... until it is killed
tisconv_save() { "$tisconv" -f keymap -t tis620 -o "$target" "$work/in_a"; }
# Run i converts in_b when i is odd, in_a when it is even.
tisconv_run() {
  local input="$work/in_a"
  (( $1 % 2 )) && input="$work/in_b"
  exec "$tisconv" -f keymap -t tis620 -o "$target" "$input"
}

# Both programs in the folder $2 (named $1 in the report); $3: a second name for the
# file outside the folder (a hard link), or empty.
run_place() {
  folder=$2
  target="$folder/doc.txt"
  echo "== $1"
  rm -f "$target"
  "$writer" "$target" 1
  [ -z "$3" ] || ln -f "$target" "$3"
  start=$(date +%s%N)
  kill_runs 20000 editor_save editor_run "$work/editor_a" "$work/editor_b"
  report "editor (WriteFile)"
  echo "  ($(( ($(date +%s%N) - start) / 1000000 )) ms)"

  rm -f "$target"
  cp "$work/tisconv_a" "$target"
  [ -z "$3" ] || ln -f "$target" "$3"
  # The time of one run, to spread the kills over it.
  t0=$(date +%s%N); tisconv_save; t1=$(date +%s%N)
  span=$(( (t1 - t0) / 1000 + 1000 ))
  start=$(date +%s%N)
  kill_runs "$span" tisconv_save tisconv_run "$work/tisconv_a" "$work/tisconv_b"
  report "tisconv -o"
  echo "  (one run takes about $((span - 1000)) us; kills spread over $span us; $(( ($(date +%s%N) - start) / 1000000 )) ms)"
}

mkdir "$work/folder" "$work/linked"
run_place "a folder on $(stat -f -c %T "$work")" "$work/folder" ""
run_place "a file with a second hard link (written in place)" "$work/linked" "$work/second-link"
if [ "$(id -u)" != 0 ] || ! command -v bindfs >/dev/null; then
  echo "== FUSE: needs root and bindfs (scripts/setup.sh); skipped"
else
  mkdir "$work/fuse-back" "$work/fuse"
  if bindfs "$work/fuse-back" "$work/fuse" 2>/dev/null; then
    mounted="$work/fuse"
    run_place "a FUSE folder (bindfs, no unnamed files)" "$work/fuse" ""
    fusermount -u "$work/fuse" 2>/dev/null || umount "$work/fuse"
    mounted=""
  else
    echo "== FUSE: bindfs cannot mount here; skipped"
  fi
fi
