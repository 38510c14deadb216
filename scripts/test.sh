#!/usr/bin/env bash
# Installs what is missing, builds Pelorin and runs the whole test suite:
# the release build's tests, then the headless core under ASan/UBSan with a
# short run of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== formatting"
"$root/scripts/check-format.sh"

"$root/scripts/build.sh" release
echo "== release build: tests"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"

"$root/scripts/build.sh" sanitize
echo "== ASan/UBSan build: core tests and fuzz runs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"
