# Sourced by every stage of the test command (scripts/stages/*.sh): strict mode, the tree's root as
# the working directory, the sanitizers' options, a usage line on -h or --help (the script's second
# comment line on), and build_preset, which configures and builds a preset a stage needs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# The leading comment of the stage's script, without the '#' marks.
stage_usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$1"
}
case "${1:-}" in
  -h | --help) stage_usage "$0"; exit 0 ;;
esac

# Configures a preset (quietly) and builds it, or the targets named; a no-op when up to date, so
# that a stage run alone builds what it needs and in the whole run costs nothing.
build_preset() {
  local preset=$1
  shift
  cmake --preset "${preset}" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "${preset}" --target "$@"
  else
    cmake --build --preset "${preset}"
  fi
}
