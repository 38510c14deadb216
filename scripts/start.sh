#!/usr/bin/env bash
# Installs what is missing, builds Pelorin and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
app="$root/build/release/src/app/pelorin"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
exec "$root/build/release/src/cli/pelorin-cli" --help
