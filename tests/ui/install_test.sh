#!/bin/sh
# Installs the build into a temporary prefix and checks what a user gets: the
# window program in a directory of its own with the help page and the document
# beside it, a link to it on the PATH, vezuzada-scan on the PATH, the desktop
# entry and its icon.
#   install_test.sh CMAKE BUILD_DIR BINDIR LIBDIR DATADIR COMMANDS_TEST
set -eu
cmake=$1 build=$2 bindir=$3 libdir=$4 datadir=$5 commands_test=$6

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vz-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

program_dir=$prefix/$libdir/vezuzada
for file in "$program_dir/vezuzada" "$program_dir/Vezuzada.html" "$program_dir/ttch02.doc" \
  "$prefix/$bindir/vezuzada-scan" "$prefix/$datadir/applications/vezuzada.desktop" \
  "$prefix/$datadir/icons/hicolor/32x32/apps/vezuzada.png"; do
  [ -f "$file" ] || fail "$file is missing"
done
[ -x "$program_dir/vezuzada" ] || fail "the window program is not executable"

# The link on the PATH is relative, so that the installed tree can move, and
# leads to the directory that holds the help page and the document.
link=$prefix/$bindir/vezuzada
[ -L "$link" ] || fail "$link is not a symbolic link"
case $(readlink "$link") in /*) fail "$link is an absolute link" ;; esac
real=$(readlink -f "$link")
[ "$real" = "$(readlink -f "$program_dir/vezuzada")" ] || fail "$link leads to $real"
[ -f "$(dirname "$real")/Vezuzada.html" ] || fail "no help page beside $real"

"$prefix/$bindir/vezuzada-scan" --version | grep -q '^vezuzada-scan ' || fail "vezuzada-scan --version"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/$datadir/applications/vezuzada.desktop" || fail "desktop entry"
fi

# The window program starts from its link and runs until it is ended.
status=0
(cd "$prefix" && QT_QPA_PLATFORM=offscreen timeout 5 "$link" >/dev/null 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "the window program ended by itself with status $status"

# A program started through a link takes its directory from its real
# executable: the help commands, run from a linked copy of their tests, still
# hand over the files beside the real one.
mkdir "$prefix/linked"
ln -s "$commands_test" "$prefix/linked/commands_test"
QT_QPA_PLATFORM=offscreen "$prefix/linked/commands_test" \
  --gtest_filter=Commands.EachOpeningCommandHandsOverItsPath >"$prefix/linked.log" 2>&1 ||
  { cat "$prefix/linked.log" >&2; fail "the help commands through a link"; }
echo "install test passed"
