#!/usr/bin/env bash
# End-to-end timing of the automatic alignment ("Auto" in "Points fixes") on a
# realistic job, against the time libjpeg-turbo alone (djpeg) takes to decode
# the same files, measured in the same run:
#   8 views of 4000 x 3000 JPEG (12 MP; generated stereo sequence: gradients,
#   soft shapes at several depths, noise), a project saved in "Points fixes".
# Times "pelorin-cli align" with the turn and zoom measured too (the slower
# case), reports the median wall time, the djpeg time, their ratio and the
# peak memory. Goal: within 2 s on 2 cores, decoding included.
#
# usage: bench/align_job.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-3}
source "$here/job_common.sh"
cli=$(built pelorin-cli)
make_views=$(built bench_make_views)
need djpeg cjpeg /usr/bin/time bc
export PELORIN_WORK_DIR=$work/work

W=4000 H=3000 N=8
make_jpeg_views "$make_views" $W $H $N
pip=$work/job.pip
{
    printf 'Title: %s\n' "$pip"
    printf 'sub 0 0 0 0\nmode 1\ndim 14.000000 10.000000\nlens 62.400000\nflip 1\n'
    for ((i = 0; i < N; i++)); do
        printf 'name %s\n' "$work/view$i.jpg"
        printf 'posx 0 0 0 0 0\nposy 0 0 0 0 0\n'
        printf 'angle 0.000000 0.000000 0.000000 0.000000 0.000000\n'
        printf 'zoom 1.000000 1.000000 1.000000 1.000000 1.000000\n'
        printf 'fixed_x 235\nfixed_y 190\n'
    done
} >"$pip"

djpeg_times=() cli_times=() ratios=()
peak_kb=0
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null
    t0=$(now)
    for ((i = 0; i < N; i++)); do djpeg -outfile /dev/null "$work/view$i.jpg"; done
    t1=$(now)
    djpeg_s=$(echo "$t1 - $t0" | bc -l)
    t0=$(now)
    /usr/bin/time -v -o "$work/time.txt" "$cli" align "$pip" -o "$work/aligned.pip" \
        --rotation --zoom >"$work/result.json"
    t1=$(now)
    cli_s=$(echo "$t1 - $t0" | bc -l)
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    ((kb > peak_kb)) && peak_kb=$kb
    echo "run $((r + 1)): djpeg ${djpeg_s}s, pelorin-cli align ${cli_s}s, peak ${kb} kB" >&2
    djpeg_times+=("$djpeg_s") cli_times+=("$cli_s")
    ratios+=("$(echo "$cli_s / $djpeg_s" | bc -l)")
done
printf 'views found:        %s of %d\n' "$(grep -c '"found": true' "$work/result.json")" $N
printf 'djpeg, %d files:     %.3f s (median of %d)\n' $N "$(median "${djpeg_times[@]}")" "$runs"
printf 'align (cli):        %.3f s (median; goal <= 2 s on 2 cores)\n' "$(median "${cli_times[@]}")"
printf 'ratio:              %.2f (median of the per-run ratios)\n' "$(median "${ratios[@]}")"
printf 'peak memory:        %.1f MB\n' "$(echo "$peak_kb / 1024" | bc -l)"
