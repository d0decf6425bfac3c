#!/bin/sh
# Builds the Debian package from a build folder and checks what a user gets
# from it: its control fields (dependencies found by dpkg-shlibdeps, Qt's
# translations recommended), every file that `cmake --install` installs,
# lintian's verdict (no error, no warning, pedantic checks included), a
# dependency resolution by apt-get (simulated), then the programs unpacked into
# a throwaway root and started there.
#   package_test.sh CPACK CMAKE BUILD_DIR WITH_WINDOW(ON|OFF)
# Exit status 77 (skipped) when dpkg-deb, dpkg-shlibdeps or lintian is missing.
set -eu
cpack=$1 cmake=$2 build=$3 window=$4

for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vz-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
set -- "$work"/out/vezuzada_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "not exactly one package: $*"
deb=$1
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vezuzada ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(field Depends)
needed="libc6 libstdc++6"
[ "$window" = ON ] && needed="$needed libqt6core6 libqt6gui6 libqt6widgets6"
for package in $needed; do
  echo "$depends" | grep -q "\(^\|, \)$package\( \|,\|$\)" || fail "Depends lacks $package: $depends"
done
field Recommends | grep -q 'qt6-translations-l10n' || fail "qt6-translations-l10n is not recommended"

# The package carries exactly what the install rules install, under /usr.
"$cmake" --install "$build" --prefix "$work/ref/usr" >/dev/null
(cd "$work/ref" && find . ! -type d | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package and cmake --install differ"
expected="./usr/bin/vezuzada-scan"
[ "$window" = ON ] && expected="$expected ./usr/bin/vezuzada ./usr/lib/vezuzada/vezuzada
  ./usr/lib/vezuzada/Vezuzada.html ./usr/lib/vezuzada/ttch02.doc
  ./usr/share/applications/vezuzada.desktop ./usr/share/icons/hicolor/32x32/apps/vezuzada.png"
for path in $expected; do
  grep -qx "$path" "$work/packaged" || fail "$path is not in the package"
done

# Debian's checks of a package: what remains are informational and pedantic notes.
lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^[EW]: ' "$work/lintian.log"; then fail "lintian: $(grep -c '^[EW]: ' "$work/lintian.log") errors or warnings"; fi

# apt-get finds every dependency (a simulation: nothing is installed).
if command -v apt-get >/dev/null; then
  apt-get install -s --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get cannot install the package"; }
fi

# Unpacked into a throwaway root, the programs run from there.
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
mkdir "$work/empty"
"$bin/vezuzada-scan" --yes -o "$work/report.txt" "$work/empty" 2>/dev/null || fail "vezuzada-scan"
head -c 13 "$work/report.txt" | grep -q '^Exploration d' || fail "vezuzada-scan wrote no report"
if [ "$window" = ON ]; then
  for file in Vezuzada.html ttch02.doc; do
    [ -f "$(dirname "$(readlink -f "$bin/vezuzada")")/$file" ] || fail "$file is not beside the program"
  done
  status=0
  (cd "$work/empty" && QT_QPA_PLATFORM=offscreen timeout 5 "$bin/vezuzada" >/dev/null 2>&1) || status=$?
  [ "$status" -eq 124 ] || fail "the installed window program ended by itself with status $status"
fi
echo "package test passed: $(basename "$deb")"
