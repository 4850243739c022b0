#!/usr/bin/env bash
# Installs what is missing, builds under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (window tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-test --output-on-failure -j"$(nproc)" --timeout 900
