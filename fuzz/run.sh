#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a TISPAD_FUZZ build side by side, each for SECONDS, each on
# its own corpus kept in the build folder. Prints one line per target; on a failure,
# the end of its log and the input that broke it, and exits 1.
#   usage: fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run.sh BUILD_DIR SECONDS}
targets=(converters text_mapping clipboard_mapping tisconv_converter)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz/corpus/$t" "$build/fuzz/crashes/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -max_len=40000 \
    -artifact_prefix="$build/fuzz/crashes/$t/" "$build/fuzz/corpus/$t" >"$build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
failures=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$t.log" | grep -o '[0-9]*$')
    echo "fuzz $t: ${runs:-?} inputs in ${seconds}s, no property broken"
  else
    failed=1
    failures=$((failures + 1))
    echo "fuzz $t: FAILED; the end of $build/fuzz/$t.log:"
    tail -n 30 "$build/fuzz/$t.log"
  fi
done
echo "fuzz: $(( ${#targets[@]} - failures )) passed, $failures failed"
exit $failed
