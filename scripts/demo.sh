#!/usr/bin/env bash
# Builds the programs and scans a real font folder into a report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_UI=ON >/dev/null
cmake --build build -j"$(nproc)"

fonts=${1:-/usr/share/fonts/truetype/dejavu}
mkdir -p out
report=$PWD/out/RUZOdovav.txt
build/cli/vezuzada-scan --yes -o "$report" "$fonts"
echo
echo "Report: $report ($(wc -l <"$report") lines)"
echo "First rows (code page 1252 shown as UTF-8, zero bytes of UTF-16 names left out, cut at 160 columns):"
head -n 5 "$report" | iconv -f CP1252 -t UTF-8 | tr -d '\000\r' | cut -c1-160
