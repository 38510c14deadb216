# shellcheck shell=bash disable=SC2034  # (its variables are the sourcing job's)
# Shared by the end-to-end job timings (sourced, after `default_runs` is set):
# their command line, the built programs they run, the commands they need, a
# scratch folder removed on exit, generated JPEG views and the project over
# them, the timing of a run, and the small statistics they report.

# The job's [BUILD_DIR] [RUNS]: the build tree holding pelorin-cli and the
# generators (default build/release), and how many times the job runs.
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/release}
runs=${2:-$default_runs}

# The executable NAME under $build, or a message and exit status 2.
built() {
    local found
    found=$(find "$build" -name "$1" -type f -perm -u+x | head -n1)
    [[ -n "$found" ]] || { echo "$1 not found under $build" >&2; exit 2; }
    echo "$found"
}

# Every command named, or a message and exit status 2.
need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
    done
}

need djpeg cjpeg bc /usr/bin/time
cli=$(built pelorin-cli)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# N views of W x H from bench_make_views as view0.jpg ... in $work, their
# paths in `views`.
views=()
make_jpeg_views() {
    local make_views W=$1 H=$2 N=$3 i
    make_views=$(built bench_make_views)
    echo "generating $N views of ${W}x${H} in $work" >&2
    for ((i = 0; i < N; i++)); do
        "$make_views" "$W" "$H" $i "$N" | cjpeg -quality 92 -optimize >"$work/view$i.jpg"
        views+=("$work/view$i.jpg")
    done
}

# The project file PIP over the views, as the main window writes it: its
# title, SETTINGS (the lines between title and views, \n escapes read), then
# each view with what `SLOTS I` prints for view I: "ANGLE1 ZOOM1 FIXED_X FIXED_Y".
write_project() {
    local pip=$1 settings=$2 slots=$3 i angle zoom1 fixed_x fixed_y
    {
        printf 'Title: %s\n' "$pip"
        printf '%b' "$settings"
        for ((i = 0; i < ${#views[@]}; i++)); do
            read -r angle zoom1 fixed_x fixed_y <<<"$("$slots" $i)"
            printf 'name %s\n' "${views[i]}"
            printf 'posx 0 0 0 0 0\nposy 0 0 0 0 0\n'
            printf 'angle 0.000000 %s 0.000000 0.000000 0.000000\n' "$angle"
            printf 'zoom 1.000000 %s 1.000000 1.000000 1.000000\n' "$zoom1"
            printf 'fixed_x %d\nfixed_y %d\n' "$fixed_x" "$fixed_y"
        done
    } >"$pip"
}

# Views as they come from the camera: no turn, no zoom, one fixed point.
unaligned_slots() { echo "0.000000 1.000000 235 190"; }

# Views as alignment leaves them: fixed points a few pixels apart, a 0.2
# degree turn on views 2 and 5, a 1.01 zoom in slot 1 of view 6 (slots 1 and 2
# average to 1.005).
aligned_slots() {
    local i=$1 angle=0.000000 zoom1=1.000000
    ((i == 2 || i == 5)) && angle=0.003491
    ((i == 6)) && zoom1=1.010000
    echo "$angle $zoom1 $((235 + (i * 3) % 7 - 3)) $((190 + (i * 2) % 5 - 2))"
}

# The print job of the interleave and print timings: N = 8 views of W x H =
# 4252 x 2835, and their project $pip, saved in mode 3 ("Calcul") with a
# zone, 3D at 60 lpi, 10 x 15 cm, the views aligned.
make_print_job() {
    W=4252 H=2835 N=8
    make_jpeg_views $W $H $N
    pip=$work/job.pip
    write_project "$pip" 'sub 25 30 445 350\nmode 3\ndim 10.000000 15.000000\nlens 60.000000\nflip 1\n' \
        aligned_slots
}

now() { date +%s.%N; }
# Seconds since T0 (a `now`).
since() { echo "$(now) - $1" | bc -l; }

# Seconds libjpeg-turbo alone (djpeg) takes to decode FILE...
djpeg_seconds() {
    local t0 file
    t0=$(now)
    for file; do djpeg -outfile /dev/null "$file"; done
    since "$t0"
}

# From a `/usr/bin/time -v` report: the wall seconds, the peak resident kB,
# and the user plus system CPU seconds (steadier than wall time on a shared
# machine).
seconds() {
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$1"
}
peak() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
cpu() { awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$1"; }

# Runs COMMAND... under /usr/bin/time, its standard output to OUT; sets run_s
# (the wall seconds around it) and run_kb (its peak resident kB).
timed_run() {
    local out=$1 t0
    shift
    t0=$(now)
    /usr/bin/time -v -o "$work/time.txt" "$@" >"$out"
    run_s=$(since "$t0")
    run_kb=$(peak "$work/time.txt")
}

# The median and the smallest of numbers, given as arguments or as one
# space-separated list.
median() { tr ' ' '\n' <<<"$*" | sed '/^$/d' | sort -g | awk '{v[NR] = $1}
    END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
best() { tr ' ' '\n' <<<"$*" | sed '/^$/d' | sort -g | head -n1; }

# " (RUNS DIFFER)" when the checksums given are not all the same.
runs_differ() {
    if (($(printf '%s\n' "$@" | sort -u | wc -l) > 1)); then echo " (RUNS DIFFER)"; fi
}

# The whole number KEY of the JSON text a command printed.
json_int() { sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p" <<<"$2"; }

# Megabytes of a W x H picture of 24 bits.
picture_mb() { echo "$1 * $2 * 3 / 1048576" | bc -l; }
