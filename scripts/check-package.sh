#!/usr/bin/env bash
# Installs builds into scratch prefixes and builds a consumer project (tests/consumer/, which sets
# no C++ standard) against each installed package, once through CMake's package and once through
# pkg-config, and runs both without LD_LIBRARY_PATH: the CMake build's run path and pkg-config's
# libdir must be enough. The consumer also adds build information, which must reach the
# code-generation module installed beside the host library, and checks that the package, the
# installed version header and the library report one version; CHANGELOG.md must have a section
# for it. Where the package has the GoogleTest kit, the CMake consumer also builds and runs a test
# binary on it: a test of its own and every C++ snippet of docs/testing-blocks.md and the README's
# "Testing a block".
#
# Two installations are checked: the build given (default build/release), which must have the kit,
# and a minimal build configured as on a machine without GoogleTest and Google Benchmark
# (build/minimal), which must have none.
#   bash scripts/check-package.sh build/ci
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check_install BUILD NAME KIT: KIT is "kit" when the installation must have the GoogleTest kit.
check_install() {
  local from=$1 prefix=$scratch/$2 kit=$3
  cmake --install "$from" --prefix "$prefix" >/dev/null
  cmake -S tests/consumer -B "$prefix.consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix.consumer" >/dev/null
  "$prefix.consumer/consumer"
  if [ "$kit" = kit ]; then
    "$prefix.consumer/consumer_tests" --gtest_brief=1
  elif [ -e "$prefix.consumer/consumer_tests" ] || [ -e "$prefix/include/kelvo_host_api/kelvo_host/gtest.h" ]; then
    echo "the installation from ${from} has the GoogleTest kit" >&2
    return 1
  fi

  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  local version libdir
  version=$(pkg-config --modversion kelvo_sim_common)
  libdir=$(pkg-config --variable=libdir kelvo_sim_common)
  # shellcheck disable=SC2046  # pkg-config's flags are separate words
  c++ tests/consumer/consumer.cpp -o "$prefix.consumer/pc" -DKSC_PACKAGE_VERSION="\"$version\"" \
    $(pkg-config --cflags --libs kelvo_sim_common) -Wl,-rpath,"$libdir"
  "$prefix.consumer/pc"
  unset PKG_CONFIG_PATH

  readelf -d "$prefix/lib/libkelvo_sim_common.so" |
    grep -q "SONAME.*libkelvo_sim_common.so.${version%%.*}\]"
  # The release's section in the changelog: the first three fields of the version.
  local release=${version%.*}
  grep -q "^## \[${release//./\\.}\]" CHANGELOG.md ||
    { echo "CHANGELOG.md has no section for ${release}" >&2; return 1; }
  echo "Installed package from ${from} (${version}): CMake and pkg-config consumers build and run."
}

check_install "$build" full kit

echo "--- minimal build: the library and the host, without GoogleTest and Google Benchmark"
cmake -S . -B build/minimal -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKSC_BUILD_TESTS=OFF -DKSC_BUILD_BENCHMARKS=OFF -DKSC_BUILD_EXAMPLES=OFF \
  -DKSC_BUILD_FUZZERS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli >/dev/null
cmake --build build/minimal >/dev/null
check_install build/minimal minimal no-kit
