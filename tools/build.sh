#!/usr/bin/env bash
# Configures and builds one flavour of the tree:
#   build.sh [--quiet] <debug|sanitize|fuzz|tsan|release|client>
# debug      the test suite (gcc, unoptimised), in build/debug;
# sanitize   the same suite under AddressSanitizer and UBSan (clang), with the libFuzzer
#            targets, in build/sanitize;
# fuzz       only the libFuzzer targets of that same tree (build/fuzz links to it);
# tsan       only the thread sanitizer harnesses, in build/tsan;
# release    the optimised libraries, client and benchmarks, in build/release;
# client     the client and the four game directors it loads, in build/client.
# Prints the build's own output. With --quiet, standard output stays untouched: nothing
# is said when the flavour is up to date; else standard error gets one line naming the
# build, then its progress (ninja's step lines: on a terminal one line rewritten at each
# step, otherwise a line a step), and the build's log only if it fails. The log
# (build/<flavour>.log) is the last build's: a run with nothing to build leaves it as it
# was.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
quiet=false
if [ "${1:-}" = --quiet ]; then
    quiet=true
    shift
fi
flavour="${1:-debug}"
folder="$flavour"
targets=()

# Every option is given each time: a tree keeps what it was last configured with.
case "$flavour" in
    debug)    compiler=g++
              options=(-DCMAKE_BUILD_TYPE=Debug -DTABLE_CLIENT_TESTS=ON) ;;
    sanitize|fuzz)
              # One tree: the fuzz targets share the suite's instrumented libraries.
              folder=sanitize
              compiler=clang++
              options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLE_CLIENT_TESTS=ON
                       -DTABLE_CLIENT_SANITIZE=ON -DTABLE_CLIENT_FUZZ=ON)
              [ "$flavour" = fuzz ] && targets=(--target fuzz_targets) ;;
    tsan)     compiler=g++
              options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLE_CLIENT_SANITIZE_THREAD=ON)
              targets=(--target tsan_harnesses) ;;
    release)  compiler=g++
              options=(-DCMAKE_BUILD_TYPE=Release -DTABLE_CLIENT_BENCHMARKS=ON) ;;
    client)   compiler=g++
              options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
              targets=(--target table_client holdem_director tavla_director trinka_director
                       pineapple_director) ;;
    *) echo "unknown build flavour '$flavour' (debug, sanitize, fuzz, tsan, release, client)" >&2
       exit 2 ;;
esac
for option in TESTS BENCHMARKS SANITIZE FUZZ SANITIZE_THREAD; do
    [[ " ${options[*]} " == *" -DTABLE_CLIENT_$option="* ]] || options+=(-DTABLE_CLIENT_$option=OFF)
done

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

build_dir="$root/build/$folder"
compiler="$(command -v "$compiler" || echo "/usr/bin/$compiler")"
options=(-G Ninja -DCMAKE_CXX_COMPILER="$compiler" "${options[@]}")
log="$root/build/$folder.log"
mkdir -p "$root/build"
if [ "$folder" = sanitize ] && [ ! -L "$root/build/fuzz" ]; then
    # tools/fuzz.sh and older checkouts know the fuzz targets' tree as build/fuzz.
    rm -rf "$root/build/fuzz"
    ln -s sanitize "$root/build/fuzz"
fi

stamp="$build_dir/configured_with.txt"
configured() {
    [ -f "$build_dir/build.ninja" ] && [ "$(cat "$stamp" 2>/dev/null)" = "${options[*]}" ]
}
prepare() {
    "$root/tools/install_dependencies.sh"
    # A tree made by another compiler is made anew; otherwise configuring is skipped
    # while the options stay those of the last configuration (ninja itself configures
    # again when a CMakeLists.txt changes).
    local cache="$build_dir/CMakeCache.txt"
    if [ -f "$cache" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" "$cache"; then
        rm -rf "$build_dir"
    fi
    if ! configured; then
        cmake -S "$root" -B "$build_dir" "${options[@]}" >/dev/null
        echo "${options[*]}" >"$stamp"
    fi
}

if [ "$quiet" = false ]; then
    prepare
    cmake --build "$build_dir" "${targets[@]}"
    exit 0
fi

announce() {
    echo "Building the $flavour flavour in build/$folder; its log goes to build/$folder.log" >&2
}
# Standard error is a terminal that can rewrite a line in place.
is_terminal=false
[ -t 2 ] && [ "${TERM:-dumb}" != dumb ] && is_terminal=true
clear_progress() {
    [ "$is_terminal" = false ] || printf '\r\033[K' >&2
}
fail() {
    clear_progress
    cat "$log" >&2
    exit 1
}
# Shows ninja's step lines ("[12/52] Building CXX object ...") from the build's output
# on standard error, the rest being for the log only. On a terminal each step rewrites
# the one line, cut to the terminal's width: a line that wraps can no longer be
# rewritten.
show_progress() {
    local line width=0
    if [ "$is_terminal" = true ]; then
        width="$(stty size <&2 2>/dev/null | cut -d' ' -f2)" || true
        [[ "$width" =~ ^[1-9][0-9]*$ ]] || width=80
    fi
    while IFS= read -r line || [ -n "$line" ]; do
        [[ "$line" =~ ^\[[0-9]+/[0-9]+\]\  ]] || continue
        if [ "$is_terminal" = true ]; then
            printf '\r%s\033[K' "${line:0:width-1}" >&2
        else
            echo "$line" >&2
        fi
    done
}
# The last build's log stays until a build runs: what the preparation says goes to a
# scratch file, which becomes the log only once there is work to do (or it failed).
scratch="$(mktemp "$log.XXXXXX")"
trap 'rm -f "$scratch"' EXIT
announced=false
if ! configured; then
    announce
    announced=true
fi
prepare >"$scratch" 2>&1 || { mv "$scratch" "$log"; fail; }
if [ "$announced" = false ]; then
    plan="$(cmake --build "$build_dir" "${targets[@]}" -- -n 2>&1 || true)"
    grep -q '^ninja: no work to do' <<<"$plan" && exit 0
    announce
fi
mv "$scratch" "$log"
# ninja's own step line, whatever the caller's NINJA_STATUS: show_progress reads it.
NINJA_STATUS='[%f/%t] ' cmake --build "$build_dir" "${targets[@]}" 2>&1 \
    | tee -a "$log" | show_progress || fail
clear_progress
