#!/usr/bin/env bash
# Builds the optimised preset and runs the benchmark executable: every case runs beside its
# baseline in the same process, three times, and the run ends with a table of the medians' ratios
# against their targets. Exits non-zero when a target is missed. Extra arguments go to ksc_bench
# (for example --benchmark_filter=Interleave, or --benchmark_repetitions=1 for a quick look).
# The results are also written as JSON (build/release/bench.json) and the bulk exchange cases'
# throughputs by size plotted from it with gnuplot (build/release/bench-throughput.svg).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ksc_bench
out=build/release
status=0
build/release/bench/ksc_bench --benchmark_repetitions=3 --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="${out}/bench.json" --benchmark_out_format=json \
  "$@" || status=$?

for part in data titles; do
  jq -r --arg out "${part}" -f docs/plots/bench-throughput.jq "${out}/bench.json" \
    >"${out}/bench-throughput.${part}"
done
if [ -s "${out}/bench-throughput.data" ]; then
  gnuplot -e "datafile='${out}/bench-throughput.data'; titlefile='${out}/bench-throughput.titles'; \
outfile='${out}/bench-throughput.svg'" docs/plots/bench-throughput.gp
  echo "Throughputs by size, plotted: ${out}/bench-throughput.svg"
fi
exit "${status}"
