#!/usr/bin/env bash
# Builds the two programs and scans a real font folder into a report.
#   scripts/demo.sh [FOLDER]
# The programs alone are built (no tests), in build-release/ in the build
# type of the Debian package, so that the package steps of the README reuse
# it and scripts/test.sh, which builds in build/, never rebuilds it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVZ_UI=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vezuzada vezuzada-scan

fonts=${1:-/usr/share/fonts/truetype/dejavu}
mkdir -p out
report=$PWD/out/RUZOdovav.txt
"$build"/cli/vezuzada-scan --yes -o "$report" "$fonts"
echo
echo "Report: $report ($(wc -l <"$report") lines)"
echo "First rows (code page 1252 shown as UTF-8, zero bytes of UTF-16 names left out, cut at 160 columns):"
head -n 5 "$report" | iconv -f CP1252 -t UTF-8 | tr -d '\000\r' | cut -c1-160
echo
echo "The window program: $build/ui/vezuzada"
