#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what .clang-format gives.
# Run scripts/check-format.sh --fix to rewrite the files in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -d '' files < <(find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [[ "${1:-}" == "--fix" ]]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
if ! "$formatter" --dry-run --Werror "${files[@]}"; then
  echo "Some files are not formatted: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
