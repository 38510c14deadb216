#!/usr/bin/env bash
# End-to-end timing of the print computation on a realistic job, against the
# time libjpeg-turbo alone (djpeg) takes to decode the same files, measured in
# the same run:
#   8 views of 4252 x 2835 JPEG (generated: gradients, soft shapes at several
#   depths, noise), a project saved in mode "Calcul" with a zone, fixed points a
#   few pixels apart, a 0.2 degree rotation on two views and a 1.005 zoom on
#   one; 3D at 60 lpi, 10 x 15 cm.
# Reports the wall time of "pelorin-cli interleave", the djpeg time, their
# ratio, the result's checksum, and the peak memory against the output picture
# plus two views.
#
# usage: bench/interleave_job.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR holds pelorin-cli and bench_make_views (default: build/release)
#   RUNS      repetitions; the medians of each side and of the per-run ratios
#             are reported (default 3)
set -euo pipefail

default_runs=3
source "$(dirname "$0")/job_common.sh"
export PELORIN_WORK_DIR=$work/work

make_print_job

djpeg_times=() cli_times=() ratios=() sums=()
peak_kb=0
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null  # same cache state for both sides
    djpeg_s=$(djpeg_seconds "${views[@]}")
    timed_run "$work/result.json" "$cli" interleave "$pip" -o "$work/out.bmp"
    cli_s=$run_s kb=$run_kb
    ((kb > peak_kb)) && peak_kb=$kb
    sum=$(sha256sum "$work/out.bmp" | cut -c1-64)
    echo "run $((r + 1)): djpeg ${djpeg_s}s, pelorin-cli interleave ${cli_s}s, peak ${kb} kB, BMP ${sum:0:16}" >&2
    djpeg_times+=("$djpeg_s") cli_times+=("$cli_s") sums+=("$sum")
    ratios+=("$(echo "$cli_s / $djpeg_s" | bc -l)")
done

result=$(cat "$work/result.json")
out_mb=$(picture_mb "$(json_int width "$result")" "$(json_int height "$result")")
view_mb=$(picture_mb $W $H)
budget_mb=$(echo "$out_mb + 2 * $view_mb" | bc -l)
printf 'result:            %s\n' "$result"
printf 'BMP sha256:        %s%s\n' "${sums[0]}" "$(runs_differ "${sums[@]}")"
printf 'djpeg, %d files:    %.3f s (median of %d)\n' $N "$(median "${djpeg_times[@]}")" "$runs"
printf 'interleave (cli):  %.3f s (median)\n' "$(median "${cli_times[@]}")"
printf 'ratio:             %.2f (median of the per-run ratios; goal <= 1.0)\n' "$(median "${ratios[@]}")"
printf 'peak memory:       %.1f MB (output %.1f MB + 2 views %.1f MB = %.1f MB)\n' \
    "$(echo "$peak_kb / 1024" | bc -l)" "$out_mb" "$(echo "2 * $view_mb" | bc -l)" "$budget_mb"
