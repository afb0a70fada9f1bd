#!/usr/bin/env bash
# Configures and builds one flavour of the tree: build.sh <debug|sanitize|release|tsan>.
# tsan builds only the thread sanitizer harness.
# Prints nothing but the build's own output; the folder is build/<flavour>.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-debug}"
build_dir="$root/build/$flavour"
targets=()

case "$flavour" in
    debug)    options=(-DCMAKE_BUILD_TYPE=Debug) ;;
    sanitize) options=(-DCMAKE_BUILD_TYPE=Debug -DTABLE_CLIENT_SANITIZE=ON) ;;
    release)  options=(-DCMAKE_BUILD_TYPE=Release -DTABLE_CLIENT_BENCHMARKS=ON) ;;
    tsan)     options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLE_CLIENT_TESTS=OFF
                       -DTABLE_CLIENT_SANITIZE_THREAD=ON)
              targets=(--target odds_tsan_harness) ;;
    *) echo "unknown build flavour '$flavour' (debug, sanitize, release, tsan)" >&2; exit 2 ;;
esac

# CI keeps line tables only, enough for sanitizer reports: full debug information
# costs about a third of the build time on two cores.
if [ "${CI:-}" = true ] && [ "$flavour" != release ]; then
    options+=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi

"$root/tools/install_dependencies.sh"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja "${options[@]}"
fi
cmake --build "$build_dir" "${targets[@]}"
