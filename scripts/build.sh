#!/usr/bin/env bash
# Configures and builds one of Pelorin's build trees:
#   scripts/build.sh release   [targets...]   the program, its tests and benchmarks (gcc)
#   scripts/build.sh sanitize  [targets...]   headless core + fuzz targets under ASan/UBSan (clang)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
case "$kind" in
  release)
    dir="$root/build/release"
    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_WERROR=ON)
    ;;
  sanitize)
    dir="$root/build/sanitize"
    opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
          -DPELORIN_HEADLESS_ONLY=ON -DPELORIN_SANITIZE=ON -DPELORIN_FUZZ=ON -DPELORIN_WERROR=ON)
    ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
# Configured once; again when the tree predates a switch given above.
if [ ! -f "$dir/build.ninja" ] || ! grep -q '^PELORIN_WERROR:BOOL=ON' "$dir/CMakeCache.txt"; then
  cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
fi
jobs=$(nproc)
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@"
else
  cmake --build "$dir" -j "$jobs"
fi
