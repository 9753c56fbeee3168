#!/usr/bin/env bash
# Lint checks. First clang-format over every C++ source git knows (tracked, or new and not
# ignored): none may need a change. Then, for each build named, clang-tidy with the tree's
# .clang-tidy over the sources in that build's compilation database; a build may be followed by
# "=REGEX" to check only the sources whose path matches.
#   bash scripts/lint.sh                             # the format check only
#   bash scripts/lint.sh build/clang build/fuzz=/fuzz/  # and clang-tidy over those builds
set -euo pipefail
cd "$(dirname "$0")/.."

echo "--- clang-format"
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  xargs -0 clang-format --dry-run --Werror

for entry in "$@"; do
  build=${entry%%=*}
  filter=()
  [[ $entry == *=* ]] && filter=("${entry#*=}")
  echo "--- clang-tidy over ${build} ${filter[*]:-}"
  log=$(mktemp)
  if ! run-clang-tidy -p "${build}" -j "$(nproc)" -quiet "${filter[@]}" >"${log}" 2>&1; then
    # Each finding once, then the first ones with their context.
    sed 's/\x1b\[[0-9;]*m//g' "${log}" | grep -E ': (error|warning): ' | sort -u || cat "${log}"
    sed 's/\x1b\[[0-9;]*m//g' "${log}" | grep -E -A6 ': (error|warning): ' | head -n 80 || true
    rm -f "${log}"
    echo "clang-tidy found problems in ${build}" >&2
    exit 1
  fi
  rm -f "${log}"
done
echo "Lint checks passed."
