#!/usr/bin/env bash
# Starts the window program under a virtual X server (Xvfb) and saves a
# picture of its main window.
#   scripts/screenshot.sh [--docs] [BUILD_DIR] [PICTURE]
# BUILD_DIR defaults to build-release, the folder of scripts/demo.sh (built
# first when the program is missing), PICTURE to out/main-window.png, or to
# docs/main-window.png with --docs (the picture that the README shows). The
# program starts in a font folder, as a user would start it, so that the
# directory list has something to show.
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=out
if [ "${1:-}" = "--docs" ]; then  # refresh the picture that the README shows
  pictures=docs
  shift
fi
build=${1:-build-release}
picture=${2:-$pictures/main-window.png}
program=$build/ui/vezuzada
if [ ! -x "$program" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVZ_UI=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vezuzada
fi
start=/usr/share/fonts/truetype
[ -d "$start" ] || start=/usr/share/fonts
mkdir -p "$(dirname "$picture")"
picture=$(realpath "$picture")
program=$(realpath "$program")

# Inside the X server: start the program, wait until its window shows on the
# black root window, let it settle, and keep the window (the screen without
# its black margin; there is no window manager, so no frame).
shoot='
  cd "$3"
  HOME=/home/utilisateur QT_QPA_PLATFORM=xcb "$1" &
  pid=$!
  for _ in $(seq 50); do
    sleep 0.2
    [ "$(import -window root png:- | convert - -trim -format %wx%h info:)" != 1x1 ] && break
  done
  sleep 1
  import -window root png:- | convert - -trim +repage "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
'
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96 -br" bash -c "$shoot" shoot "$program" "$picture" "$start"
echo "Saved $picture"
