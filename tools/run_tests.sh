#!/usr/bin/env bash
# Installs what is missing, builds one flavour and runs what it checks:
#   run_tests.sh [debug|sanitize|tsan|release]; the default is debug.
# debug     the whole test suite, each test in a process of its own;
# sanitize  the same suite under AddressSanitizer and UBSan, each test program run
#           whole (a process's start costs more than most tests under the sanitizers);
# tsan      the thread sanitizer harnesses;
# release   every benchmark program once, as briefly as it allows: that they run,
#           not their figures.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-debug}"
build_dir="$root/build/$flavour"
jobs="$(nproc)"

case "$flavour" in
    debug)
        "$root/tools/build.sh" debug
        ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" ;;
    sanitize)
        "$root/tools/build.sh" sanitize
        ctest --test-dir "$build_dir/whole_programs" --output-on-failure -j "$jobs" ;;
    tsan)
        "$root/tools/build.sh" tsan
        for harness in "$build_dir"/bin/*_tsan_harness; do
            echo "== $(basename "$harness")"
            "$harness"
        done ;;
    release)
        "$root/tools/build.sh" release
        while read -r benchmark; do
            echo "== $benchmark"
            "$build_dir/bin/$benchmark" --benchmark_min_time=0.001
        done <"$build_dir/benchmarks.txt" ;;
    *) echo "unknown flavour '$flavour' (debug, sanitize, tsan, release)" >&2
       exit 2 ;;
esac
