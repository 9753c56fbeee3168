#!/usr/bin/env bash
# The gcc build's ABI against the committed baseline (a removed or changed interface fails,
# additions are listed), and the clang build exporting the interface alone.
#   bash scripts/stages/abi.sh
source "$(dirname "$0")/common.sh"
build_preset ci
build_preset clang
bash scripts/abi.sh check build/ci
bash scripts/abi.sh symbols build/clang
