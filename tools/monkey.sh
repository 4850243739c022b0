#!/usr/bin/env bash
# usage: tools/monkey.sh [FRAMES] [BUILD_DIR]   (default 200000 frames, build-test)
# The long random play: every scene of the build and the flow from the first scene,
# FRAMES frames each, with several seeds, in parallel (MONKEY_JOBS at once, default 4).
# Builds stackhouse_monkey in BUILD_DIR (the sanitizer build by default) first.
# Prints one line a run and the frames played; exits 1 if any run broke a rule.
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${1:-200000}
B=${2:-build-test}
SEEDS=${MONKEY_SEEDS:-"1 2 3"}
case "$FRAMES" in ''|*[!0-9]*) echo "usage: tools/monkey.sh [FRAMES] [BUILD_DIR]" >&2; exit 2;; esac
[ -f "$B/CMakeCache.txt" ] || cmake -S . -B "$B" -DCMAKE_BUILD_TYPE=Sanitize >/dev/null
cmake --build "$B" -j"${MONKEY_JOBS:-4}" --target stackhouse_monkey >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scenes=$(python3 -c 'import json; print(" ".join(json.load(open("data/build.json"))["scenes"]))')
out=$(mktemp -d)
jobs=()
for seed in $SEEDS; do
    jobs+=("--flow --seed $seed")
    for s in $scenes; do jobs+=("--scene $s --seed $seed"); done
done
printf '%s\n' "${jobs[@]}" | xargs -P "${MONKEY_JOBS:-4}" -I{} sh -c \
    "$B/stackhouse_monkey {} --frames $FRAMES > \"$out/\$(echo '{}' | tr -c 'A-Za-z0-9-' _).txt\" 2>&1 || true"
cat "$out"/*.txt | grep -E '^monkey:' || true
played=$(cat "$out"/*.txt | sed -nE 's/.*: ([0-9]+) frames held every rule.*/\1/p' | awk '{s+=$1} END {print s+0}')
bad=$(cat "$out"/*.txt | grep -vE 'frames held every rule' | grep -c . || true)
echo "random play: $played frames held every rule in $(ls "$out" | wc -l) runs; $bad lines of faults"
[ "$bad" -eq 0 ] && rm -rf "$out" || { echo "full output: $out"; exit 1; }
