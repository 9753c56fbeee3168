#!/usr/bin/env bash
# Builds a preset (ci: gcc with warnings as errors; clang; asan: AddressSanitizer with
# UndefinedBehaviorSanitizer) and runs its whole test list with ctest.
#   bash scripts/stages/preset.sh ci|clang|asan
source "$(dirname "$0")/common.sh"
preset=${1:?usage: bash scripts/stages/preset.sh ci|clang|asan}
build_preset "${preset}"
ctest --preset "${preset}"
