#!/usr/bin/env python3
"""The catalogue's drawings against an independent rendering: for a Latin, an
Arabic and a Devanagari face, a member of a collection and a named instance
of a variable font, the entry's sample as Chromium rasterises it matches
hb-view's rendering of the same text in the same face, within a small pixel
difference once both are cut to their ink.

    drawing_test.py VEZUZADA_SCAN [--keep DIR]

Exits 77 (skipped) where Chromium, hb-view, fontTools or the fonts are missing.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_fonts  # noqa: E402
from chromium_page import Chromium, find_chromium  # noqa: E402

SKIP = 77
EM = 64  # pixels per em in both renderings
# The most that the two renderings may differ: the mean difference of their
# grey levels, and the share of pixels that differ by more than half the scale.
# Antialiasing alone gives up to about 3 % on the bars of the variable font,
# whose Regular instance drawn for its Bold gives 9 %.
MOST_MEAN = 0.04
MOST_STRONG = 0.02

# (what, path in the folder, member, instance's weight or None)
CASES = [
    ("Latin", "latin/DejaVuSans.ttf", "", None),
    ("Arabic", "arabic/NotoSansArabic-Regular.ttf", "", None),
    ("Devanagari", "devanagari/NotoSansDevanagari-Regular.ttf", "", None),
    ("collection member", catalog_fonts.COLLECTION[0], "1", None),
    ("named instance", catalog_fonts.VARIABLE, "", 700),
]


def read_png_grey(path):
    """A PNG's pixels as rows of grey levels 0..255 (8-bit grey, RGB or RGBA,
    not interlaced: what Chromium and cairo write)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (0, 2, 6), (path, depth, colour)
            channels = {0: 1, 2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        grey = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            value = px[0] if channels == 1 else (px[0] * 299 + px[1] * 587 + px[2] * 114) // 1000
            if channels == 4:  # over white
                value = (value * px[3] + 255 * (255 - px[3])) // 255
            grey.append(value)
        rows.append(grey)
    return rows


def ink(rows):
    """The rows cut to the box of their ink (pixels darker than 250)."""
    ys = [y for y, row in enumerate(rows) if min(row) < 250]
    xs = [x for x in range(len(rows[0])) if any(row[x] < 250 for row in rows)]
    if not ys:
        return []
    return [row[xs[0]:xs[-1] + 1] for row in rows[ys[0]:ys[-1] + 1]]


def difference(a, b, dx, dy):
    """(mean grey difference, share of strongly different pixels) of `b`
    moved by (dx, dy) over `a`, in the larger of the two boxes."""
    height, width = max(len(a), len(b)), max(len(a[0]), len(b[0]))
    blank = [255] * (width + 4)
    total = strong = 0
    for y in range(height):
        ra = a[y] + [255] * (width - len(a[y])) if y < len(a) else blank[:width]
        yb = y - dy
        rb = b[yb] if 0 <= yb < len(b) else blank
        rb = ([255] * dx + rb if dx >= 0 else rb[-dx:]) + blank
        for va, vb in zip(ra, rb[:width]):
            d = va - vb if va > vb else vb - va
            total += d
            strong += d > 128
    return total / (255 * width * height), strong / (width * height)


def best_difference(a, b):
    """The difference of the two drawings at the best of the shifts of up to a
    pixel either way: the edges of a box of ink move with the antialiasing."""
    return min((difference(a, b, dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)),
               key=lambda d: d[0])


# The entry's (or its instance's) drawing, its text and its language.
SAMPLE_JS = """(() => {
  const entry = Array.from(document.querySelectorAll('article.face')).find(e =>
      e.dataset.path === %s && e.dataset.index === %s);
  const weight = %s;
  const svg = weight === null ? entry.querySelector(':scope > .sample > .line svg.s')
      : entry.querySelector('.instances li[data-weight="' + weight + '"] svg.s');
  const note = entry.querySelector(':scope > .sample > .note');
  const language = note && /« (.*) »/.exec(note.textContent);
  return {svg: svg.outerHTML, text: svg.getAttribute('aria-label'),
          viewBox: svg.getAttribute('viewBox'), language: language ? language[1] : ''};
})()"""


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    hb_view = shutil.which("hb-view")
    if find_chromium() is None or hb_view is None:
        print("chromium or hb-view (libharfbuzz-bin) is not installed: skipped")
        return SKIP
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is not installed: skipped")
        return SKIP
    if catalog_fonts.missing_sources():
        print("missing fonts:", catalog_fonts.missing_sources(), "skipped")
        return SKIP

    failed = 0
    with tempfile.TemporaryDirectory(prefix="vz-drawing-") as work:
        out = keep or work
        folder = os.path.join(work, "fonts")
        os.mkdir(folder)
        catalog_fonts.make_fonts(folder)
        page_path = os.path.join(work, "catalogue.html")
        result = subprocess.run([binary, "--format", "html", "-r", "--include", "*.tt[fc]", "-y",
                                 "-o", page_path, folder], capture_output=True, text=True)
        if result.returncode not in (0, 4):
            sys.exit(f"html: exit {result.returncode}: {result.stderr}")
        with Chromium() as browser:
            catalogue = browser.open("file://" + page_path)
            for what, path, member, weight in CASES:
                sample = catalogue.evaluate(SAMPLE_JS % tuple(json.dumps(v) for v in (path, member, weight)))
                _, _, width, height = (int(v) for v in sample["viewBox"].split())
                # The drawing alone, black on white, at EM pixels an em.
                alone = os.path.join(work, "alone.html")
                with open(alone, "w", encoding="utf-8") as f:
                    f.write("<!DOCTYPE html><meta charset=utf-8><style>html,body{margin:0;"
                            "background:#fff} svg{display:block} .m{display:none} .t{fill:#000}"
                            f"</style>{sample['svg']}")
                page = browser.open("file://" + alone, width=width * EM // 1000 + 40,
                                    height=height * EM // 1000 + 40)
                page.evaluate(f"(() => {{ const s = document.querySelector('svg');"
                              f" s.setAttribute('width', {width * EM / 1000});"
                              f" s.setAttribute('height', {height * EM / 1000}); }})()")
                name = what.replace(" ", "-")
                ours = os.path.join(out, f"{name}-page.png")
                page.screenshot(ours)
                theirs = os.path.join(out, f"{name}-hb-view.png")
                command = [hb_view, f"--font-size={EM}", "--margin=8", "--background=FFFFFF",
                           "--foreground=000000", "-o", theirs]
                if member:
                    command.append(f"--face-index={member}")
                if weight is not None:
                    command.append(f"--variations=wght={weight}")
                if sample["language"]:
                    command.append(f"--language={sample['language']}")
                subprocess.run(command + [os.path.join(folder, path), sample["text"]], check=True)
                a, b = ink(read_png_grey(ours)), ink(read_png_grey(theirs))
                if not a or not b:
                    print(f"FAIL {what}: no ink ({len(a)} / {len(b)} rows)")
                    failed += 1
                    continue
                mean, strong = best_difference(a, b)
                sizes = f"{len(a[0])}x{len(a)} against {len(b[0])}x{len(b)} px"
                ok = (abs(len(a) - len(b)) <= 2 and abs(len(a[0]) - len(b[0])) <= 2
                      and mean <= MOST_MEAN and strong <= MOST_STRONG)
                print(f"{'ok  ' if ok else 'FAIL'} {what}: {sizes}, mean difference {mean:.4f}, "
                      f"strongly different {strong:.4f} ({sample['text'][:24]}...)")
                failed += not ok
            if catalogue.errors:
                print("FAIL console errors:", catalogue.errors)
                failed += 1
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
