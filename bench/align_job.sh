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

default_runs=3
source "$(dirname "$0")/job_common.sh"
export PELORIN_WORK_DIR=$work/work

W=4000 H=3000 N=8
make_jpeg_views $W $H $N
# The project saved in "Points fixes" (mode 1), before any alignment.
pip=$work/job.pip
write_project "$pip" 'sub 0 0 0 0\nmode 1\ndim 14.000000 10.000000\nlens 62.400000\nflip 1\n' \
    unaligned_slots

djpeg_times=() cli_times=() ratios=()
peak_kb=0
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null
    djpeg_s=$(djpeg_seconds "${views[@]}")
    timed_run "$work/result.json" "$cli" align "$pip" -o "$work/aligned.pip" --rotation --zoom
    cli_s=$run_s kb=$run_kb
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
