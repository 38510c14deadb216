#!/usr/bin/env bash
# End-to-end timing of "pelorin-cli depth-views" on a phone-sized job: 8 views
# from a generated 4000 x 3000 (12 MP) JPEG photograph and its 8-bit PNG depth
# map (a slanted ground and wall, 40 shapes at many depths: holes behind each).
# Against the time libjpeg-turbo alone (djpeg) takes to decode the photograph,
# measured in the same run. Reports the wall time, its ratio to djpeg, the
# JSON the command prints (holes among it), the views' checksums, and the peak
# memory against its budget: the photograph + the view being written + 50 MB.
#
# usage: bench/depth_views_job.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR holds pelorin-cli and bench_make_depth_scene (default: build/release)
#   RUNS      repetitions; medians are reported (default 3)
set -euo pipefail

default_runs=3
source "$(dirname "$0")/job_common.sh"
make_scene=$(built bench_make_depth_scene)
W=4000 H=3000 N=8
echo "generating a ${W}x${H} photograph and depth map in $work" >&2
"$make_scene" $W $H "$work/photo.ppm" "$work/depth.png"
cjpeg -quality 92 -optimize "$work/photo.ppm" >"$work/photo.jpg"
rm "$work/photo.ppm"
mkdir -p "$work/out"

djpeg_times=() cli_times=() ratios=() sums=()
peak_kb=0
for ((r = 0; r < runs; r++)); do
    cat "$work/photo.jpg" "$work/depth.png" >/dev/null
    djpeg_s=$(djpeg_seconds "$work/photo.jpg")
    timed_run "$work/result.json" "$cli" depth-views "$work/photo.jpg" "$work/depth.png" \
        -o "$work/out/view" --views $N
    cli_s=$run_s kb=$run_kb
    ((kb > peak_kb)) && peak_kb=$kb
    sum=$(cat "$work"/out/view*.bmp | sha256sum | cut -c1-64)
    echo "run $((r + 1)): djpeg ${djpeg_s}s, depth-views ${cli_s}s, peak ${kb} kB, views ${sum:0:16}" >&2
    djpeg_times+=("$djpeg_s") cli_times+=("$cli_s") sums+=("$sum")
    ratios+=("$(echo "$cli_s / $djpeg_s" | bc -l)")
done

photo_mb=$(picture_mb $W $H)
budget_mb=$(echo "2 * $photo_mb + 50" | bc -l)
printf 'result:            %s\n' "$(cat "$work/result.json")"
printf 'views sha256:      %s%s\n' "${sums[0]}" "$(runs_differ "${sums[@]}")"
printf 'djpeg, photograph: %.3f s (median of %d)\n' "$(median "${djpeg_times[@]}")" "$runs"
printf 'depth-views (cli): %.3f s (median; goal <= 3 s on 2 cores)\n' "$(median "${cli_times[@]}")"
printf 'ratio:             %.2f (median of the per-run ratios)\n' "$(median "${ratios[@]}")"
printf 'peak memory:       %.1f MB (photograph %.1f MB + view %.1f MB + 50 MB = %.1f MB)\n' \
    "$(echo "$peak_kb / 1024" | bc -l)" "$photo_mb" "$photo_mb" "$budget_mb"
