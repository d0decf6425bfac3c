#!/usr/bin/env python3
"""The catalogue page in headless Chromium: it loads without a console
error, has an entry for every csv row (its path and index, its drawing or
the reason it has none), sorts by weight, filters by language and text,
collapses families, answers the keyboard and hides its controls in print.

    catalog_browser_test.py VEZUZADA_SCAN [--screenshot PNG]

Exits 77 (skipped) where Chromium or fontTools or the Debian fonts are missing.
"""

import csv
import io
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_fonts  # noqa: E402
from chromium_page import Chromium, find_chromium  # noqa: E402

SKIP = 77
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def scan(binary, folder, fmt, out):
    result = subprocess.run([binary, "--format", fmt, "-r", "--include", "*.tt[fc]", "--coverage",
                             "-y", "-o", out, folder], capture_output=True, text=True)
    # 4: some rows hold an Erreur (the cut font and the file that is not one).
    if result.returncode not in (0, 4):
        sys.exit(f"{fmt}: exit {result.returncode}: {result.stderr}")


# The entries as the page shows them: in their CSS order (sorting leaves
# them where they are in the document).
ENTRIES_JS = """Array.from(document.querySelectorAll('article.face'))
  .sort((a, b) => Number(getComputedStyle(a).order) - Number(getComputedStyle(b).order))
  .map(e => ({
  path: e.dataset.path, index: e.dataset.index, hidden: e.hidden || !!e.closest('[hidden]'),
  weight: (e.querySelector('dd[data-k="weight"]') || {}).textContent || '',
  family: e.dataset.family,
  drawn: Array.from(e.querySelectorAll(':scope > .sample > .line svg.s')).every(svg =>
    Array.from(svg.querySelectorAll('use')).every(u => {
      const p = document.getElementById(u.getAttribute('href').slice(1));
      return p && p.tagName === 'path' && /^m/.test(p.getAttribute('d') || '');
    }) && svg.querySelectorAll('use').length > 0)
    && e.querySelectorAll(':scope > .sample > .line svg.s').length === 1,
  reason: (e.querySelector(':scope > .sample > .reason') || {}).textContent || ''
}))"""


def set_control(page, control, value):
    page.evaluate(f"""(() => {{ const c = document.getElementById({control!r});
        c.value = {value!r}; c.dispatchEvent(new Event('change')); }})()""")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    shot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
    if find_chromium() is None:
        print("chromium is not installed: skipped")
        return SKIP
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is not installed: skipped")
        return SKIP
    if catalog_fonts.missing_sources():
        print("missing fonts:", catalog_fonts.missing_sources(), "skipped")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="vz-catalog-") as work:
        folder = os.path.join(work, "fonts")
        os.mkdir(folder)
        catalog_fonts.make_fonts(folder)
        page_path, csv_path = os.path.join(work, "catalogue.html"), os.path.join(work, "rows.csv")
        scan(binary, folder, "html", page_path)
        scan(binary, folder, "csv", csv_path)
        with open(csv_path, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))

        with Chromium() as browser:
            page = browser.open("file://" + page_path)
            check(page.evaluate("document.documentElement.dataset.ready") == "1",
                  "the page's script ran to its end")
            entries = page.evaluate(ENTRIES_JS)

            # An entry per csv row, with its path and index.
            check(len(entries) == len(rows), f"{len(entries)} entries for {len(rows)} csv rows")
            check(sorted((e["path"], e["index"]) for e in entries)
                  == sorted((r["Chemin"], r["Index"]) for r in rows),
                  "the entries' data-path and data-index are the csv's Chemin and Index")
            for e in entries:
                check(e["drawn"] != bool(e["reason"]),
                      f"{e['path']}#{e['index']}: a drawing with path data or a reason")
            drawn = {e["path"] for e in entries if e["drawn"]}
            for name in list(catalog_fonts.COPIED) + [catalog_fonts.VARIABLE]:
                check(name in drawn, f"{name} is drawn")
            check(sum(e["drawn"] for e in entries if e["path"].endswith(".ttc")) == 2,
                  "both members of the collection are drawn")
            check(page.evaluate(
                f"document.querySelectorAll('article[data-path=\"{catalog_fonts.VARIABLE}\"] "
                ".instances li svg.s').length") == len(catalog_fonts.INSTANCES),
                "every named instance of the variable font is drawn")
            check(page.evaluate("new Set(Array.from(document.querySelectorAll('[id]'), e => e.id)).size"
                                " === document.querySelectorAll('[id]').length"),
                  "no id twice in the page")
            # Nothing is fetched: the page holds all it shows.
            check(page.evaluate("performance.getEntriesByType('resource').length") == 0,
                  "no resource loaded besides the page")

            # Sorted by weight, in one list: weights rise, empty ones last.
            page.evaluate("document.getElementById('group').click()")
            set_control(page, "sort", "weight")
            weights = [e["weight"] for e in page.evaluate(ENTRIES_JS)]
            numbers = [int(w) for w in weights if w]
            check(weights == [str(n) for n in sorted(numbers)] + [""] * (len(weights) - len(numbers)),
                  f"sorted by weight, the empty ones last: {weights}")
            check(numbers == sorted(int(r["usWeightClass"]) for r in rows if r["usWeightClass"]),
                  "the weights are the csv's")
            page.evaluate("document.getElementById('order').click()")
            down = [int(e["weight"]) for e in page.evaluate(ENTRIES_JS) if e["weight"]]
            check(down == sorted(numbers, reverse=True), f"descending: {down}")
            page.evaluate("document.getElementById('order').click()")
            page.evaluate("document.getElementById('group').click()")
            grouped = page.evaluate(ENTRIES_JS)
            by_family = {}
            for e in grouped:
                by_family.setdefault(e["family"], []).append(int(e["weight"] or 10000))
            check(all(w == sorted(w) for w in by_family.values()),
                  "grouped: the faces of each family by weight")

            # Filtered by language: the faces whose cmap.languages lists vi.
            set_control(page, "lang", "vi")
            shown = sorted((e["path"], e["index"]) for e in page.evaluate(ENTRIES_JS)
                           if not e["hidden"])
            expected = sorted((r["Chemin"], r["Index"]) for r in rows
                              if "vi" in r["cmap.languages"].split())
            check(len(expected) >= 2 and shown == expected,
                  f"lang vi shows {shown}, expected {expected}")
            print("sorted by weight:", weights, "; vi:", shown)
            set_control(page, "lang", "")

            # The keyboard: "/" reaches the filter; typed text filters, Escape clears.
            page.call("Input.dispatchKeyEvent", type="keyDown", key="/", text="/", code="Slash")
            page.call("Input.dispatchKeyEvent", type="keyUp", key="/", code="Slash")
            check(page.evaluate("document.activeElement.id") == "q", "/ focuses the filter")
            page.call("Input.insertText", text="arabic")
            page.evaluate("new Promise(r => setTimeout(r, 300))")
            shown = [e["path"] for e in page.evaluate(ENTRIES_JS) if not e["hidden"]]
            check(shown == ["arabic/NotoSansArabic-Regular.ttf"], f"text filter: {shown}")
            page.call("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape",
                      windowsVirtualKeyCode=27)
            page.evaluate("new Promise(r => setTimeout(r, 100))")
            check(all(not e["hidden"] for e in page.evaluate(ENTRIES_JS)), "Escape clears")

            # A family folds away and back, from the keyboard.
            fold = "document.querySelector('.family-head h2 button')"
            folded = ("Array.from(document.querySelectorAll('article.face')).filter(e =>"
                      " e.dataset.family === " + fold + ".textContent)"
                      ".map(e => getComputedStyle(e).display)")
            page.evaluate(fold + ".focus()")
            page.call("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter",
                      windowsVirtualKeyCode=13, text="\r")
            page.call("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter",
                      windowsVirtualKeyCode=13)
            displays = page.evaluate(folded)
            check(page.evaluate(fold + ".getAttribute('aria-expanded')") == "false" and displays
                  and set(displays) == {"none"}, f"Enter folds a family: {displays}")
            page.evaluate(fold + ".click()")
            check("none" not in page.evaluate(folded), "a click unfolds it")

            # Print: no controls, the families open, entries whole.
            page.call("Emulation.setEmulatedMedia", media="print")
            check(page.evaluate("getComputedStyle(document.getElementById('controls')).display")
                  == "none", "print hides the controls")
            check(page.evaluate("getComputedStyle(document.querySelector('article.face'))"
                                ".breakInside") == "avoid", "print keeps an entry on one page")
            page.call("Emulation.setEmulatedMedia", media="")

            if shot:
                page.screenshot(shot)
            check(not page.errors, f"console errors: {page.errors}")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
