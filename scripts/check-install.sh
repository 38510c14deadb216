#!/usr/bin/env bash
# Tries an installed Pelorin the way a user's machine runs it:
#   scripts/check-install.sh BUILD_DIR SOURCE_DIR
# installs the build tree into a temporary DESTDIR (prefix /usr), hides the
# source and build trees (a private mount namespace with an empty tmpfs over
# each), and from another folder runs the installed pelorin-cli on a PCX, an
# EMF, a PSD and a WMF file and renders a scene, starts the installed pelorin
# under xvfb-run with a .pip and looks for its views on the screen, validates
# the menu entry and the metainfo, and asks xdg-mime for the types of a .pip
# and a .hsl (by name and by content) in a temporary data folder.
set -euo pipefail

if [ "${1:-}" = "--hidden" ]; then
  hidden=1
  shift
else
  hidden=0
fi
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

fail() {
  echo "check-install: $*" >&2
  exit 1
}

if [ "$hidden" -eq 0 ]; then
  work=$(mktemp -d /tmp/pelorin-install.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
  # The inputs, and this script, are taken out of the trees before they go.
  mkdir "$work/in"
  # A PCX made by GraphicsMagick's own program from a small PPM.
  printf 'P6\n8 6\n255\n' >"$work/in/picture.ppm"
  printf '\x30\x90\xd0%.0s' $(seq 48) >>"$work/in/picture.ppm"
  gm convert "$work/in/picture.ppm" "$work/in/picture.pcx"
  cp "$source/fuzz/corpus/fuzz_psd/rgb8.psd" "$work/in/layers.psd"
  cp "$source/tests/data/rect.emf" "$work/in/drawing.emf"
  cp "$source/tests/data/rect.wmf" "$work/in/drawing.wmf"
  cp "$0" "$work/check-install.sh"
  # root makes the namespace itself; anyone else through a user namespace.
  unshare=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || unshare+=(--map-root-user)
  "${unshare[@]}" bash "$work/check-install.sh" --hidden "$build" "$source" "$work"
  echo "check-install: the installed programs work without the source and build trees"
  exit 0
fi

work=$3
# The build tree may lie inside the source tree: hidden first.
mount -t tmpfs -o size=1m pelorin-hidden "$build"
[ -d "$source" ] && mount -t tmpfs -o size=1m pelorin-hidden "$source"
[ ! -e "$source/CMakeLists.txt" ] && [ ! -e "$build/CMakeCache.txt" ] || fail "trees still visible"
cd "$work"
root="$work/root"
bin="$root/usr/bin"
mkdir out
export PELORIN_WORK_DIR="$work/pelorin-work"
unset PELORIN_DATA_DIR MAGICK_CONFIGURE_PATH

echo "== versions"
"$bin/pelorin-cli" --version | grep -q '^pelorin-cli [0-9]' || fail "pelorin-cli --version"
"$bin/pelorin" --version | grep -q '^pelorin [0-9]' || fail "pelorin --version"

echo "== pictures through the installed pelorin-cli"
for picture in picture.pcx layers.psd drawing.emf drawing.wmf; do
  "$bin/pelorin-cli" convert "in/$picture" "out/$picture.bmp" || fail "convert $picture"
  "$bin/pelorin-cli" info "out/$picture.bmp" | grep -q '"width"' || fail "info $picture"
done

echo "== a scene rendered by the installed pelorin-cli"
cat >scene.hsl <<EOF
Title $work/scene.hsl
FixedPoint 1 120
NbImg2Calc 3
Angle 12.000000
Ground NULL
clone -1
name 0 out/picture.pcx.bmp
Image 1
visible 1
pos 0.000000 100.000000 0.000000
rot 0.000000 0.000000 0.000000
sca 1.000000 1.000000 1.000000
transparency 0
brightness 50.000000
contrast 50.000000
color 255 255 255
EOF
"$bin/pelorin-cli" render scene.hsl -o out/view >/dev/null || fail "render"
for f in out/view0.bmp out/view1.bmp out/view2.bmp out/view.pip; do
  [ -s "$f" ] || fail "render wrote no $f"
done

echo "== the installed pelorin with a project"
# Two views of one colour that nothing else on the screen has.
printf 'P6\n64 48\n255\n' >view.ppm
printf '\xc8\x28\xa0%.0s' $(seq 3072) >>view.ppm
cat >job.pip <<EOF
Title: $work/job.pip
sub 0 0 0 0
mode 0
dim 14.000000 10.000000
lens 62.400002
flip 1
EOF
for i in 0 1; do
  cat >>job.pip <<EOF
name $work/view.ppm
posx 0 0 0 0 0
posy 0 0 0 0 0
angle 0.000000 0.000000 0.000000 0.000000 0.000000
zoom 1.000000 1.000000 1.000000 1.000000 1.000000
fixed_x 0
fixed_y 0
EOF
done
cat >shows-views.sh <<EOF
QT_QPA_PLATFORM=xcb "$bin/pelorin" job.pip >pelorin.log 2>&1 &
pid=\$!
shown=0
for attempt in \$(seq 60); do
  sleep 0.5
  import -window root shot.png 2>/dev/null || continue
  shown=\$(convert shot.png -alpha off -fill black +opaque 'rgb(200,40,160)' \
    -fill white -opaque 'rgb(200,40,160)' -format '%[fx:round(mean*w*h)]' info:)
  [ "\$shown" -gt 100000 ] && break
done
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
echo "\$shown"
EOF
shown=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash shows-views.sh)
[ "$shown" -gt 100000 ] || { cat pelorin.log >&2; fail "pelorin shows no view ($shown pixels)"; }
echo "pelorin shows the project's view ($shown pixels of its colour)"
# With PELORIN_SHOTS_DIR set, the screen is kept there.
[ -n "${PELORIN_SHOTS_DIR:-}" ] && cp shot.png "$PELORIN_SHOTS_DIR/installed-pelorin.png"

echo "== menu entry, metainfo, file types"
desktop-file-validate "$root/usr/share/applications/org.pelorin.Pelorin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml" \
  >/dev/null || fail "appstreamcli validate"
export XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config"
export XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_CONFIG_DIRS="$work/xdg/config"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
update-mime-database "$root/usr/share/mime"
update-desktop-database "$root/usr/share/applications"
cp job.pip project-without-extension
cp scene.hsl scene-without-extension
expect_type() {
  local got
  got=$(xdg-mime query filetype "$1")
  [ "$got" = "$2" ] || fail "xdg-mime gives $got for $1, not $2"
}
expect_type job.pip application/x-pelorin-project
expect_type scene.hsl application/x-pelorin-scene
expect_type project-without-extension application/x-pelorin-project
expect_type scene-without-extension application/x-pelorin-scene
for type in application/x-pelorin-project application/x-pelorin-scene; do
  [ "$(xdg-mime query default $type)" = org.pelorin.Pelorin.desktop ] || fail "no handler for $type"
done
