#!/usr/bin/env python3
"""Checks vezuzada-scan's csv and jsonl rows.

    table_formats_test.py parse SCANNER [FOLDER]
    table_formats_test.py fonttools SCANNER

parse: scans FOLDER (default /usr/share/fonts) with -r and the patterns
*.ttf, *.otf, *.ttc in both formats; Python's csv module and json.loads read
every row, every csv row has as many cells as the header, the bit-range
columns are 0x-prefixed hexadecimal text in csv and integers in jsonl, and
both formats give the same values.

fonttools: scans the Debian font folders into jsonl with every --tables
table and compares each row with what fontTools reads from the same face:
the naming strings of the record chosen by the preference order below, the
OS/2 fields and the fields of head, hhea, vhea, maxp and post.
"""

import csv
import io
import json
import math
import os
import subprocess
import sys

BIT_COLUMNS = ["ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3", "ulUnicodeRange4",
               "ulCodePageRange1", "ulCodePageRange2"]
PATTERNS = ["--include", "*.ttf", "--include", "*.otf", "--include", "*.ttc"]
FOLDERS = [
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/freefont",
    "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/opentype",
]
SKIP = 77

failures = []
checks = [0]


def check(ok, message):
    checks[0] += 1
    if not ok:
        failures.append(message)
        if len(failures) < 40:
            print("FAIL:", message)


def scan(scanner, fmt, folder, extra=()):
    run = subprocess.run([scanner, "--format", fmt, "-r", *PATTERNS, *extra, "-o", "-", folder],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    check(run.returncode in (0, 4), f"{fmt} {folder}: exit {run.returncode} {run.stderr[-300:]!r}")
    return run.stdout.decode("utf-8")  # strict: the output is UTF-8


def parse(scanner, folder):
    text = scan(scanner, "csv", folder)
    check("\r" not in text.replace('"\r', ""), "csv: CR outside a quoted field")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    header, body = rows[0], rows[1:]
    check(len(body) > 0, "csv: no row")
    for row in body:
        check(len(row) == len(header), f"csv: {len(row)} cells, header {len(header)}: {row[:1]}")
    jsonl = scan(scanner, "jsonl", folder).splitlines()
    check(len(jsonl) == len(body), f"jsonl {len(jsonl)} lines, csv {len(body)} rows")
    for line, row in zip(jsonl, body):
        obj = json.loads(line)
        check(isinstance(obj, dict) and list(obj) == header, f"jsonl keys: {line[:80]}")
        cells = dict(zip(header, row))
        for col in BIT_COLUMNS:
            if obj[col] is None:
                check(cells[col] == "", f"{cells['Chemin']} {col}: {cells[col]!r} for null")
                continue
            check(cells[col].startswith("0x") and len(cells[col]) == 10,
                  f"{cells['Chemin']} {col}: {cells[col]!r}")
            check(int(cells[col], 16) == obj[col], f"{cells['Chemin']} {col}: csv and jsonl differ")
        for key, value in obj.items():
            if key in BIT_COLUMNS:
                continue
            expected = "" if value is None else str(value)
            check(cells[key] == expected, f"{cells['Chemin']} {key}: csv {cells[key]!r}, jsonl {value!r}")
    print(f"parse: {len(body)} rows of {folder}")


# The naming record of a name ID, by the report's order of preference:
# Microsoft Unicode French, then US English, then the first Microsoft Unicode
# record, then Macintosh, then Unicode; the later record wins a tie.
def replaces(new, kept):
    if new.platformID == 3 and new.platEncID == 1:
        if kept.platformID != 3:
            return True
        if new.langID == 1036:
            return True
        if new.langID == 1033 and kept.langID != 1036:
            return True
    if new.platformID == 1 and kept.platformID != 3:
        return True
    if new.platformID == 0 and kept.platformID not in (1, 3):
        return True
    return False


def chosen(name_table, name_id):
    kept = None
    for record in name_table.names:
        if record.nameID != name_id:
            continue
        if kept is None or replaces(record, kept):
            kept = record
    return kept


def expected_text(record):
    raw = record.string if isinstance(record.string, bytes) else record.string.encode("utf-16-be")
    if record.platformID in (0, 3):
        return raw.decode("utf-16-be", errors="replace")
    if record.platformID == 1 and record.platEncID == 0:
        return raw.decode("mac_roman")
    return "hex:" + raw.hex()


OS2_FIELDS = {
    "OS2Version": "version", "xAvgCharWidth": "xAvgCharWidth", "usWeightClass": "usWeightClass",
    "usWidthClass": "usWidthClass", "fsType": "fsType", "ySubScriptXSize": "ySubscriptXSize",
    "ySubScriptYSize": "ySubscriptYSize", "ySubScriptXOffset": "ySubscriptXOffset",
    "ySubScriptYOffset": "ySubscriptYOffset", "ySuperScriptXSize": "ySuperscriptXSize",
    "ySuperScriptYSize": "ySuperscriptYSize", "ySuperScriptXOffset": "ySuperscriptXOffset",
    "ySuperScriptYOffset": "ySuperscriptYOffset", "yStrikeOutSize": "yStrikeoutSize",
    "yStrikeOutPosition": "yStrikeoutPosition", "ulUnicodeRange1": "ulUnicodeRange1",
    "ulUnicodeRange2": "ulUnicodeRange2", "ulUnicodeRange3": "ulUnicodeRange3",
    "ulUnicodeRange4": "ulUnicodeRange4", "fsSelection": "fsSelection",
    "usFirstCharIndex": "usFirstCharIndex", "usLastCharIndex": "usLastCharIndex",
    "sTypoAscender": "sTypoAscender", "sTypoDecender": "sTypoDescender",
    "sTypoLineGap": "sTypoLineGap", "usWinAscent": "usWinAscent", "usWinDescent": "usWinDescent",
    "ulCodePageRange1": "ulCodePageRange1", "ulCodePageRange2": "ulCodePageRange2",
    "OS/2.sxHeight": "sxHeight", "OS/2.sCapHeight": "sCapHeight",
    "OS/2.usDefaultChar": "usDefaultChar", "OS/2.usBreakChar": "usBreakChar",
    "OS/2.usMaxContext": "usMaxContext", "OS/2.usLowerOpticalPointSize": "usLowerOpticalPointSize",
    "OS/2.usUpperOpticalPointSize": "usUpperOpticalPointSize",
}
PANOSE = ["bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast", "bStrokeVariation",
          "bArmStyle", "bLetterForm", "bMidline", "bXHeight"]
TABLE_FIELDS = {
    "head": {"fontRevision": "fontRevision", "unitsPerEm": "unitsPerEm", "xMin": "xMin",
             "yMin": "yMin", "xMax": "xMax", "yMax": "yMax", "macStyle": "macStyle",
             "lowestRecPPEM": "lowestRecPPEM", "indexToLocFormat": "indexToLocFormat"},
    "hhea": {"ascender": "ascent", "descender": "descent", "lineGap": "lineGap",
             "advanceWidthMax": "advanceWidthMax", "caretSlopeRise": "caretSlopeRise",
             "caretSlopeRun": "caretSlopeRun", "caretOffset": "caretOffset",
             "numberOfHMetrics": "numberOfHMetrics"},
    "vhea": {"vertTypoAscender": "ascent", "vertTypoDescender": "descent",
             "vertTypoLineGap": "lineGap", "advanceHeightMax": "advanceHeightMax",
             "caretSlopeRise": "caretSlopeRise", "caretSlopeRun": "caretSlopeRun",
             "caretOffset": "caretOffset", "numOfLongVerMetrics": "numberOfVMetrics"},
    "maxp": {"numGlyphs": "numGlyphs"},
    "post": {"italicAngle": "italicAngle", "underlinePosition": "underlinePosition",
             "underlineThickness": "underlineThickness", "isFixedPitch": "isFixedPitch"},
}


def same(mine, theirs):
    if isinstance(theirs, float) or isinstance(mine, float):
        return mine is not None and math.isclose(float(mine), float(theirs), rel_tol=0, abs_tol=1e-9)
    return mine == theirs


def compare_face(row, folder):
    from fontTools.ttLib import TTFont
    path = os.path.join(folder, row["Chemin"])
    where = f"{path}#{row['Index']}"
    check(row["Erreur"] is None, f"{where}: Erreur {row['Erreur']}")
    font = TTFont(path, lazy=True, fontNumber=row["Index"] if row["Index"] is not None else -1)
    if "name" in font:
        for column, name_id in (("Nom", 1), ("Style", 2), ("ID", 3), ("Version", 5)):
            record = chosen(font["name"], name_id)
            want = None if record is None else expected_text(record)
            check(row[column] == want, f"{where} {column}: {row[column]!r}, fontTools {want!r}")
    if "OS/2" in font:
        os2 = font["OS/2"]
        for column, attr in OS2_FIELDS.items():
            want = getattr(os2, attr, None)
            if want is not None and "OpticalPointSize" in attr:
                want = round(want * 20)  # fontTools shows points, the field holds twentieths
            check(row[column] == want, f"{where} {column}: {row[column]!r}, fontTools {want!r}")
        check(row["sFamilyClass-Class"] == os2.sFamilyClass >> 8, f"{where} sFamilyClass")
        check(row["sFamilyClass-SubClass"] == os2.sFamilyClass & 0xFF, f"{where} sFamilyClass")
        for column in PANOSE:
            check(row[column] == getattr(os2.panose, column), f"{where} {column}")
        vendor = os2.achVendID
        if all(32 <= ord(c) < 127 and c != "\\" for c in row["achVenID"] or ""):
            check(row["achVenID"] == vendor, f"{where} achVenID: {row['achVenID']!r}, {vendor!r}")
    for tag, fields in TABLE_FIELDS.items():
        present = tag in font
        table = font[tag] if present else None
        for column, attr in fields.items():
            key = f"{tag}.{column}"
            want = getattr(table, attr, None) if present else None
            check(same(row[key], want) if want is not None else row[key] is None,
                  f"{where} {key}: {row[key]!r}, fontTools {want!r}")
    font.close()


def make_fonts(folder):
    """An OpenType font with CFF outlines, a TrueType font and a collection of both."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.ttCollection import TTCollection

    def build(cff, family):
        fb = FontBuilder(1000, isTTF=not cff)
        fb.setupGlyphOrder([".notdef", "A"])
        fb.setupCharacterMap({0x41: "A"})
        if cff:
            pen = T2CharStringPen(500, None)
            pen.moveTo((0, 0)); pen.lineTo((500, 700)); pen.lineTo((0, 700)); pen.closePath()
            charstrings = {".notdef": T2CharStringPen(500, None).getCharString(), "A": pen.getCharString()}
            fb.setupCFF(family, {"FullName": family}, charstrings, {})
        else:
            pen = TTGlyphPen(None)
            pen.moveTo((0, 0)); pen.lineTo((500, 700)); pen.lineTo((0, 700)); pen.closePath()
            fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": pen.glyph()})
        fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 0)})
        fb.setupHorizontalHeader(ascent=800, descent=-200)
        fb.setupNameTable({"familyName": family, "styleName": "Gras \u00e9\U0001F600",
                           "uniqueFontIdentifier": family + "-1", "version": "Version 1.5"})
        fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                    achVendID="Vz ", version=5, usLowerOpticalPointSize=8, usUpperOpticalPointSize=72)
        fb.setupPost(italicAngle=-12.5, isFixedPitch=1)
        fb.setupVerticalMetrics({".notdef": (1000, 0), "A": (1000, 0)})
        fb.setupVerticalHeader(ascent=500, descent=-500)
        fb.font["head"].fontRevision = 2.3699951171875
        return fb.font

    os.makedirs(folder, exist_ok=True)
    build(True, "Cff Made").save(os.path.join(folder, "made.otf"))
    build(False, "Ttf Made").save(os.path.join(folder, "made.ttf"))
    collection = TTCollection()
    collection.fonts = [TTFont(os.path.join(folder, "made.ttf")), TTFont(os.path.join(folder, "made.otf"))]
    os.makedirs(os.path.join(folder, "sub"))
    collection.save(os.path.join(folder, "sub", "made.ttc"))


def fonttools(scanner):
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is missing (python3-fonttools)")
        return SKIP
    import tempfile
    faces = 0
    with tempfile.TemporaryDirectory() as made:
        make_fonts(made)
        text = scan(scanner, "jsonl", made, ["--tables", "head,hhea,vhea,maxp,post,os2"])
        rows = [json.loads(line) for line in text.splitlines()]
        check([(r["Chemin"], r["Index"]) for r in rows] ==
              [("made.otf", None), ("made.ttf", None), ("sub/made.ttc", 0), ("sub/made.ttc", 1)],
              f"made fonts: {[(r['Chemin'], r['Index']) for r in rows]}")
        check(rows[0]["Style"] == "Gras \u00e9\U0001F600", f"made.otf Style {rows[0]['Style']!r}")
        check(rows[0]["post.italicAngle"] == -12.5, "made.otf italicAngle")
        for row in rows:
            compare_face(row, made)
            faces += 1
    for folder in FOLDERS:
        if not os.path.isdir(folder):
            continue
        text = scan(scanner, "jsonl", folder, ["--tables", "head,hhea,vhea,maxp,post,os2"])
        for line in text.splitlines():
            compare_face(json.loads(line), folder)
            faces += 1
    print(f"fonttools: {faces} faces compared, {checks[0]} checks")
    check(faces > 0, "no font folder found")
    return 0


def main():
    mode, scanner = sys.argv[1], sys.argv[2]
    status = 0
    if mode == "parse":
        parse(scanner, sys.argv[3] if len(sys.argv) > 3 else "/usr/share/fonts")
    else:
        status = fonttools(scanner)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
