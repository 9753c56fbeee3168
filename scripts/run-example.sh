#!/usr/bin/env bash
# Builds the library and runs the example block, Scaled FIR with trigger, through the stand-in
# host's phases with valid configurations and with invalid ones. Then plots the first model's
# simulation with gnuplot (docs/plots/example-simulation.gp) as an SVG file:
#   bash scripts/run-example.sh                                   # build/release/example-simulation.svg
#   bash scripts/run-example.sh docs/images/example-simulation.svg  # the README's picture
set -euo pipefail
cd "$(dirname "$0")/.."
plot=${1:-build/release/example-simulation.svg}
bash scripts/install-deps.sh
cmake --preset release >/dev/null
log=build/release/run-example-build.log
echo "Building the library, the stand-in host and the example (log: ${log}) ..."
if ! cmake --build --preset release --target scaled_fir >"${log}" 2>&1; then
  cat "${log}"
  exit 1
fi
data=build/release/example-simulation.dat
./build/release/examples/scaled_fir --plot-data "${data}"
gnuplot -e "datafile='${data}'; outfile='${plot}'" docs/plots/example-simulation.gp
echo
echo "The first model's simulation, plotted: ${plot}"
