#!/usr/bin/env bash
# The build information tests of the gcc build under valgrind memcheck (loading the code-generation
# module). dlopen and dlsym run inside the dynamic loader, which ASan does not instrument; memcheck
# sees every read and write there. The fresh processes the tests start run under memcheck too.
#   bash scripts/stages/valgrind.sh
source "$(dirname "$0")/common.sh"
build_preset ci ksc_build_info_tests
valgrind -q --trace-children=yes --error-exitcode=9 --leak-check=full \
  --errors-for-leak-kinds=definite build/ci/tests/ksc_build_info_tests --gtest_filter='-*Race*'
