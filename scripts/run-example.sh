#!/usr/bin/env bash
# Builds the library and runs the example block through the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target port_report
./build/release/examples/port_report
