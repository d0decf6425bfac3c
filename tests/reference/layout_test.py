#!/usr/bin/env python3
r"""Checks the layout.* columns of vezuzada-scan --tables layout, and --feature.

    layout_test.py VEZUZADA_SCAN

On every face of the Debian font folders below, compares the command's jsonl
rows with the tags fontTools reads from the same GSUB and GPOS tables: the
ScriptList's script tags, each script's LangSysRecord tags (as
"script:language") and the FeatureList's feature tags, trailing spaces
dropped and other odd bytes as \xNN, sorted, each once; a face without
either table has null cells. Then
the faces that --feature lists for a few tags are those whose tables name
the tag, and csv gives the same tags separated by spaces.
Exits 77 (skipped) when fontTools or the fonts are missing.
"""

import csv
import glob
import io
import json
import os
import subprocess
import sys

SKIP = 77
ROOT = "/usr/share/fonts"
FOLDERS = ["truetype/dejavu", "truetype/liberation2", "truetype/freefont", "truetype/noto",
           "truetype/wqy", "truetype/crosextra", "opentype/stix"]
PATTERNS = ("*.tt[fc]", "*.otf")
FEATURES = ["smcp", "onum", "tnum", "liga"]

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        if len(failures) <= 40:
            print("FAIL:", message)


def scan_rows(scan, form, *options):
    """The rows of the command over the folders, by (path, member index)."""
    rows = {}
    for folder in FOLDERS:
        if not os.path.isdir(os.path.join(ROOT, folder)):
            continue
        includes = [a for p in PATTERNS for a in ("--include", p)]
        out = subprocess.run([scan, "--format", form, "-r", *includes, *options, "-o", "-",
                              os.path.join(ROOT, folder)],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
        text = out.decode("utf-8")
        lines = csv.DictReader(io.StringIO(text)) if form == "csv" else map(json.loads, text.splitlines())
        for row in lines:
            path = os.path.join(ROOT, folder, row["Chemin"])
            rows[(path, int(row["Index"] or 0))] = row
    return rows


def tag(t):
    """A tag as the command writes it: trailing spaces dropped, other bytes
    outside "!".."~" and the backslash as \\xNN (FreeSerif has a feature " RQD")."""
    return "".join(c if "!" <= c <= "~" and c != "\\" else "\\x%02X" % ord(c) for c in t.rstrip(" "))


def layout_tags(font):
    """Scripts, language systems and features of the face's GSUB and GPOS; None without both."""
    scripts, languages, features, found = set(), set(), set(), False
    for name in ("GSUB", "GPOS"):
        if name not in font:
            continue
        found = True
        table = font[name].table
        if table.ScriptList is not None:
            for record in table.ScriptList.ScriptRecord:
                scripts.add(tag(record.ScriptTag))
                for lang in record.Script.LangSysRecord:
                    languages.add(tag(record.ScriptTag) + ":" + tag(lang.LangSysTag))
        if table.FeatureList is not None:
            features.update(tag(r.FeatureTag) for r in table.FeatureList.FeatureRecord)
    if not found:
        return None
    return sorted(scripts), sorted(features), sorted(languages)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    scan = sys.argv[1]
    try:
        from fontTools.ttLib import TTFont, TTCollection
    except ImportError as e:
        print("skipped:", e)
        return SKIP
    files = sorted(f for folder in FOLDERS for pattern in PATTERNS
                   for f in glob.glob(f"{ROOT}/{folder}/**/{pattern}", recursive=True))
    if not files:
        print("skipped: no fonts")
        return SKIP

    mine = scan_rows(scan, "jsonl", "--tables", "layout")
    texts = scan_rows(scan, "csv", "--tables", "layout")
    listed = {f: set(scan_rows(scan, "jsonl", "--feature", f)) for f in FEATURES}
    both = set(scan_rows(scan, "jsonl", "--feature", "liga", "--feature", "kern"))

    faces = with_layout = 0
    expected_both = set()
    for path in files:
        fonts = TTCollection(path, lazy=True).fonts if path.endswith(".ttc") else [TTFont(path, lazy=True)]
        for index, font in enumerate(fonts):
            faces += 1
            key = (path, index)
            where = f"{os.path.basename(path)}#{index}"
            if key not in mine:
                check(False, f"{where}: no line")
                continue
            row = mine[key]
            check(row["Erreur"] is None, f"{where}: error {row['Erreur']!r}")
            want = layout_tags(font)
            got = (row["layout.scripts"], row["layout.features"], row["layout.languages"])
            if want is None:
                check(got == (None, None, None), f"{where}: {got!r} without GSUB or GPOS")
                features = []
            else:
                with_layout += 1
                check(got == want, f"{where}: {got!r}, fontTools {want!r}")
                text = texts.get(key, {})
                check([text.get(c) for c in ("layout.scripts", "layout.features", "layout.languages")]
                      == [" ".join(w) for w in want], f"{where}: csv {text!r}")
                features = want[1]
            for f in FEATURES:
                check((key in listed[f]) == (f in features), f"{where}: --feature {f}")
            if "liga" in features and "kern" in features:
                expected_both.add(key)
    check(both == expected_both, f"--feature liga --feature kern: {len(both)} faces, "
          f"fontTools {len(expected_both)}")
    check(len(mine) == faces, f"{len(mine)} rows for {faces} faces")
    counts = {f: len(keys) for f, keys in listed.items()}
    print(f"{faces} faces of {len(files)} files, {with_layout} with GSUB or GPOS, --feature {counts}, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
