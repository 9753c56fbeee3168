#!/usr/bin/env bash
# Under ThreadSanitizer: the build information tests, with the race of many threads on the
# once-only binding, and the interleave dispatch tests, with many first callers racing the choice
# of kernels.
#   bash scripts/stages/tsan.sh
source "$(dirname "$0")/common.sh"
build_preset tsan ksc_build_info_tests ksc_interleave_tests
ctest --preset tsan -R '^(BuildInfo|InterleaveDispatch)'
