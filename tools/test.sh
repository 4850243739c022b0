#!/usr/bin/env bash
# Installs what is missing, builds under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (window tests under Xvfb);
# then builds the web version from the same data and runs its browser tests
# (headless chromium with touch).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
# Every tracked C++ file laid out as .clang-format says.
bash tools/check_format.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-test --output-on-failure -j"$(nproc)" --timeout 900

# The web version: the page preloads build-test's staged data.
bash tools/build_web.sh build-web build-test
STACKHOUSE_WEB_BUILD=build-web node --test --test-concurrency=1 tests/web/
