#!/usr/bin/env bash
# Installs the Windows cross build into a scratch prefix, checks its layout (the DLLs and the MinGW
# runtime in bin/, the import libraries and the CMake package in lib/, the headers in include/),
# then cross-builds the consumer project (tests/consumer/) against that installation and runs its
# program and its test binary on the GoogleTest kit under wine64, the DLLs found through the
# prefix's bin/ on WINEPATH.
#   bash scripts/check-windows-package.sh build/windows
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kelvo_sim_common.dll bin/kelvo_host.dll bin/systemobject_codegen.dll \
  bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
  lib/kelvo_sim_common.dll.a lib/kelvo_host.dll.a \
  lib/cmake/kelvo_sim_common/kelvo_sim_commonConfig.cmake \
  include/kelvo_sim_common/kelvo_sim_common.h include/kelvo_host_api/kelvo_host/gtest.h; do
  [ -e "$prefix/$file" ] || { echo "the Windows installation has no ${file}" >&2; exit 1; }
done

# The consumer finds the package and GoogleTest by their directories (a cross build looks for
# packages only under the toolchain's root) and Boost's headers where the cross build took them.
cmake -S tests/consumer -B "$scratch/consumer" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -Dkelvo_sim_common_DIR="$prefix/lib/cmake/kelvo_sim_common" \
  -DGTest_DIR="$prefix/lib/cmake/GTest" \
  -DBoost_NO_BOOST_CMAKE=ON -DBoost_INCLUDE_DIR="$PWD/$build/cross-include" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
export WINEPATH="Z:${prefix//\//\\}\\bin"
"$build/wine-run.sh" "$scratch/consumer/consumer.exe" | tr -d '\r'
"$build/wine-run.sh" "$scratch/consumer/consumer_tests.exe" --gtest_brief=1 | tr -d '\r'
echo "Installed Windows package: the consumer cross-builds against it and runs under wine64."
