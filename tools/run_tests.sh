#!/usr/bin/env bash
# Installs what is missing, builds the tree and runs the whole test suite.
# run_tests.sh [debug|sanitize|release|tsan]; the default is debug. Each test runs
# in a process of its own, but under the sanitizers each test program runs whole:
# there a process's start costs more than most tests. tsan runs the thread
# sanitizer harnesses instead of the suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-debug}"
"$root/tools/build.sh" "$flavour"

if [ "$flavour" = tsan ]; then
    for harness in "$root"/build/tsan/bin/*_tsan_harness; do
        echo "== $(basename "$harness")"
        "$harness"
    done
    exit 0
fi

tests="$root/build/$flavour"
[ "$flavour" = sanitize ] && tests="$tests/whole_programs"
jobs="$(nproc)"
ctest --test-dir "$tests" --output-on-failure -j "$jobs"
