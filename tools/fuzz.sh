#!/usr/bin/env bash
# usage: tools/fuzz.sh [SECONDS]   (default 60)
#        tools/fuzz.sh --build-only
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz and runs every target at once for SECONDS each, from a seed corpus
# made of data/ and the test fixtures (plus what earlier runs found, kept in
# build-fuzz/fuzz-work). Every crash, leak or timeout found is minimised and added
# to tests/fuzz/regressions/TARGET/, which ctest replays on every run; commit them
# with their fix. Prints executions and findings per target.
# --build-only configures and builds the targets and stops (ctest's fuzz_build case).
# Environment: FUZZ_JOBS (build jobs, default 4), FUZZ_TARGETS (default: all eight),
# FUZZ_BUILD_DIR (default build-fuzz), FUZZ_FRESH=1 (remove the build folder first).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_ONLY=0
if [ "${1:-}" = --build-only ]; then BUILD_ONLY=1; shift; fi
SECS=${1:-60}
case "$SECS" in ''|*[!0-9]*) echo "usage: tools/fuzz.sh [SECONDS] | --build-only" >&2; exit 2;; esac
B=${FUZZ_BUILD_DIR:-build-fuzz}
W=$B/fuzz-work
TARGETS=${FUZZ_TARGETS:-"scene_loader input_script ads_settings build_settings settings_store font_file wav_file png_file"}

# The build's output goes to a log; when it fails its last lines say why.
build_step() {
    local what=$1 log=$B/fuzz-build.log; shift
    if ! "$@" >"$log" 2>&1; then
        echo "tools/fuzz.sh: the fuzz build failed ($what); the last lines of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}
command -v clang++ >/dev/null || { echo "tools/fuzz.sh: clang++ is not installed (tools/install_deps.sh installs it)" >&2; exit 1; }
[ "${FUZZ_FRESH:-0}" = 1 ] && rm -rf "$B"
mkdir -p "$B"
build_step configure env CC=clang CXX=clang++ cmake -S . -B "$B" -DCMAKE_BUILD_TYPE=Fuzz
# The game itself makes the settings store's seed.
case " $TARGETS " in *" settings_store "*) GAME=stackhouse;; *) GAME=;; esac
build_step build cmake --build "$B" -j"${FUZZ_JOBS:-4}" --target $GAME $(for t in $TARGETS; do echo "${t}_fuzz"; done)
if [ "$BUILD_ONLY" = 1 ]; then
    echo "tools/fuzz.sh: built $(for t in $TARGETS; do printf '%s ' "${t}_fuzz"; done)in $B"
    exit 0
fi

# Seed corpora: the game's own data and the fixtures, as each target reads them.
seed() {
    local t=$1 s=$W/$t/seeds
    rm -rf "$s"; mkdir -p "$s"
    case $t in
    scene_loader) for f in data/scenes/*.json data/scenes/parts/*.json data/templates/*.json tests/fixtures/scenes/*.json \
                     tests/fixtures/data/scenes/*.json tests/fixtures/templates/*.json tests/fixtures/data/templates/*.json; do
                      cp "$f" "$s/$(echo "$f" | tr / _)"
                  done ;;
    input_script) cp tests/fixtures/scripts/* "$s"/ ;;
    ads_settings) cp tests/fuzz/seeds/ads_settings/* "$s"/
                  python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["localAds"]))' data/build.json > "$s/build_localAds.json" ;;
    build_settings) cp data/build.json "$s/data_build.json"; cp tests/fixtures/data/build.json "$s/fixture_build.json" ;;
    font_file) cp tests/fuzz/seeds/font_file/* "$B"/data/fonts/*.ttf "$s"/ ;;
    wav_file) cp tests/fuzz/seeds/wav_file/* "$B"/data/sound/*.wav "$s"/ ;;
    png_file) cp tests/fuzz/seeds/png_file/* "$B"/data/art/*.png "$s"/ ;;
    settings_store) cp tests/fuzz/seeds/settings_store/* "$s"/
                    rm -f "$W/store.db"*
                    "$B/stackhouse" --headless --settings "$W/store.db" --set coin=i:90 --set gameMode=s:FREEPLAY \
                        --set volume=f:0.5 --set userLevelAdvance=i:3 --print-settings >/dev/null
                    cp "$W/store.db" "$s/made_by_the_game.db" ;;
    esac
}

run() {
    local t=$1 dir=$W/$1 dict=()
    mkdir -p "$dir/corpus" "$dir/found"
    [ -f "tests/fuzz/dict/$t.dict" ] && dict=(-dict="tests/fuzz/dict/$t.dict")
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$B/${t}_fuzz" "${dict[@]}" -max_total_time="$SECS" -timeout=10 -rss_limit_mb=2048 -fork=1 \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
        -artifact_prefix="$dir/found/" "$dir/corpus" "$dir/seeds" tests/fuzz/regressions/"$t" >"$dir/log.txt" 2>&1 || true
}

for t in $TARGETS; do seed "$t"; done
for t in $TARGETS; do run "$t" & done
wait

# Findings: minimised into the regression corpus. One fault found again and again fills
# found/ with copies; at most MINIMISE (default 5) a target are minimised and added, the
# rest stay in build-fuzz/fuzz-work/TARGET/found for a look.
MINIMISE=${FUZZ_MINIMISE:-5}
printf '%-16s %12s  %-32s %s\n' target execs found "new regression files"
for t in $TARGETS; do
    dir=$W/$t added=() done=0
    for f in "$dir"/found/*; do
        [ -f "$f" ] || continue
        kind=$(basename "$f" | cut -d- -f1)
        out=$dir/found/min-$(basename "$f")
        [ "$kind" = min ] && continue
        [ "$done" -ge "$MINIMISE" ] && continue
        done=$((done + 1))
        ASAN_OPTIONS=detect_leaks=1 "$B/${t}_fuzz" -minimize_crash=1 -timeout=10 -max_total_time=60 -runs=100000 \
            -exact_artifact_path="$out" "$f" >/dev/null 2>&1 || true
        [ -f "$out" ] || cp "$f" "$out"
        name=$kind-$(sha1sum "$out" | cut -c1-16)
        if [ ! -f "tests/fuzz/regressions/$t/$name" ]; then
            cp "$out" "tests/fuzz/regressions/$t/$name"; added+=("$name")
        fi
        rm -f "$f" "$out"
    done
    # Fork mode's last status line: "#EXECS: cov: ... oom/timeout/crash: O/T/C ...".
    last=$(grep -E '^#[0-9]+: ' "$dir/log.txt" | tail -1 || true)
    execs=$(echo "$last" | sed -nE 's/^#([0-9]+):.*/\1/p')
    found=$(echo "$last" | sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 oom, \2 timeouts, \3 crashes#p')
    left=$(find "$dir/found" -type f | wc -l)
    printf '%-16s %12s  %-32s %s%s\n' "$t" "${execs:-0}" "${found:-none}" "${added[*]:-}" \
        "$([ "$left" -gt 0 ] && echo " ($left more in $dir/found)")"
done
echo "logs: $W/TARGET/log.txt; new files in tests/fuzz/regressions/ replay in ctest (fuzz_replay.TARGET)"
