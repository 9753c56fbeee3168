#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time from its seed
# corpus. New inputs go to a scratch directory, not into the committed corpus.
#   bash scripts/fuzz.sh            # 30 seconds a target (or KSC_FUZZ_SECONDS)
#   bash scripts/fuzz.sh 600        # longer runs
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${KSC_FUZZ_SECONDS:-30}}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for exe in build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$exe")
  target=${name#fuzz_}
  mkdir -p "$scratch/$target"
  echo "=== fuzzing $target for ${seconds}s ==="
  status=0
  "$exe" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 ||
    status=$?
  grep -E 'stat::number_of_executed_units' "$scratch/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$scratch/$target.log"
    ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* 2>/dev/null || true
    echo "fuzz target $target found a problem (exit $status)" >&2
    exit 1
  fi
done
echo "Fuzzing finished without findings."
