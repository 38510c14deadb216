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
#   RUNS      repetitions; the best time of each is reported (default 3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-5}
source "$here/job_common.sh"
cli=$(built pelorin-cli)
make_views=$(built bench_make_views)
need djpeg cjpeg bc /usr/bin/time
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

seconds() {
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$1"
}
peak() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
# User plus system CPU seconds: steadier than wall time on a shared machine.
cpu() { awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$1"; }
median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{v[NR] = $1}
    END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
best() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | head -n1; }

declare -A times cpus peak_kb
# The same views as a Flip project (the lines are rows).
flip_pip=$work/flip.pip
sed -e 's/^flip 1$/flip 2/' -e "s|^Title: .*|Title: $flip_pip|" "$pip" >"$flip_pip"

jobs=(bmp pdf tif720 tif1440 pdf720 flip720 flip1440)
for ((r = 0; r < runs; r++)); do
    cat "$work"/view*.jpg >/dev/null  # same cache state for every side
    t0=$(now)
    for ((i = 0; i < N; i++)); do djpeg -outfile /dev/null "$work/view$i.jpg"; done
    times[djpeg]+=" $(echo "$(now) - $t0" | bc -l)"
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

view_mb=$(echo "$W * $H * 3 / 1048576" | bc -l)
djpeg=$(median "${times[djpeg]}")
bmp=$(median "${times[bmp]}")
bmp_cpu=$(median "${cpus[bmp]}")
printf 'djpeg, %d files:  median %.3f s (best %.3f s)\n' $N "$djpeg" "$(best "${times[djpeg]}")"
for job in "${jobs[@]}"; do
    result=$(cat "$work/$job.json")
    out_w=$(sed -n 's/.*"width":\([0-9]*\).*/\1/p' <<<"$result")
    out_h=$(sed -n 's/.*"height":\([0-9]*\).*/\1/p' <<<"$result")
    out_mb=$(echo "$out_w * $out_h * 3 / 1048576" | bc -l)
    t=$(median "${times[$job]}")
    c=$(median "${cpus[$job]}")
    printf '%-8s %6d x %-6d  median %.3f s (best %.3f)  / djpeg %.2f  / bmp %.2f  cpu %.2f s (/ bmp %.2f)  peak %.1f MB (picture %.1f MB; 2 views + band %.1f MB)\n' \
        "$job" "$out_w" "$out_h" "$t" "$(best "${times[$job]}")" "$(echo "$t / $djpeg" | bc -l)" \
        "$(echo "$t / $bmp" | bc -l)" "$c" "$(echo "$c / $bmp_cpu" | bc -l)" \
        "$(echo "${peak_kb[$job]} / 1024" | bc -l)" "$out_mb" "$(echo "2 * $view_mb + 4" | bc -l)"
done
echo "goals: pdf / djpeg <= 2.0; tif720 / bmp <= 1.0; tif720 peak within 2 views + band" >&2
ls -l "$work"/out*.tif "$work"/flip*.tif "$work"/out*.pdf "$work"/out.bmp | awk '{print $5, $9}'
