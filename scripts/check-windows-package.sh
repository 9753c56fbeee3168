#!/usr/bin/env bash
# Installs the Windows cross build into a scratch prefix and checks its layout (the DLLs and the
# MinGW runtime in bin/, the import libraries, the CMake package and the RapidCheck the kit explores
# with in lib/, the headers in include/, the toolchain file and the wine runner in
# share/kelvo_sim_common/, the documents in share/doc/); makes the release .zip with cpack and
# checks that it holds exactly the installation's files; then builds the consumer project
# (tests/consumer/) against the unpacked zip with the README's commands for a Windows block
# project, which run its tests under wine64.
#   bash scripts/check-windows-package.sh build/windows
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
installed=$scratch/installed
cmake --install "$build" --prefix "$installed" >/dev/null
for file in bin/kelvo_sim_common.dll bin/kelvo_host.dll bin/systemobject_codegen.dll \
  bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
  lib/kelvo_sim_common.dll.a lib/kelvo_host.dll.a \
  lib/cmake/kelvo_sim_common/kelvo_sim_commonConfig.cmake lib/cmake/GTest/GTestConfig.cmake \
  lib/librapidcheck.a lib/cmake/rapidcheck/rapidcheckConfig.cmake include/rapidcheck.h \
  share/doc/rapidcheck/copyright \
  include/kelvo_sim_common/kelvo_sim_common.h include/kelvo_host_api/kelvo_host/gtest.h \
  share/kelvo_sim_common/mingw-w64-x86_64.cmake share/kelvo_sim_common/wine-run.sh \
  share/doc/kelvo_sim_common/README.md share/doc/kelvo_sim_common/docs/testing-blocks.md \
  share/doc/kelvo_sim_common/docs/messages.md \
  share/doc/kelvo_sim_common/html/index.html; do
  [ -e "$installed/$file" ] || { echo "the Windows installation has no ${file}" >&2; exit 1; }
done
# The kit's conformance check explores there, as on Linux: it is linked with the RapidCheck the
# package carries.
grep -q 'INTERFACE_LINK_LIBRARIES.*rapidcheck' \
  "$installed/lib/cmake/kelvo_sim_common/kelvo_sim_common_gtest_targets.cmake" ||
  { echo "the Windows kit's conformance check does not explore (no RapidCheck)" >&2; exit 1; }

# The release zip: one top directory holding what the installation holds, file for file.
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/cpack" >/dev/null
zip=$(echo "$scratch"/cpack/kelvo_sim_common-*-win64.zip)
unzip -q "$zip" -d "$scratch/unzipped"
prefix=$scratch/unzipped/$(basename "$zip" .zip)
diff -u <(cd "$installed" && find . ! -type d | sort) <(cd "$prefix" && find . ! -type d | sort) ||
  { echo "$(basename "$zip") and the Windows installation hold different files" >&2; exit 1; }

# A block project from the package alone: the README's commands, with nothing else set.
project=$PWD/tests/consumer build=$scratch/consumer prefix=$prefix \
  bash -euo pipefail -c "$(bash scripts/readme-commands.sh windows-block-project)" >"$scratch/log" ||
  { cat "$scratch/log"; exit 1; }
grep -E "tests passed|Total Test time" "$scratch/log"
echo "Windows package $(basename "$zip"): a block project cross-builds against it and its tests pass under wine64."
