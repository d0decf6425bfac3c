#!/usr/bin/env python3
r"""Checks the typed values of vezuzada-scan's jsonl rows against its csv text.

    jsonl_types_test.py VEZUZADA_SCAN

Scans a variable font made here with fontTools (axes, named instances whose
names hold ";" and "\", the font's own name IDs, a GSUB) and the DejaVu and
WenQuanYi folders with --tables fvar,layout --names all --coverage, in csv
and in jsonl, and checks that Python's json gives:
  - cmap.scripts an object of integers in count order, cmap.languages and
    layout.* arrays of strings;
  - fvar.axes an array of {"tag", "min", "default", "max"} with exact numbers,
    fvar.instances an array of {"name", "coordinates"}, both equal to what
    fontTools reads from the made font;
  - name.other an object of strings by name ID;
and that csv keeps the text forms of the same values (fvar.instances the
names separated by ";", with ";" and "\" escaped). pandas, when installed,
reads the jsonl arrays and objects as lists and dicts.
Exits 77 (skipped) when fontTools is missing.
"""

import csv
import decimal
import io
import json
import os
import subprocess
import sys
import tempfile

SKIP = 77
FOLDERS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy"]
OPTIONS = ["--tables", "fvar,layout", "--names", "all", "--coverage"]

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        if len(failures) <= 40:
            print("FAIL:", message)


def make_variable_font(path):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0)), pen.lineTo((500, 700)), pen.lineTo((500, 0)), pen.closePath()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": pen.glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Vezuzada Var", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    axes = [("wght", 100, 400, 900, "Weight"), ("wdth", 75, 100, 100, "Width")]
    instances = [dict(location=dict(wght=100, wdth=100), stylename="Thin"),
                 dict(location=dict(wght=700, wdth=87.5), stylename="Bo;ld \\ Semi"),
                 dict(location=dict(wght=400.25, wdth=75), stylename="Regular Condensed")]
    fb.setupFvar(axes, instances)
    fb.font["name"].setName("Tag;line\\x", 300, 3, 1, 0x409)
    fb.addOpenTypeFeatures("languagesystem DFLT dflt; languagesystem latn dflt; languagesystem latn TRK;"
                           "feature liga { sub A A by A; } liga; feature kern { pos A A -10; } kern;")
    fb.save(path)


def scan(scanner, form, folder):
    out = subprocess.run([scanner, "--format", form, "-r", "--include", "*.tt[fc]", *OPTIONS, "-o", "-", folder],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
    return out.decode("utf-8")


def escaped(text):
    return text.replace("\\", "\\\\").replace(";", "\\;")


def fixed(value):
    """A 16.16 value as fontTools gives it (a float), as an exact Decimal."""
    return decimal.Decimal(round(value * 65536)) / 65536


def check_row(where, row, text):
    scripts = row["cmap.scripts"]
    if scripts is not None:
        check(isinstance(scripts, dict) and all(isinstance(v, int) for v in scripts.values()),
              f"{where}: cmap.scripts {scripts!r}")
        check(list(scripts.values()) == sorted(scripts.values(), reverse=True), f"{where}: scripts order")
        check(text["cmap.scripts"] == " ".join(f"{k}:{v}" for k, v in scripts.items()), f"{where}: csv scripts")
    for column in ("cmap.languages", "layout.scripts", "layout.features", "layout.languages"):
        value = row[column]
        if value is None:
            check(text[column] == "", f"{where}: {column} null, csv {text[column]!r}")
            continue
        check(isinstance(value, list) and all(isinstance(v, str) for v in value), f"{where}: {column} {value!r}")
        check(text[column] == " ".join(value), f"{where}: csv {column} {text[column]!r}")
    other = row["name.other"]
    if other is not None:
        check(isinstance(other, dict) and all(k.isdigit() and isinstance(v, str) for k, v in other.items()),
              f"{where}: name.other {other!r}")
        check(text["name.other"] == ";".join(f"{k}={escaped(v)}" for k, v in other.items()),
              f"{where}: csv name.other {text['name.other']!r}")
    axes, instances = row["fvar.axes"], row["fvar.instances"]
    if axes is None:
        check(instances is None and text["fvar.axes"] == "" and text["fvar.instances"] == "",
              f"{where}: fvar cells without axes")
        return
    check(isinstance(axes, list) and all(set(a) == {"tag", "min", "default", "max"} for a in axes),
          f"{where}: fvar.axes {axes!r}")
    check(text["fvar.axes"] == " ".join(f"{a['tag']} {a['min']}:{a['default']}:{a['max']}" for a in axes),
          f"{where}: csv fvar.axes {text['fvar.axes']!r}")
    check(isinstance(instances, list) and all(set(i) == {"name", "coordinates"} for i in instances),
          f"{where}: fvar.instances {instances!r}")
    check(text["fvar.instances"] == ";".join(escaped(i["name"] or "") for i in instances),
          f"{where}: csv fvar.instances {text['fvar.instances']!r}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    scanner = sys.argv[1]
    try:
        from fontTools.ttLib import TTFont
    except ImportError as e:
        print("skipped:", e)
        return SKIP
    rows = 0
    with tempfile.TemporaryDirectory() as made:
        font_path = os.path.join(made, "Variable.ttf")
        make_variable_font(font_path)
        for folder in [made] + [f for f in FOLDERS if os.path.isdir(f)]:
            lines = scan(scanner, "jsonl", folder)
            texts = list(csv.DictReader(io.StringIO(scan(scanner, "csv", folder))))
            parsed = [json.loads(line, parse_float=decimal.Decimal) for line in lines.splitlines()]
            check(len(parsed) == len(texts) and parsed, f"{folder}: {len(parsed)} jsonl rows, {len(texts)} csv")
            for row, text in zip(parsed, texts):
                rows += 1
                check_row(f"{row['Chemin']}#{row['Index']}", row, text)
            if folder == made:
                check_made(parsed[0], TTFont(font_path))
                check_pandas(lines)
    print(f"{rows} rows, {len(failures)} failures")
    return 1 if failures else 0


def check_made(row, font):
    """The made font's fvar and name.other as fontTools reads them."""
    fvar, name = font["fvar"], font["name"]
    want_axes = [{"tag": a.axisTag, "min": fixed(a.minValue), "default": fixed(a.defaultValue),
                  "max": fixed(a.maxValue)} for a in fvar.axes]
    check(row["fvar.axes"] == want_axes, f"made font: fvar.axes {row['fvar.axes']!r}, fontTools {want_axes!r}")
    want = [{"name": name.getDebugName(i.subfamilyNameID),
             "coordinates": {t: fixed(v) for t, v in i.coordinates.items()}} for i in fvar.instances]
    check(row["fvar.instances"] == want, f"made font: fvar.instances {row['fvar.instances']!r}, fontTools {want!r}")
    check(row["fvar.instances"][1]["coordinates"]["wdth"] == decimal.Decimal("87.5"), "made font: 87.5 exact")
    check(row["name.other"].get("300") == "Tag;line\\x", f"made font: name.other {row['name.other']!r}")
    check(row["layout.languages"] == ["latn:TRK"], f"made font: {row['layout.languages']!r}")


def check_pandas(lines):
    try:
        import pandas
    except ImportError:
        print("pandas not installed: its reading not checked")
        return
    frame = pandas.read_json(io.StringIO(lines), lines=True)
    for column, kind in (("cmap.scripts", dict), ("cmap.languages", list), ("layout.features", list),
                         ("fvar.axes", list), ("fvar.instances", list), ("name.other", dict)):
        check(isinstance(frame[column][0], kind), f"pandas: {column} {type(frame[column][0]).__name__}")
    check(frame["fvar.axes"][0][0]["max"] == 900, "pandas: an axis's max")


if __name__ == "__main__":
    sys.exit(main())
