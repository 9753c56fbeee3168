#!/usr/bin/env bash
# Installs a build into a scratch prefix and builds a consumer project against the installed package,
# once through CMake's package and once through pkg-config. The consumer also adds build
# information, which must reach the code-generation module installed beside the host library. The
# CMake consumer also builds and runs a test binary on the installed GoogleTest kit: a test of its
# own and every C++ snippet of docs/testing-blocks.md and the README's "Testing a block".
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.consumer"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake -S tests/consumer -B "$prefix.consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix.consumer" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$prefix.consumer/consumer"
LD_LIBRARY_PATH="$prefix/lib" "$prefix.consumer/consumer_tests" --gtest_brief=1
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" c++ tests/consumer/consumer.cpp -o "$prefix.consumer/pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kelvo_sim_common)
LD_LIBRARY_PATH="$prefix/lib" "$prefix.consumer/pc"
readelf -d "$prefix/lib/libkelvo_sim_common.so" | grep -q 'SONAME.*libkelvo_sim_common.so.1'
echo "Installed package: CMake and pkg-config consumers, the kit and the guide's snippets build and run."
