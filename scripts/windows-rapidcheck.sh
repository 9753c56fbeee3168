#!/usr/bin/env bash
# Builds RapidCheck for the Windows cross build from Debian's own source package, the version of the
# installed librapidcheck-dev, with the project's MinGW-w64 toolchain, and installs it into a
# prefix the Windows build finds (build/deps/rapidcheck-mingw-w64 by default; the Windows package
# then carries it). Does nothing when that version is already installed there. Where no source
# package index is configured, it enables one for the machine's own Debian package sources: each
# entry of the source list that apt reports as Debian's is written again as a deb-src entry, with
# its own address, suites, components and key.
#   bash scripts/windows-rapidcheck.sh [prefix]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=${1:-${root}/build/deps/rapidcheck-mingw-w64}
work=$(dirname "${prefix}")/rapidcheck-source

version=$(dpkg-query -W -f='${source:Version}' librapidcheck-dev)
source_package=$(dpkg-query -W -f='${source:Package}' librapidcheck-dev)
stamp=${prefix}/debian-version
[ "$(cat "${stamp}" 2>/dev/null)" = "${version}" ] && exit 0

mkdir -p "${work}"
exec 9>"${work}/.lock"
flock 9
[ "$(cat "${stamp}" 2>/dev/null)" = "${version}" ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The addresses apt reads Debian's packages from (the origin of their release file).
debian_uris() {
  apt-cache policy | awk '
    $1 ~ /^[0-9]+$/ && $NF == "Packages" { uri = $2; sub(/\/$/, "", uri); next }
    $1 == "release" && uri != "" && $2 ~ /(^|,)o=Debian(,|$)/ { print uri }
    { uri = "" }' | sort -u
}

# Source entries for the given addresses: deb822 stanzas of Types "deb" rewritten with "deb-src"
# (the first argument says which format to read and write), one-line "deb" entries as "deb-src".
source_entries() {
  local format=$1 uris=$2
  shift 2
  [ $# -gt 0 ] || return 0
  if [ "${format}" = deb822 ]; then
    awk -v uris="${uris}" '
      BEGIN { RS = ""; FS = "\n"; n = split(uris, list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
      {
        types = 0; match_uri = 0; enabled = 1; out = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^[ \t]*#/) continue
          split(line, kv, ":"); key = tolower(kv[1]); value = substr(line, length(kv[1]) + 2)
          if (key == "types") {
            m = split(value, words, /[ \t]+/)
            for (j = 1; j <= m; j++) if (words[j] == "deb") types = 1
            line = "Types: deb-src"
          } else if (key == "uris") {
            m = split(value, words, /[ \t]+/)
            for (j = 1; j <= m; j++) { u = words[j]; sub(/\/$/, "", u); if (u in want) match_uri = 1 }
          } else if (key == "enabled" && value ~ /no/) enabled = 0
          out = out line "\n"
        }
        if (types && match_uri && enabled) printf "%s\n", out
      }' "$@"
  else
    awk -v uris="${uris}" '
      BEGIN { n = split(uris, list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
      $1 == "deb" {
        f = 2
        if ($2 ~ /^\[/) while ($f !~ /\]$/) f++
        if ($2 ~ /^\[/) f++
        u = $f; sub(/\/$/, "", u)
        if (u in want) { sub(/^deb[ \t]/, "deb-src "); print }
      }' "$@"
  fi
}

if ! apt-cache showsrc "${source_package}" 2>/dev/null | grep -qx "Version: ${version}"; then
  uris=$(debian_uris)
  if [ -z "${uris}" ]; then
    echo "apt reads no package source of Debian's: cannot enable its source packages" >&2
    exit 1
  fi
  shopt -s nullglob
  own=/etc/apt/sources.list.d/kelvo-sim-common-src
  deb822_files=() one_line_files=()
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "${f}" = "${own}.sources" ] || deb822_files+=("${f}")
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "${f}" ] && [ "${f}" != "${own}.list" ] && one_line_files+=("${f}")
  done
  updated=0
  for format in deb822 one-line; do
    if [ "${format}" = deb822 ]; then
      files=("${deb822_files[@]}") list=${own}.sources
    else
      files=("${one_line_files[@]}") list=${own}.list
    fi
    entries=$(source_entries "${format}" "${uris}" "${files[@]}")
    [ -n "${entries}" ] || continue
    echo "Enabling Debian's source packages (${list})"
    { echo "# Debian's source packages, for the Windows build's RapidCheck (scripts/windows-rapidcheck.sh)"
      echo "${entries}"; } | "${sudo_cmd[@]}" tee "${list}" >/dev/null
    # Only the new entries are read; the other package lists stay as they are.
    "${sudo_cmd[@]}" apt-get update -qq -o Dir::Etc::SourceList="${list}" -o Dir::Etc::SourceParts=- \
      -o APT::Get::List-Cleanup=0
    updated=1
  done
  [ "${updated}" -eq 1 ] || { echo "no Debian entry found in apt's source lists" >&2; exit 1; }
fi

# Runs a command with its output in a log, shown only when it fails.
quietly() {
  "$@" >"${work}/log" 2>&1 || { cat "${work}/log" >&2; return 1; }
}

echo "Building ${source_package} ${version} for MinGW-w64 into ${prefix}"
rm -rf "${work}/src" "${work}/build" "${prefix}"
mkdir -p "${work}/src"
(cd "${work}/src" && quietly apt-get source -qq "${source_package}=${version}")
source_dir=$(find "${work}/src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
# With the option Debian builds it with (every extra's headers installed), by the project's own
# cross toolchain.
quietly cmake -S "${source_dir}" -B "${work}/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="${prefix}" -DRC_INSTALL_ALL_EXTRAS=ON
quietly cmake --build "${work}/build" -j "${KSC_DEPS_JOBS:-$(nproc)}"
quietly cmake --install "${work}/build"
# Its licence goes with the binaries into the Windows package.
install -D -m 644 "${source_dir}/debian/copyright" "${prefix}/share/doc/rapidcheck/copyright"
echo "${version}" >"${stamp}"
rm -rf "${work}/build"
