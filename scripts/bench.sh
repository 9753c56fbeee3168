#!/usr/bin/env bash
# Builds the optimised preset and runs the benchmark executable: every case runs beside its
# baseline in the same process, three times, and the run ends with a table of the medians' ratios
# against their targets. Exits non-zero when a target is missed. Extra arguments go to ksc_bench
# (for example --benchmark_filter=Interleave, or --benchmark_repetitions=1 for a quick look).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ksc_bench
exec build/release/bench/ksc_bench --benchmark_repetitions=3 --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true \
  "$@"
