#!/usr/bin/env bash
# Configures and builds one flavour of the tree:
# build.sh <debug|sanitize|release|tsan|fuzz>. tsan builds only the thread sanitizer
# harnesses, fuzz only the libFuzzer targets (with clang).
# Prints nothing but the build's own output; the folder is build/<flavour>.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-debug}"
build_dir="$root/build/$flavour"
targets=()

case "$flavour" in
    debug)    options=(-DCMAKE_BUILD_TYPE=Debug -DTABLE_CLIENT_SANITIZE=OFF) ;;
    sanitize) options=(-DCMAKE_BUILD_TYPE=Debug -DTABLE_CLIENT_SANITIZE=ON) ;;
    release)  options=(-DCMAKE_BUILD_TYPE=Release -DTABLE_CLIENT_BENCHMARKS=ON) ;;
    tsan)     options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLE_CLIENT_TESTS=OFF
                       -DTABLE_CLIENT_SANITIZE_THREAD=ON)
              targets=(--target tsan_harnesses) ;;
    fuzz)     options=(-DCMAKE_CXX_COMPILER=/usr/bin/clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DTABLE_CLIENT_TESTS=OFF -DTABLE_CLIENT_FUZZ=ON)
              targets=(--target fuzz_targets) ;;
    *) echo "unknown build flavour '$flavour' (debug, sanitize, release, tsan, fuzz)" >&2
       exit 2 ;;
esac

# CI keeps line tables only, enough for sanitizer reports: full debug information
# costs about a third of the build time on two cores. It also refuses warnings.
if [ "${CI:-}" = true ]; then
    options+=(-DTABLE_CLIENT_WERROR=ON)
    if [ "$flavour" != release ]; then
        options+=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
    fi
else
    options+=(-DTABLE_CLIENT_WERROR=OFF)
fi

"$root/tools/install_dependencies.sh"
# Configuring every time is cheap and applies options that changed since the last
# build (a cached tree would otherwise keep them).
cmake -S "$root" -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir" "${targets[@]}"
