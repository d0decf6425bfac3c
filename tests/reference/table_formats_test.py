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


def fonttools(scanner):
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is missing (python3-fonttools)")
        return SKIP
    faces = 0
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
