#!/usr/bin/env bash
# usage: shoot_scenes.sh BUILD_DIR OUT_DIR
# (the game binary itself with --screenshot; a window runs on the clock, so scenes that move
# differ from run to run: compare builds with scene_shots and compare_shots.sh instead)
# One screenshot of every scene under Xvfb: each scene early (frame 3) and once it has
# moved (frame 300; the game scene also at 700, with customers seated and waiting).
set -eu
B=$(cd "$1" && pwd); O=$2; mkdir -p "$O"; O=$(cd "$O" && pwd)
shoot() {  # scene frame
  local store; store=$(mktemp -u /tmp/shoot.XXXXXX.store)
  xvfb-run -a -s "-screen 0 1920x1080x24" "$B/stackhouse" --scene "$1" --frames "$2" --fixed-dt 0.02 --seed 1 \
    --settings "$store" --network off --width 1280 --height 720 --screenshot "$O/$1.$2.png" --log /dev/null \
    >/dev/null 2>"$O/$1.$2.err" || echo "$1 frame $2: exit $?" >&2
  rm -f "$store"*
}
for s in Privacy Splash Menu-vx mode LevelSelection-vx Game-vx Shop-vx Shop-ui BuyCoinPack-vx KorvelSDK; do
  shoot "$s" 3
  shoot "$s" 300
done
shoot Game-vx 700
