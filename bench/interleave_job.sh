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

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-3}
source "$here/job_common.sh"
cli=$(built pelorin-cli)
make_views=$(built bench_make_views)
need djpeg cjpeg /usr/bin/time
export PELORIN_WORK_DIR=$work/work

W=4252 H=2835 N=8
make_jpeg_views "$make_views" $W $H $N

# The project, as the main window writes it (saved in mode 3, "Calcul").
pip=$work/job.pip
{
    printf 'Title: %s\n' "$pip"
    printf 'sub 25 30 445 350\nmode 3\ndim 10.000000 15.000000\nlens 60.000000\nflip 1\n'
    for ((i = 0; i < N; i++)); do
        angle=0.000000 zoom1=1.000000
        ((i == 2 || i == 5)) && angle=0.003491  # 0.2 degree
        ((i == 6)) && zoom1=1.010000            # slots 1 and 2 average to 1.005
        printf 'name %s\n' "$work/view$i.jpg"
        printf 'posx 0 0 0 0 0\nposy 0 0 0 0 0\n'
        printf 'angle 0.000000 %s 0.000000 0.000000 0.000000\n' "$angle"
        printf 'zoom 1.000000 %s 1.000000 1.000000 1.000000\n' "$zoom1"
        printf 'fixed_x %d\nfixed_y %d\n' $((235 + (i * 3) % 7 - 3)) $((190 + (i * 2) % 5 - 2))
    done
} >"$pip"

djpeg_times=() cli_times=() ratios=() sums=()
peak_kb=0
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null  # same cache state for both sides
    t0=$(now)
    for ((i = 0; i < N; i++)); do djpeg -outfile /dev/null "$work/view$i.jpg"; done
    t1=$(now)
    djpeg_s=$(echo "$t1 - $t0" | bc -l)

    t0=$(now)
    /usr/bin/time -v -o "$work/time.txt" "$cli" interleave "$pip" -o "$work/out.bmp" \
        >"$work/result.json"
    t1=$(now)
    cli_s=$(echo "$t1 - $t0" | bc -l)
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    ((kb > peak_kb)) && peak_kb=$kb
    sum=$(sha256sum "$work/out.bmp" | cut -c1-64)
    echo "run $((r + 1)): djpeg ${djpeg_s}s, pelorin-cli interleave ${cli_s}s, peak ${kb} kB, BMP ${sum:0:16}" >&2
    djpeg_times+=("$djpeg_s") cli_times+=("$cli_s") sums+=("$sum")
    ratios+=("$(echo "$cli_s / $djpeg_s" | bc -l)")
done

result=$(cat "$work/result.json")
out_w=$(sed -n 's/.*"width":\([0-9]*\).*/\1/p' <<<"$result")
out_h=$(sed -n 's/.*"height":\([0-9]*\).*/\1/p' <<<"$result")
out_mb=$(echo "$out_w * $out_h * 3 / 1048576" | bc -l)
view_mb=$(echo "$W * $H * 3 / 1048576" | bc -l)
budget_mb=$(echo "$out_mb + 2 * $view_mb" | bc -l)
distinct=$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)
printf 'result:            %s\n' "$result"
printf 'BMP sha256:        %s%s\n' "${sums[0]}" "$( ((distinct > 1)) && echo " (RUNS DIFFER)")"
printf 'djpeg, %d files:    %.3f s (median of %d)\n' $N "$(median "${djpeg_times[@]}")" "$runs"
printf 'interleave (cli):  %.3f s (median)\n' "$(median "${cli_times[@]}")"
printf 'ratio:             %.2f (median of the per-run ratios; goal <= 1.0)\n' "$(median "${ratios[@]}")"
printf 'peak memory:       %.1f MB (output %.1f MB + 2 views %.1f MB = %.1f MB)\n' \
    "$(echo "$peak_kb / 1024" | bc -l)" "$out_mb" "$(echo "2 * $view_mb" | bc -l)" "$budget_mb"
