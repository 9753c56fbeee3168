#!/usr/bin/env bash
# Builds the library and runs the example block, Scaled FIR with trigger, through the stand-in
# host's phases with valid configurations and with invalid ones.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
log=build/release/run-example-build.log
echo "Building the library, the stand-in host and the example (log: ${log}) ..."
if ! cmake --build --preset release --target scaled_fir >"${log}" 2>&1; then
  cat "${log}"
  exit 1
fi
./build/release/examples/scaled_fir
