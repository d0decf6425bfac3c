#!/usr/bin/env bash
# Starts the window program under a virtual X server (Xvfb), opens its About
# box from the menu with the keyboard (Alt+A, then A, as a user would) and
# saves a picture of the box.
#   scripts/screenshot-about.sh [--docs] [BUILD_DIR] [PICTURE]
# BUILD_DIR defaults to build-release, the folder of scripts/demo.sh (built
# first when the program is missing), PICTURE to out/about.png, or to
# docs/about.png with --docs (the picture that the README shows). Needs
# xdotool (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=out
if [ "${1:-}" = "--docs" ]; then  # refresh the picture that the README shows
  pictures=docs
  shift
fi
build=${1:-build-release}
picture=${2:-$pictures/about.png}
program=$build/ui/vezuzada
if [ ! -x "$program" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVZ_UI=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vezuzada
fi
mkdir -p "$(dirname "$picture")"
picture=$(realpath "$picture")
program=$(realpath "$program")

# Inside the X server: start the program, wait for its window, give it the
# keyboard, open "&Aide" > "&A propos", wait for the box and keep it (there
# is no window manager, so no frame and no title bar).
shoot='
  cd /
  QT_QPA_PLATFORM=xcb "$1" &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  window=$(timeout 20 xdotool search --sync --name "^Vezuzada\$" | head -n 1)
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool key alt+a
  sleep 0.5
  xdotool key a
  box=$(timeout 20 xdotool search --sync --name "^A Propos de Vezuzada\$" | head -n 1)
  sleep 1
  import -window "$box" "$2"
'
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96 -br" bash -c "$shoot" shoot "$program" "$picture"
echo "Saved $picture"
