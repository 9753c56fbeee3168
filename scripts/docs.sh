#!/usr/bin/env bash
# Builds the API reference with Doxygen from the public headers, the version header and the test
# kit's headers into build/release/docs/html (index.html). Any Doxygen warning fails the build.
#   bash scripts/docs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ksc_docs
echo "API reference: build/release/docs/html/index.html"
