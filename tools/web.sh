#!/usr/bin/env bash
# Installs what is missing, builds the web version into build-web/ and serves
# it on http://localhost:8000 (PORT=N for another port). Open the address in a
# browser; on a phone, use the machine's address on the same network
# (HOST=0.0.0.0 serves beyond this machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
bash tools/build_web.sh build-web build-web/host
exec node tests/web/serve.mjs build-web/site "${PORT:-8000}"
