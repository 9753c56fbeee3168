#!/usr/bin/env bash
# clang-tidy over the clang and fuzz builds' sources (scripts/lint.sh), which it builds first when
# they are missing.
#   bash scripts/stages/tidy.sh
source "$(dirname "$0")/common.sh"
build_preset clang
build_preset fuzz
bash scripts/lint.sh build/clang build/fuzz=/fuzz/
