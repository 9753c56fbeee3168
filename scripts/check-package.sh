#!/usr/bin/env bash
# Installs builds into scratch prefixes and builds a consumer project (tests/consumer/, which sets
# no C++ standard) against each installed package, once through CMake's package with the README's
# commands for a block project and once through pkg-config, and runs both without LD_LIBRARY_PATH:
# the CMake build's run path and pkg-config's libdir must be enough. The consumer also adds build
# information, which must reach the code-generation module installed beside the host library, and
# checks that the package, the installed version header and the library report one version;
# CHANGELOG.md must have a section for it. Where the package has the GoogleTest kit, the consumer
# also builds and runs a test binary on it: a test of its own and every C++ snippet of
# docs/testing-blocks.md and the README's "Testing a block". Every installation holds the
# documents.
#
# Three installations are checked: the build given (default build/release), which must have the
# kit; the Debian package cpack makes of it, which lintian must pass without an error and apt must
# accept, unpacked into a scratch root; and a minimal build configured as on a machine without
# GoogleTest and Google Benchmark (build/minimal), which must have no kit, say so when it is
# configured, and tell a project that requires the kit why it is missing.
#   bash scripts/check-package.sh build/ci
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check_prefix PREFIX KIT: KIT is "kit" when the installation must have the GoogleTest kit.
check_prefix() {
  local prefix=$1 kit=$2
  local doc
  for doc in README.md CHANGELOG.md LICENSE docs/testing-blocks.md docs/messages.md html/index.html \
    examples/scaled_fir/scaled_fir.cpp tests/examples/scaled_fir_test.cpp; do
    [ -e "$prefix/share/doc/kelvo_sim_common/$doc" ] ||
      { echo "the installation in ${prefix} has no share/doc/kelvo_sim_common/${doc}" >&2; return 1; }
  done
  project=$PWD/tests/consumer build=$prefix.consumer prefix=$prefix \
    bash -euo pipefail -c "$(bash scripts/readme-commands.sh linux-block-project)" >"$prefix.log" ||
    { cat "$prefix.log"; return 1; }
  grep -E "tests passed" "$prefix.log"
  if [ "$kit" = kit ]; then
    [ -e "$prefix.consumer/consumer_tests" ] ||
      { echo "the installation in ${prefix} has no GoogleTest kit" >&2; return 1; }
  elif [ -e "$prefix.consumer/consumer_tests" ] || [ -e "$prefix/include/kelvo_host_api/kelvo_host/gtest.h" ]; then
    echo "the installation in ${prefix} has the GoogleTest kit" >&2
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
  echo "Package in ${prefix} (${version}): CMake and pkg-config consumers build and run."
}

# check_install BUILD NAME KIT
check_install() {
  cmake --install "$1" --prefix "$scratch/$2" >/dev/null
  check_prefix "$scratch/$2" "$3"
}

echo "--- installation of ${build}"
check_install "$build" full kit

echo "--- Debian package of ${build}"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(echo "$scratch"/deb/kelvo-sim-common_*.deb)
# Its warnings are listed; an error fails.
lintian_ok=yes
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || lintian_ok=no
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_ok" = yes ] || { echo "lintian finds errors in $(basename "$deb")" >&2; exit 1; }
apt-get install --simulate "$deb" >/dev/null
dpkg-deb -x "$deb" "$scratch/root"
check_prefix "$scratch/root/usr" kit

echo "--- minimal build: the library and the host, without GoogleTest and Google Benchmark"
cmake -S . -B build/minimal -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKSC_BUILD_TESTS=OFF -DKSC_BUILD_BENCHMARKS=OFF -DKSC_BUILD_EXAMPLES=OFF \
  -DKSC_BUILD_FUZZERS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli >"$scratch/minimal.log"
grep -q "GoogleTest kit not built: GoogleTest was not found" "$scratch/minimal.log" ||
  { echo "configuring the minimal build does not say the kit is left out" >&2; exit 1; }
cmake --build build/minimal >/dev/null
check_install build/minimal minimal no-kit
# A project that requires the kit from it is told what is missing and what builds it.
mkdir "$scratch/wants-kit"
cat >"$scratch/wants-kit/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(wants_kit LANGUAGES CXX)
find_package(kelvo_sim_common 1 CONFIG REQUIRED COMPONENTS gtest)
CMAKE
if cmake -S "$scratch/wants-kit" -B "$scratch/wants-kit/build" -DCMAKE_PREFIX_PATH="$scratch/minimal" \
  >"$scratch/wants-kit.log" 2>&1; then
  echo "a project requiring the kit configures against the minimal installation" >&2
  exit 1
fi
tr -s ' \n' ' ' <"$scratch/wants-kit.log" | grep -q "has no GoogleTest kit.*KSC_BUILD_GTEST_KIT=ON" ||
  { cat "$scratch/wants-kit.log"; echo "the missing kit is not explained" >&2; exit 1; }
echo "Minimal installation: a project requiring the kit is told why it is missing."
