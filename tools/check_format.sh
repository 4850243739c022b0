#!/usr/bin/env bash
# Checks that every C++ file git tracks is laid out as .clang-format says, with Debian's
# clang-format (14 on Debian 12; another version may lay some lines out otherwise). Prints
# each place that differs and exits 1; 0 when all are laid out.
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    lay every tracked C++ file out in place
# CLANG_FORMAT names another clang-format program.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
case "${1:-}" in
  "") mode=(--dry-run -Werror) ;;
  --fix) mode=(-i) ;;
  *) echo "check_format: unknown argument \"$1\" (none, or --fix)" >&2; exit 2 ;;
esac
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "check_format: $CLANG_FORMAT is not installed (tools/install_deps.sh installs it)" >&2
  exit 2
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_format: $(pwd) is not a git checkout; the files checked are those git tracks" >&2
  exit 2
fi

# NUL-separated, so no file name is split or read as an option; six files a call, in parallel.
if git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' |
    xargs -0 -r -n 6 -P "$(nproc)" "$CLANG_FORMAT" "${mode[@]}" --; then
  exit 0
fi
[ "${mode[0]}" = -i ] && exit 1
echo "check_format: the files above differ from .clang-format's layout (tools/check_format.sh --fix lays them out)" >&2
exit 1
