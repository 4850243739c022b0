#!/usr/bin/env bash
# The difficulty table: every career level played headless by the bot at each pace
# (novice, casual, expert) with 20 seeds, in parallel over the cores this process may use.
#   bench/difficulty.sh [--build DIR] [--seeds N] [--levels 1,2,...] [--paces novice,casual,expert]
#                       [--jobs N] [--json FILE]
# Pin it to cores with taskset; it uses as many jobs as it is given cores:
#   taskset -c 0-14 bench/difficulty.sh --build build-rel      (15 cores)
#   taskset -c 0,1 bench/difficulty.sh --build build-rel       (2 cores)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/difficulty.py" "$@"
