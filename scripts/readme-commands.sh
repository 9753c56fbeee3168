#!/usr/bin/env bash
# Prints the shell commands of the README's block marked `<!-- commands: NAME -->` (the ```sh block
# right after the marker), so that a check script runs exactly what the README tells a user to.
#   bash scripts/readme-commands.sh windows-block-project
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
commands=$(awk -v marker="<!-- commands: ${name} -->" '
  $0 == marker { found = 1; next }
  found == 1 && /^```sh$/ { found = 2; next }
  found == 2 && /^```$/ { exit }
  found == 2 { print }
  found == 1 && !/^$/ { exit }' README.md)
[ -n "${commands}" ] || { echo "README.md has no commands marked ${name}" >&2; exit 1; }
printf '%s\n' "${commands}"
