#!/usr/bin/env bash
# Builds the web version: `bash tools/build_web.sh WEB_DIR DESKTOP_DIR`.
# DESKTOP_DIR is a desktop build folder whose staged data (scenes, art, sounds,
# font) the page preloads; it is configured and its data target built when
# needed. Incremental: a second run rebuilds only what changed. Also installs
# the browser tests' pinned npm packages when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_DIR=${1:-build-web}
DESKTOP_DIR=${2:-build-web/host}
JOBS=${JOBS:-$(nproc)}

if [ ! -f "$DESKTOP_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$DESKTOP_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$DESKTOP_DIR" --target game_data -j"$JOBS" >/dev/null

# Debian's emscripten runs its JavaScript optimiser on the system's Node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$WEB_DIR" -DCMAKE_BUILD_TYPE=Release -DWEB_DATA_DIR="$(cd "$DESKTOP_DIR" && pwd)/data" >/dev/null
# The page's data relinks only when its contents changed (their times change on every build).
DATA_DIR="$(cd "$DESKTOP_DIR" && pwd)/data"
digest=$(cd "$DATA_DIR" && find . -type f ! -name '*.stamp' -print0 | sort -z | xargs -0 sha1sum | sha1sum)
if [ "$(cat "$WEB_DIR/data.digest" 2>/dev/null)" != "$digest" ]; then echo "$digest" > "$WEB_DIR/data.digest"; fi
cmake --build "$WEB_DIR" -j"$JOBS"

if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
