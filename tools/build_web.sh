#!/usr/bin/env bash
# Builds the web version: `bash tools/build_web.sh WEB_DIR DESKTOP_DIR`.
# DESKTOP_DIR is a desktop build folder whose staged data (scenes, art, sounds,
# font) the page preloads, its pictures recompressed; it is configured and its
# data target built when needed. The site to serve or upload is WEB_DIR/site
# (docs/web-hosting.md). Incremental: a second run rebuilds only what changed.
# Also installs the browser tests' pinned npm packages when they are missing.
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
cmake --build "$WEB_DIR" -j"$JOBS"

if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
