#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test (clang and its
# libFuzzer runtime: the tests build one fuzz target, as tools/fuzz.sh does).
# Idempotent: packages already present are skipped. Uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  libstb-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
  librsvg2-bin fonts-dejavu-core python3-fonttools vorbis-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils libx11-dev
  emscripten chromium
  clang libclang-rt-14-dev clang-format
  zopfli brotli
)
# The web build's tests run on Node with npm (Debian's, unless a newer Node is already there).
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install_deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
