#!/usr/bin/env bash
# End-to-end timing of the picture computed at the printer's resolution, on the
# same job as bench/interleave_job.sh (8 views of 4252 x 2835 JPEG, 3D at 60
# lpi, 10 x 15 cm), written as TIFF at 720 and 1440 dpi (and the same views
# as a Flip project), beside the usual computation (BMP) of the same project
# and the time libjpeg-turbo alone (djpeg) takes to decode the views,
# measured in the same run.
# Reports wall times, their ratio to djpeg, and peak memory against two views
# plus one band (16 MB). The Flip lines' ratios are to the 3D project's BMP,
# as a yardstick only.
#
# usage: bench/print_resolution_job.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR holds pelorin-cli and bench_make_views (default: build/release)
#   RUNS      repetitions; the median and best time of each are reported (default 5)
set -euo pipefail

default_runs=5
source "$(dirname "$0")/job_common.sh"
export PELORIN_WORK_DIR=$work/work

make_print_job

declare -A times cpus peak_kb
# The same views as a Flip project (the lines are rows).
flip_pip=$work/flip.pip
sed -e 's/^flip 1$/flip 2/' -e "s|^Title: .*|Title: $flip_pip|" "$pip" >"$flip_pip"

jobs=(bmp pdf tif720 tif1440 pdf720 flip720 flip1440)
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null  # same cache state for every side
    times[djpeg]+=" $(djpeg_seconds "${views[@]}")"
    for job in "${jobs[@]}"; do
        case $job in
            bmp) args=(interleave "$pip" -o "$work/out.bmp") ;;
            pdf) args=(print "$pip" --pdf "$work/out.pdf") ;;
            tif720) args=(interleave "$pip" --dpi 720 -o "$work/out720.tif") ;;
            tif1440) args=(interleave "$pip" --dpi 1440 -o "$work/out1440.tif") ;;
            flip720) args=(interleave "$flip_pip" --dpi 720 -o "$work/flip720.tif") ;;
            flip1440) args=(interleave "$flip_pip" --dpi 1440 -o "$work/flip1440.tif") ;;
            pdf720) args=(print "$pip" --dpi 720 --pdf "$work/out720.pdf") ;;
        esac
        /usr/bin/time -v -o "$work/time.txt" "$cli" "${args[@]}" >"$work/$job.json" 2>/dev/null
        s=$(seconds "$work/time.txt")
        kb=$(peak "$work/time.txt")
        times[$job]+=" $s"
        cpus[$job]+=" $(cpu "$work/time.txt")"
        ((kb > ${peak_kb[$job]:-0})) && peak_kb[$job]=$kb
        echo "run $((r + 1)) $job: ${s}s, peak ${kb} kB" >&2
    done
done

view_mb=$(picture_mb $W $H)
djpeg=$(median "${times[djpeg]}")
bmp=$(median "${times[bmp]}")
bmp_cpu=$(median "${cpus[bmp]}")
printf 'djpeg, %d files:  median %.3f s (best %.3f s)\n' $N "$djpeg" "$(best "${times[djpeg]}")"
for job in "${jobs[@]}"; do
    result=$(cat "$work/$job.json")
    out_w=$(json_int width "$result") out_h=$(json_int height "$result")
    out_mb=$(picture_mb "$out_w" "$out_h")
    t=$(median "${times[$job]}")
    c=$(median "${cpus[$job]}")
    printf '%-8s %6d x %-6d  median %.3f s (best %.3f)  / djpeg %.2f  / bmp %.2f  cpu %.2f s (/ bmp %.2f)  peak %.1f MB (picture %.1f MB; 2 views + band %.1f MB)\n' \
        "$job" "$out_w" "$out_h" "$t" "$(best "${times[$job]}")" "$(echo "$t / $djpeg" | bc -l)" \
        "$(echo "$t / $bmp" | bc -l)" "$c" "$(echo "$c / $bmp_cpu" | bc -l)" \
        "$(echo "${peak_kb[$job]} / 1024" | bc -l)" "$out_mb" "$(echo "2 * $view_mb + 4" | bc -l)"
done
echo "goals: pdf / djpeg <= 2.0; tif720 / bmp <= 1.0; tif720 peak within 2 views + band" >&2
ls -l "$work"/out*.tif "$work"/flip*.tif "$work"/out*.pdf "$work"/out.bmp | awk '{print $5, $9}'
