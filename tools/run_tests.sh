#!/usr/bin/env bash
# Installs what is missing, builds the tree and runs the whole test suite.
# run_tests.sh [debug|sanitize|release]; the default is debug.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-debug}"
"$root/tools/build.sh" "$flavour"

jobs="$(nproc)"
ctest --test-dir "$root/build/$flavour" --output-on-failure -j "$jobs"
