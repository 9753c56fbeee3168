#!/usr/bin/env bash
# The installed package of the gcc build (and a minimal one) and the Debian package cpack makes of
# it: no lintian error, the consumer built against it unpacked (scripts/check-package.sh).
#   bash scripts/stages/package.sh
source "$(dirname "$0")/common.sh"
build_preset ci
bash scripts/check-package.sh build/ci
