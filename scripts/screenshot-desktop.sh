#!/usr/bin/env bash
# Pictures of the window program on a Linux desktop: under a virtual X server
# (Xvfb) with a window manager (Openbox, installed here when it is missing),
# in a French session, in a home folder that has the usual dot folders.
#   scripts/screenshot-desktop.sh [--docs] [BUILD_DIR] [PICTURE_DIR]
# BUILD_DIR defaults to build-release, the folder of scripts/demo.sh (built
# first when the program is missing), PICTURE_DIR to out, or to docs with
# --docs (the pictures that the README shows). Saves:
#   dot-folders.png  the main window, the directory list on the home folder,
#                    ".local" highlighted with the keyboard;
#   question-fr.png  the box "Fichier existant" over the main window;
#   error-box.png    the error box "Vezuzada" over the main window.
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=out
if [ "${1:-}" = "--docs" ]; then  # refresh the pictures that the README shows
  pictures=docs
  shift
fi
build=${1:-build-release}
pictures=${2:-$pictures}
program=$build/ui/vezuzada

scripts/install-deps.sh
if ! dpkg-query -W -f='${Status}' openbox 2>/dev/null | grep -q '^install ok installed$'; then
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -q --no-install-recommends openbox
fi
if [ ! -x "$program" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVZ_UI=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vezuzada
fi
mkdir -p "$pictures"
pictures=$(realpath "$pictures")
program=$(realpath "$program")

# A home folder as a user has it: fonts in ~/.local/share/fonts and ~/.fonts,
# a few folders, and a report from an earlier scan. A second home has a
# folder where the report should be, so that the scan stops at once.
work=$(mktemp -d "${TMPDIR:-/tmp}/vz-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home/marie
mkdir -p "$home/.local/share/fonts" "$home/.fonts" "$home/.cache" "$home/Documents" \
  "$home/Polices 2" "$home/Polices 10" "$home/bureau"
font=$(find /usr/share/fonts -name 'DejaVuSans.ttf' | head -n 1)
[ -n "$font" ] && cp "$font" "$home/.local/share/fonts/"
echo "ancien rapport" >"$home/RUZOdovav.txt"
blocked=$work/home/paul
mkdir -p "$blocked/RUZOdovav.txt"

# Inside the X server: Openbox, then the program in each home; the keys are
# those a user presses. import -frame keeps the window manager's frame; a
# picture of two windows is the screen cut to what is not the black root.
shoot='
  program=$1 pictures=$2 home=$3 blocked=$4
  openbox >/dev/null 2>&1 &
  sleep 1
  start() {
    (cd "$1" && HOME=$1 LANG=fr_FR.UTF-8 LANGUAGE=fr QT_QPA_PLATFORM=xcb exec "$program" >/dev/null 2>&1) &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Vezuzada\$" | head -n 1)
    sleep 1
    xdotool windowactivate --sync "$window"
  }
  screen() { import -window root png:- | convert - -trim +repage "$1"; }

  start "$home"
  xdotool key Tab Down Down Down  # to the list, then down past ".cache" and ".fonts" to ".local"
  sleep 0.5
  import -frame -window "$window" "$pictures/dot-folders.png"
  xdotool key alt+t               # "&Traiter": the report exists
  timeout 20 xdotool search --sync --onlyvisible --name "^Fichier existant\$" >/dev/null
  sleep 1
  screen "$pictures/question-fr.png"
  xdotool key Escape              # No
  sleep 0.5
  kill "$pid"; wait "$pid" 2>/dev/null || true

  start "$blocked"
  xdotool key alt+t               # the report cannot be created: the scan stops
  sleep 1.5
  screen "$pictures/error-box.png"
  xdotool key Return
  sleep 0.3
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
'
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96 -br" bash -c "$shoot" shoot "$program" "$pictures" \
  "$home" "$blocked"
echo "Saved $pictures/dot-folders.png, $pictures/question-fr.png, $pictures/error-box.png"
