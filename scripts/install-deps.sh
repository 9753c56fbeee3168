#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing, and builds RapidCheck for
# the Windows cross build from its Debian source package, when not built yet.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-14-dev pkg-config valgrind
  libboost-dev libboost-thread-dev libfmt-dev libutfcpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  doxygen gnuplot-nox libxml2-utils jq abigail-tools
  googletest g++-mingw-w64-x86-64-posix wine64
  dpkg-dev file lintian unzip  # the release artifacts: cpack's .deb and its checks, the zip's
  libvolk2-dev  # the benchmark's peer for interleaving; the library does not use it
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# RapidCheck for the Windows cross build, from Debian's source package (quick when already built).
bash "$(dirname "$0")/windows-rapidcheck.sh"
