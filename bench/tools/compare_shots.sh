#!/usr/bin/env bash
# usage: compare_shots.sh BUILD_DIR BEFORE_DIR AFTER_DIR [TOLERANCE]
# Compares every picture of BEFORE_DIR with the one of the same name in AFTER_DIR (image_diff:
# a pixel differs when a channel is off by more than TOLERANCE, default 8; a picture matches
# when at most 0.1% of its pixels differ). Take both sets with scene_shots, which draws the
# same frames in every run:
#   xvfb-run -a -s "-screen 0 1920x1080x24" BUILD_DIR/scene_shots BEFORE_DIR
set -u
B=$1; BEFORE=$2; AFTER=$3; TOL=${4:-8}
status=0
for f in "$BEFORE"/*.png; do
  other="$AFTER/$(basename "$f")"
  if [ ! -f "$other" ]; then echo "$other: missing"; status=1; continue; fi
  "$B/image_diff" "$f" "$other" --tolerance "$TOL" || status=1
done
exit $status
