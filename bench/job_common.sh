# Shared by the end-to-end job timings (sourced, after `build` is set): the
# built programs they run, the commands they need, a scratch folder removed on
# exit, generated JPEG views, and the small statistics they report.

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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# N views of W x H from bench_make_views as view0.jpg ... in $work.
make_jpeg_views() {
    local make_views=$1 W=$2 H=$3 N=$4 i
    echo "generating $N views of ${W}x${H} in $work" >&2
    for ((i = 0; i < N; i++)); do
        "$make_views" "$W" "$H" $i "$N" | cjpeg -quality 92 -optimize >"$work/view$i.jpg"
    done
}

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
