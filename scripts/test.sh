#!/usr/bin/env bash
# Builds and runs the whole test suite: the stages of the table below, in order. Any failure,
# sanitizer finding or lint finding fails. Each stage is a script of its own, which says what it
# checks and how it runs (its usage line; `--list` prints them) and builds what it needs, so that
# one stage also runs alone, from a fresh build directory too. The packages the project needs are
# installed first (scripts/install-deps.sh), for one stage as for all.
#   bash scripts/test.sh                   # every stage, in order
#   bash scripts/test.sh --list            # the stages: name, script, usage
#   bash scripts/test.sh --stage windows   # one stage alone (--stage may be given more than once)
source "$(dirname "$0")/stages/common.sh"

# name | script and its arguments | heading
stages=(
  "format|scripts/lint.sh|format"
  "reference|scripts/docs.sh|API reference (Doxygen, warnings as errors)"
  "ci|scripts/stages/preset.sh ci|ci"
  "clang|scripts/stages/preset.sh clang|clang"
  "asan|scripts/stages/preset.sh asan|asan"
  "abi|scripts/stages/abi.sh|ABI against the committed baseline"
  "tsan|scripts/stages/tsan.sh|tsan (build information hook, choice of interleaving kernels)"
  "valgrind|scripts/stages/valgrind.sh|valgrind memcheck (loading the code-generation module)"
  "package|scripts/stages/package.sh|installed package"
  "example|scripts/stages/example.sh|the example command and its plot"
  "fuzz|scripts/fuzz.sh|fuzz targets, bounded"
  "tidy|scripts/stages/tidy.sh|clang-tidy"
  "windows|scripts/stages/windows.sh|windows (MinGW-w64 cross build, run under wine64)"
)

# The usage lines of a stage's script ("#   bash scripts/..."); a script without one fails.
usage_lines() {
  local script=$1 lines
  lines=$(sed -n 's/^#   \(bash scripts\/.*\)$/\1/p' "${script}")
  [ -n "${lines}" ] || { echo "${script} has no usage line (#   bash scripts/...)" >&2; return 1; }
  printf '%s\n' "${lines}"
}

selected=()
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --list) list=1 ;;
    --stage)
      [ $# -gt 1 ] || { echo "--stage needs a stage's name (--list names them)" >&2; exit 2; }
      selected+=("$2")
      shift
      ;;
    *) echo "unknown argument $1; usage:" >&2; stage_usage "$0" >&2; exit 2 ;;
  esac
  shift
done

names=()
for stage in "${stages[@]}"; do names+=("${stage%%|*}"); done
for name in "${selected[@]}"; do
  printf '%s\n' "${names[@]}" | grep -qx -- "${name}" ||
    { echo "no stage ${name}; the stages: ${names[*]}" >&2; exit 2; }
done

if [ "${list}" -eq 1 ]; then
  for stage in "${stages[@]}"; do
    IFS='|' read -r name command heading <<<"${stage}"
    printf '%-10s %s\n' "${name}" "${command}"
    usage_lines "${command%% *}" | sed 's/^/             /'
  done
  exit 0
fi

bash scripts/install-deps.sh
for stage in "${stages[@]}"; do
  IFS='|' read -r name command heading <<<"${stage}"
  if [ ${#selected[@]} -gt 0 ] && ! printf '%s\n' "${selected[@]}" | grep -qx -- "${name}"; then
    continue
  fi
  echo "=== ${heading} ==="
  read -r -a words <<<"${command}"
  bash "${words[@]}"
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "All test runs passed."
else
  echo "Stages passed: ${selected[*]}."
fi
