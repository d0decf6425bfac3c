"""The fonts of the catalogue's browser tests, in a folder: Debian's fonts for
Latin, Arabic and Devanagari, and, made here with fontTools, a collection of
two of them, a small variable font with named instances, a font cut short
and a file that is no font.

    folder = make_fonts(directory)   # returns a dict of what was made
"""

import os
import shutil

DEJAVU = "/usr/share/fonts/truetype/dejavu"
NOTO = "/usr/share/fonts/truetype/noto"

# fonts-dejavu-core and fonts-noto-core (scripts/install-deps.sh).
COPIED = {
    "latin/DejaVuSans.ttf": f"{DEJAVU}/DejaVuSans.ttf",
    "latin/DejaVuSans-Bold.ttf": f"{DEJAVU}/DejaVuSans-Bold.ttf",
    "arabic/NotoSansArabic-Regular.ttf": f"{NOTO}/NotoSansArabic-Regular.ttf",
    "devanagari/NotoSansDevanagari-Regular.ttf": f"{NOTO}/NotoSansDevanagari-Regular.ttf",
}
COLLECTION = ("collection/DejaVuPair.ttc", [f"{DEJAVU}/DejaVuSansMono.ttf", f"{DEJAVU}/DejaVuSerif-Bold.ttf"])
VARIABLE = "variable/Bars-VF.ttf"
INSTANCES = [("Thin", 100), ("Regular", 400), ("Bold", 700), ("Black", 900)]


def missing_sources():
    """The Debian fonts that the folder needs and the machine lacks."""
    return [p for p in list(COPIED.values()) + COLLECTION[1] if not os.path.exists(p)]


def _bars_font(path):
    """A variable font of letters made of bars (E F H I L T, both cases on the
    same glyphs) whose stems thicken along 'wght', with four named instances."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib.tables.TupleVariation import TupleVariation

    # Each letter: rectangles (x0, y0, x1, y1); the stem of width 80 at wght 400
    # grows by 60 to the right at 900 and shrinks by 50 at 100.
    shapes = {
        "E": [(50, 0, 130, 700), (130, 620, 450, 700), (130, 310, 400, 390), (130, 0, 450, 80)],
        "F": [(50, 0, 130, 700), (130, 620, 450, 700), (130, 310, 400, 390)],
        "H": [(50, 0, 130, 700), (420, 0, 500, 700), (130, 310, 420, 390)],
        "I": [(50, 0, 130, 700)],
        "L": [(50, 0, 130, 700), (130, 0, 450, 80)],
        "T": [(230, 0, 310, 620), (30, 620, 510, 700)],
    }
    advance = {"E": 500, "F": 480, "H": 550, "I": 180, "L": 480, "T": 540}
    names = [".notdef", "space"] + sorted(shapes)
    glyphs, deltas_up, deltas_down = {}, {}, {}
    for name in names:
        pen = TTGlyphPen(None)
        up, down = [], []
        for x0, y0, x1, y1 in shapes.get(name, []):
            pen.moveTo((x0, y0))
            pen.lineTo((x0, y1))
            pen.lineTo((x1, y1))
            pen.lineTo((x1, y0))
            pen.closePath()
            # The right edge of a vertical stem moves; horizontal bars stay.
            stem = (x1 - x0) == 80 and (y1 - y0) > 300
            for x, _ in [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]:
                moved = stem and x == x1
                up.append((60 if moved else 0, 0))
                down.append((-50 if moved else 0, 0))
        glyphs[name] = pen.glyph()
        deltas_up[name] = up + [(0, 0)] * 4  # the phantom points
        deltas_down[name] = down + [(0, 0)] * 4
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space"}
    for letter in shapes:
        cmap[ord(letter)] = letter
        cmap[ord(letter.lower())] = letter
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (advance.get(n, 300 if n == "space" else 500), 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Bars", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=760, sTypoDescender=-240, usWinAscent=900, usWinDescent=250,
                sxHeight=500, sCapHeight=700, version=4)
    fb.setupPost()
    fb.setupFvar(axes=[("wght", 100, 400, 900, "Weight")],
                 instances=[{"stylename": n, "location": {"wght": w}} for n, w in INSTANCES])
    fb.setupGvar({name: [TupleVariation({"wght": (0, 1, 1)}, deltas_up[name]),
                         TupleVariation({"wght": (-1, -1, 0)}, deltas_down[name])]
                  for name in names if name in shapes})
    fb.save(path)


def make_fonts(folder):
    """Fills `folder` (which exists) and returns what it holds."""
    from fontTools.ttLib import TTCollection, TTFont

    for name, source in COPIED.items():
        os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
        shutil.copyfile(source, os.path.join(folder, name))
    ttc_name, members = COLLECTION
    os.makedirs(os.path.join(folder, os.path.dirname(ttc_name)), exist_ok=True)
    collection = TTCollection()
    collection.fonts = [TTFont(m) for m in members]
    collection.save(os.path.join(folder, ttc_name))
    os.makedirs(os.path.join(folder, os.path.dirname(VARIABLE)), exist_ok=True)
    _bars_font(os.path.join(folder, VARIABLE))
    os.makedirs(os.path.join(folder, "bad"), exist_ok=True)
    with open(COPIED["latin/DejaVuSans.ttf"], "rb") as whole:
        head = whole.read(6000)
    with open(os.path.join(folder, "bad", "cut.ttf"), "wb") as out:
        out.write(head)
    with open(os.path.join(folder, "bad", "notes.ttf"), "w") as out:
        out.write("not a font\n")
    return {"collection": ttc_name, "members": members, "variable": VARIABLE,
            "instances": INSTANCES}
