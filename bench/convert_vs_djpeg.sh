#!/usr/bin/env bash
# Times `pelorin-cli convert` of a 24-megapixel JPEG to BMP against libjpeg-turbo's
# own djpeg doing the same conversion, in the same run, and prints the ratio.
#   bench/convert_vs_djpeg.sh [path/to/pelorin-cli] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/release/src/cli/pelorin-cli}
runs=${2:-5}
for tool in gm djpeg; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "no pelorin-cli at $cli (scripts/build.sh release)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A photograph-like picture: fractal plasma (smooth areas and fine texture),
# saved as a 6000 x 4000 JPEG at quality 90.
gm convert -size 6000x4000 plasma:fractal -depth 8 -quality 90 "$work/in.jpg"

# Best of $runs runs: prints "wall cpu" in seconds, each the smallest seen.
# CPU time (user + system) is the steadier figure on a busy machine.
best() {
  local best_wall= best_cpu= TIMEFORMAT='%R %U %S'
  for _ in $(seq "$runs"); do
    local t
    t=$({ time "$@" 2>/dev/null; } 2>&1)
    best_wall=$(awk -v t="$t" -v b="$best_wall" 'BEGIN { split(t, f, " "); w = f[1];
      print (b == "" || w < b) ? w : b }')
    best_cpu=$(awk -v t="$t" -v b="$best_cpu" 'BEGIN { split(t, f, " "); c = f[2] + f[3];
      print (b == "" || c < b) ? c : b }')
  done
  echo "$best_wall $best_cpu"
}
run_pelorin() { "$cli" convert "$work/in.jpg" "$work/pelorin.bmp"; }
run_djpeg() { djpeg -bmp "$work/in.jpg" > "$work/djpeg.bmp"; }

read -r pelorin_wall pelorin_cpu < <(best run_pelorin)
read -r djpeg_wall djpeg_cpu < <(best run_djpeg)
echo "input: 6000x4000 JPEG, $(stat -c %s "$work/in.jpg") bytes; best of $runs runs"
printf 'pelorin-cli convert: %6.3f s wall, %6.3f s cpu\n' "$pelorin_wall" "$pelorin_cpu"
printf 'djpeg -bmp:          %6.3f s wall, %6.3f s cpu\n' "$djpeg_wall" "$djpeg_cpu"
awk -v a="$pelorin_wall" -v b="$djpeg_wall" -v c="$pelorin_cpu" -v d="$djpeg_cpu" \
  'BEGIN { printf "ratio pelorin/djpeg: %.2f wall, %.2f cpu\n", a / b, c / d }'
pixels=$((6000 * 4000 * 3))
if cmp -s <(tail -c "$pixels" "$work/pelorin.bmp") <(tail -c "$pixels" "$work/djpeg.bmp"); then
  echo "pixels: identical"
else
  echo "pixels: DIFFERENT" >&2
  exit 1
fi
