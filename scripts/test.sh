#!/usr/bin/env bash
# Builds and runs the whole test suite: the format check and the API reference first; a gcc build
# with warnings as errors, a clang build, and an AddressSanitizer + UndefinedBehaviorSanitizer
# build; the gcc build's ABI against the committed baseline (a removed or changed interface fails,
# additions are listed); then the build information tests, with the race of many threads on the
# once-only binding, and the interleave dispatch tests, with many first callers racing the choice
# of kernels, under ThreadSanitizer; the build information tests under valgrind memcheck; then
# checks the installed package (and a minimal one) and the Debian package cpack makes of it (no
# lintian error, the consumer built against it unpacked), runs the example command and checks its
# plot is well-formed SVG, runs every fuzz target for a bounded time and runs clang-tidy over the
# clang and fuzz builds; last, the Windows x64 DLLs cross-compiled with MinGW-w64, their whole
# suite and the example run under wine64, the example's output compared with the Linux one, and
# the installed Windows package and its zip, with the consumer cross-built against the unpacked zip
# by the README's commands and its tests run under wine64. Any failure, sanitizer finding or lint
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "=== format ==="
bash scripts/lint.sh
echo "=== API reference (Doxygen, warnings as errors) ==="
bash scripts/docs.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

for preset in ci clang asan; do
  echo "=== ${preset} ==="
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}"
  ctest --preset "${preset}"
done
echo "=== ABI against the committed baseline ==="
bash scripts/abi.sh check build/ci
bash scripts/abi.sh symbols build/clang
echo "=== tsan (build information hook, choice of interleaving kernels) ==="
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target ksc_build_info_tests ksc_interleave_tests
ctest --preset tsan -R '^(BuildInfo|InterleaveDispatch)'
echo "=== valgrind memcheck (loading the code-generation module) ==="
# dlopen and dlsym run inside the dynamic loader, which ASan does not instrument; memcheck sees
# every read and write there. The fresh processes the tests start run under memcheck too.
valgrind -q --trace-children=yes --error-exitcode=9 --leak-check=full \
  --errors-for-leak-kinds=definite build/ci/tests/ksc_build_info_tests --gtest_filter='-*Race*'
echo "=== installed package ==="
bash scripts/check-package.sh build/ci
echo "=== the example command and its plot ==="
plot=$(mktemp --suffix=.svg)
bash scripts/run-example.sh "${plot}" >/dev/null
xmllint --noout "${plot}"
grep -q '<svg' "${plot}"
rm -f "${plot}"
echo "=== fuzz targets, bounded ==="
bash scripts/fuzz.sh "${KSC_FUZZ_SECONDS:-30}"
echo "=== clang-tidy ==="
bash scripts/lint.sh build/clang build/fuzz=/fuzz/
echo "=== windows (MinGW-w64 cross build, run under wine64) ==="
cmake --preset windows >/dev/null
wine_run=build/windows/wine-run.sh
# The wineserver the runs share stays up between them; it is stopped however the step ends.
trap '"${wine_run}" --stop' EXIT
cmake --build --preset windows
# Test discovery may have left a lingering server; the tests, eight at a time, get one that stays.
"${wine_run}" --stop
"${wine_run}" --start
# A program started with another TMPDIR meets the running server (the runner pins TMPDIR) rather
# than starting a second one on the prefix, which would leave its directory under that TMPDIR.
other_tmp=$(mktemp -d)
TMPDIR="${other_tmp}" "${wine_run}" cmd /c exit 0
if [ -n "$(ls -A "${other_tmp}")" ]; then
  echo "a wine client with another TMPDIR started a server of its own" >&2
  exit 1
fi
rm -rf "${other_tmp}"
# A wine process now and then dies as it starts, before the test prints anything (a test failing
# in 0.02 s with no output, seen in one of several whole runs, passing when run again). The failed
# tests run once more, by themselves, and must pass then; a test that fails in its own right fails
# twice.
if ! ctest --preset windows; then
  echo "--- the failed Windows tests, run once more"
  ctest --preset windows --rerun-failed
fi
# The example as the README's command runs it, with its plot data; text mode on Windows ends the
# lines with CR LF, otherwise output and data must be the Linux run's to the byte.
"${wine_run}" build/windows/bin/scaled_fir.exe --plot-data build/windows/example-simulation.dat |
  tr -d '\r' >build/windows/example-output.txt
build/ci/examples/scaled_fir --plot-data build/ci/example-simulation.dat |
  diff -u - build/windows/example-output.txt
tr -d '\r' <build/windows/example-simulation.dat | diff -u build/ci/example-simulation.dat -
# The DLL's export table holds the build identification variables and as many functions of
# KelvoSimCommon as the shared object exports (the names differ where size_t is in them).
dll_exports=$(objdump -p build/windows/bin/kelvo_sim_common.dll |
  awk '/\[Ordinal\/Name Pointer\] Table/ {t = 1; next} t && /^$/ {t = 0} t {print $NF}')
for variable in kelvo_sim_common_version kelvo_sim_common_build_date kelvo_sim_common_relative_path; do
  grep -qx "${variable}" <<<"${dll_exports}"
done
interface='^_ZN(K)?14KelvoSimCommon'
[ "$(grep -cE "${interface}" <<<"${dll_exports}")" -eq \
  "$(nm -D --defined-only build/ci/src/libkelvo_sim_common.so | awk '{print $3}' | grep -cE "${interface}")" ]
bash scripts/check-windows-package.sh build/windows
"${wine_run}" --stop
trap - EXIT
echo "All test runs passed."
