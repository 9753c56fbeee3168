#!/usr/bin/env bash
# The Windows x64 DLLs cross-compiled with MinGW-w64 (with the RapidCheck built for them) and their
# whole suite under wine64, one wineserver for every run; the example under wine64 with its output
# compared with the gcc build's; the conformance generator's configurations of fixed seeds compared
# with the gcc build's; the DLL's export table against the shared object's; the installed Windows
# package and its zip, with the consumer cross-built against the unpacked zip by the README's
# commands and its tests run under wine64 (scripts/check-windows-package.sh). Builds the gcc build
# (ci) first where it is missing, for the comparisons.
#   bash scripts/stages/windows.sh
source "$(dirname "$0")/common.sh"
bash scripts/windows-rapidcheck.sh
build_preset ci kelvo_sim_common scaled_fir ksc_conformance_seeds
cmake --preset windows >/dev/null
wine_run=build/windows/wine-run.sh
# The wineserver the runs share stays up between them; it is stopped however the stage ends.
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

# One seed, one exploration: the conformance generator's first configurations of fixed seeds, as
# code, are the Linux build's to the byte, so that a seed reported on one platform replays there
# and on the other.
"${wine_run}" build/windows/bin/ksc_conformance_seeds.exe | tr -d '\r' >build/windows/seeds.txt
build/ci/tests/ksc_conformance_seeds | diff -u - build/windows/seeds.txt
echo "the conformance generator gives the same configurations on both platforms" \
  "($(grep -c "^// seed" build/windows/seeds.txt) configurations)"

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
