#!/usr/bin/env bash
# Throughput of tisconv beside the standard tools that do the same work, in one run on
# the same files: a 256 MiB keymapped text, its TIS-620 form and its UTF-8 form, made in
# a temporary folder that is removed afterwards. Every command reads a file (from the
# page cache, after one warm-up run) and writes to /dev/null, so the figures are the
# converters' own; cat is the cost of the reading alone.
#   usage: tisconv_bench.sh PATH/TO/tisconv [MiB]
set -euo pipefail

tisconv=${1:?usage: tisconv_bench.sh PATH/TO/tisconv [MiB]}
mib=${2:-256}
runs=3
export LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/tisconv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A sample of Thai-looking keymapped text: words of keymapped codes 33..126, spaces,
# CR LF line breaks; repeated up to the size.
python3 - "$work/sample" <<'PY'
import random, sys
random.seed(1)
codes = bytes(range(33, 127))
out = bytearray()
line = 0
while len(out) < 1 << 20:
    word = bytes(random.choice(codes) for _ in range(random.randint(2, 9)))
    out += word
    line += len(word) + 1
    if line > 70:
        out += b"\r\n"
        line = 0
    else:
        out += b" "
open(sys.argv[1], "wb").write(out[: 1 << 20])
PY
for ((i = 0; i < mib; i++)); do cat "$work/sample"; done > "$work/keymap"
"$tisconv" -f keymap -t tis620 "$work/keymap" > "$work/tis620"
"$tisconv" -f tis620 -t utf8 "$work/tis620" > "$work/utf8"

# tr with the same 95 codes: 32..126 and their TIS-620 codes, as octal escapes.
octal() { od -An -v -to1 | tr -s ' \n' ' ' | sed 's/ *$//; s/^ //; s/ /\\/g; s/^/\\/'; }
keys=$(printf '%b' "$(printf '\\%03o' $(seq 32 126))")
set1=$(printf '%s' "$keys" | octal)
set2=$(printf '%s' "$keys" | "$tisconv" -f keymap -t tis620 | octal)

# The best of a few runs of a command that reads the file $1 on standard input, in
# nanoseconds.
best() {
  local input=$1 best= start end t
  shift
  "$@" < "$input" > /dev/null  # warm-up
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N)
    "$@" < "$input" > /dev/null
    end=$(date +%s%N)
    t=$((end - start))
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  echo "$best"
}

size() { stat -c %s "$1"; }
row() {  # label, input file, nanoseconds, [peer label, peer nanoseconds]
  local mibs
  mibs=$(awk -v b="$(size "$2")" -v n="$3" 'BEGIN { printf "%.0f", b / 1048576 / (n / 1e9) }')
  if [[ $# -gt 3 ]]; then
    printf '  %-34s %6d MiB  %7.3f s  %7d MiB/s  %5.1fx %s\n' "$1" $(($(size "$2") >> 20)) \
      "$(awk -v n="$3" 'BEGIN { print n / 1e9 }')" "$mibs" "$(awk -v a="$3" -v b="$5" 'BEGIN { print b / a }')" "$4"
  else
    printf '  %-34s %6d MiB  %7.3f s  %7d MiB/s\n' "$1" $(($(size "$2") >> 20)) \
      "$(awk -v n="$3" 'BEGIN { print n / 1e9 }')" "$mibs"
  fi
}

cat_keymap=$(best "$work/keymap" cat)
cat_utf8=$(best "$work/utf8" cat)
tr_time=$(best "$work/keymap" tr "$set1" "$set2")
k2t=$(best "$work/keymap" "$tisconv" -f keymap -t tis620)
t2k=$(best "$work/tis620" "$tisconv" -f tis620 -t keymap)
iconv_t2u=$(best "$work/tis620" iconv -f TIS-620 -t UTF-8)
t2u=$(best "$work/tis620" "$tisconv" -f tis620 -t utf8)
iconv_u2t=$(best "$work/utf8" iconv -f UTF-8 -t TIS-620)
u2t=$(best "$work/utf8" "$tisconv" -f utf8 -t tis620)

echo "tisconv throughput, best of $runs runs, input read from the page cache, output to /dev/null"
echo "                                       input      time      throughput  vs"
row "cat (keymap file)" "$work/keymap" "$cat_keymap"
row "tr, 95-code mapping" "$work/keymap" "$tr_time"
row "tisconv -f keymap -t tis620" "$work/keymap" "$k2t" "tr" "$tr_time"
awk -v a="$k2t" -v c="$cat_keymap" 'BEGIN { printf "  %-34s %.2fx the time of cat\n", "", a / c }'
row "tisconv -f tis620 -t keymap" "$work/tis620" "$t2k" "tr" "$tr_time"
awk -v a="$t2k" -v c="$cat_keymap" 'BEGIN { printf "  %-34s %.2fx the time of cat\n", "", a / c }'
row "iconv -f TIS-620 -t UTF-8" "$work/tis620" "$iconv_t2u"
row "tisconv -f tis620 -t utf8" "$work/tis620" "$t2u" "iconv" "$iconv_t2u"
row "cat (utf8 file)" "$work/utf8" "$cat_utf8"
row "iconv -f UTF-8 -t TIS-620" "$work/utf8" "$iconv_u2t"
row "tisconv -f utf8 -t tis620" "$work/utf8" "$u2t" "iconv" "$iconv_u2t"
