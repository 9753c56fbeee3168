#!/usr/bin/env bash
# The library's binary interface against the description committed in abi/.
#
#   bash scripts/abi.sh check [build]     compare a build with the baseline
#   bash scripts/abi.sh update [build]    write the baseline from a build
#   bash scripts/abi.sh symbols [build]   only check that the build exports the interface alone
#
# check fails when a function, variable, class layout or virtual slot of the baseline is removed or
# changed, and when the library exports a symbol outside src/exports.map; additions are printed
# and pass. update is for a deliberate change of the interface: commit the new baseline with the
# change and say so in CHANGELOG.md. symbols suits any compiler's build, while the baseline
# describes gcc's.
#
# The build defaults to build/ci (gcc, Debug, with debug information), the build the baseline is
# made from; that one is configured and built first.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
build=${2:-build/ci}
lib=$build/src/libkelvo_sim_common.so
baseline=abi/libkelvo_sim_common.abi
headers=(include host/include "$build/generated/include")
case "$mode" in
  check | update | symbols) ;;
  *)
    echo "usage: bash scripts/abi.sh check|update|symbols [build directory]" >&2
    exit 2
    ;;
esac

if [ "$build" = build/ci ]; then
  log=$( (cmake --preset ci && cmake --build --preset ci --target kelvo_sim_common) 2>&1) || {
    printf '%s\n' "$log" >&2
    exit 1
  }
fi

# Writes the ABI description of the library to $1: only types the public headers declare, and no
# paths, locations or dependency lists, so that the description reads the same from any checkout.
describe() {
  local dw=()
  for h in "${headers[@]}"; do dw+=(--headers-dir "$h"); done
  abidw "${dw[@]}" --drop-private-types --no-corpus-path --no-comp-dir-path --no-show-locs \
    --no-elf-needed --type-id-style hash --out-file "$1" "$lib"
}

# Fails when the library exports a symbol that no pattern of the version script covers.
check_symbols() {
  local patterns outside=() sym p matched
  mapfile -t patterns < <(grep -E '^ +[A-Za-z_][^ ]*;$' src/exports.map | tr -d ' ;')
  while IFS= read -r sym; do
    matched=0
    for p in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob on purpose
      if [[ $sym == $p ]]; then
        matched=1
        break
      fi
    done
    [ "$matched" = 1 ] || outside+=("$sym")
  done < <(nm -D --defined-only "$lib" | awk '{print $3}')
  if [ ${#outside[@]} -gt 0 ]; then
    echo "$lib exports symbols outside the interface:" >&2
    c++filt "${outside[@]}" | sed 's/^/  /' >&2
    exit 1
  fi
  echo "$lib exports the interface only ($(nm -D --defined-only "$lib" | wc -l) symbols)."
}

case "$mode" in
  symbols)
    check_symbols
    ;;
  update)
    describe "$baseline"
    echo "Wrote $baseline from $lib."
    ;;
  check)
    check_symbols

    # Both sides are descriptions made the same way, so the comparison sees only the interface.
    current=$(mktemp)
    trap 'rm -f "$current"' EXIT
    describe "$current"
    # abidiff's status: bit 1 error, 2 usage, 4 any change, 8 an incompatible one. A change that
    # is left once additions are ignored is a removed or changed part of the interface.
    status=0
    report=$(abidiff "$baseline" "$current") || status=$?
    if [ $((status & 3)) -ne 0 ]; then
      printf '%s\n' "$report" >&2
      echo "abidiff could not compare $lib with $baseline." >&2
      exit 1
    fi
    if [ "$status" -eq 0 ]; then
      echo "ABI of $lib matches $baseline."
      exit 0
    fi
    printf '%s\n' "$report"
    if ! abidiff --no-added-syms "$baseline" "$current" >/dev/null; then
      echo "The ABI changed: the above removes or changes part of the interface. If that is" \
        "intended, run 'bash scripts/abi.sh update' and commit the baseline with the change." >&2
      exit 1
    fi
    echo "The ABI only grew (listed above); run 'bash scripts/abi.sh update' to record it."
    ;;
esac
