#!/usr/bin/env bash
# Saves a picture of the catalogue (--format html) of a few Debian fonts as
# headless Chromium shows it: Latin, Arabic, Devanagari and Thai faces, two
# families side by side.
#   scripts/screenshot-catalogue.sh [BUILD_DIR] [PICTURE]
# (defaults: build, docs/catalogue.png)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=${1:-$root/build}
picture=${2:-$root/docs/catalogue.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts"
for font in dejavu/DejaVuSans.ttf noto/NotoSans-Regular.ttf noto/NotoSans-Bold.ttf \
    noto/NotoSans-Italic.ttf noto/NotoSansArabic-Regular.ttf \
    noto/NotoSansDevanagari-Regular.ttf noto/NotoSansThai-Regular.ttf; do
  ln -s "/usr/share/fonts/truetype/$font" "$work/fonts/"
done
status=0
"$build/cli/vezuzada-scan" --format html -y -o "$work/catalogue.html" "$work/fonts" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 4 ]
/usr/bin/python3 - "$work/catalogue.html" "$picture" "$root/tests/scan/catalog" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from chromium_page import Chromium
with Chromium() as browser:
    page = browser.open("file://" + sys.argv[1], width=1280, height=1000)
    # Smaller samples, so that every script shows.
    page.evaluate("(() => { const s = document.getElementById('size'); s.value = 28;"
                  " s.dispatchEvent(new Event('input')); })()")
    page.screenshot(sys.argv[2])
    if page.errors:
        sys.exit(f"console errors: {page.errors}")
PY
echo "$picture"
