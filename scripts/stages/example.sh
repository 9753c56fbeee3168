#!/usr/bin/env bash
# The example command (scripts/run-example.sh), and its plot well-formed SVG.
#   bash scripts/stages/example.sh
source "$(dirname "$0")/common.sh"
plot=$(mktemp --suffix=.svg)
trap 'rm -f "${plot}"' EXIT
bash scripts/run-example.sh "${plot}" >/dev/null
xmllint --noout "${plot}"
grep -q '<svg' "${plot}"
