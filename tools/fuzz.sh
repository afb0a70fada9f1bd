#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them:
#   fuzz.sh [target|all] [seconds]   one or all targets, 60 seconds each by default,
#                                    as many at once as the machine has cores;
#   fuzz.sh --ci                     every target 30 seconds on its committed corpus.
# New corpus entries and findings stay outside the tree, in $FUZZ_WORK (default
# ~/.cache/table_client_fuzz)/<target>/{corpus,findings}; with --ci in a temporary
# folder. A finding (crash, leak, broken invariant) makes the run fail and prints
# its input in base64, so it can be replayed: base64 -d > input; <target> input.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/fuzz"
chosen="${1:-all}"
seconds="${2:-60}"
work="${FUZZ_WORK:-$HOME/.cache/table_client_fuzz}"
if [ "$chosen" = --ci ]; then
    chosen=all
    seconds=30
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi

"$root/tools/build.sh" fuzz

# One of libFuzzer's final statistics: stat_of <log> <name>.
stat_of() {
    grep -m1 -o "stat::$2: *[0-9]*" "$1" | grep -o '[0-9]*$'
}

# One target: its own corpus folder first, so new entries land there, then the seeds.
run_target() {
    local name="$1" corpus="$2" dictionary="$3"
    local own="$work/$name"
    mkdir -p "$own/corpus" "$own/findings"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
                   -artifact_prefix="$own/findings/" -print_final_stats=1)
    [ -n "$dictionary" ] && options+=(-dict="$dictionary")
    local seeds=()
    [ -d "$corpus" ] && seeds+=("$corpus")
    if "$build_dir/bin/$name" "${options[@]}" "$own/corpus" "${seeds[@]}" \
        >"$own/log" 2>&1; then
        echo "ok: $name ($(stat_of "$own/log" number_of_executed_units) runs," \
             "$(stat_of "$own/log" average_exec_per_sec) a second)"
        return 0
    fi
    echo "FINDING: $name"
    tail -n 40 "$own/log"
    for finding in "$own"/findings/*; do
        [ -f "$finding" ] || continue
        echo "input of $(basename "$finding"), base64:"
        base64 -w 0 "$finding"
        echo
    done
    return 1
}
listed="$build_dir/fuzz_targets.txt"
if [ "$chosen" = all ]; then
    selected="$(cat "$listed")"
else
    selected="$(grep "^$chosen|" "$listed" || true)"
    [ -n "$selected" ] || { echo "no fuzz target '$chosen'" >&2; exit 2; }
fi

# As many targets at once as there are cores; each reports when it ends.
cores="$(nproc)"
failed=0
while IFS='|' read -r name corpus dictionary; do
    [ -n "$name" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do
        wait -n || failed=1
    done
    run_target "$name" "$corpus" "$dictionary" &
done <<<"$selected"
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
    wait -n || failed=1
done
exit "$failed"
