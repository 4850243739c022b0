#!/usr/bin/env bash
# The benchmark table: Stackhouse beside the floor, pinned to two cores under Xvfb.
#   bench/table.sh [--build DIR] [--game BINARY] [--window-bench BINARY] [--json FILE]
# (build first: cmake --build build-rel -j4)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$here/table.py" "$@"
