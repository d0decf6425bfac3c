#!/usr/bin/env python3
"""Checks the cmap.* columns of vezuzada-scan --coverage, and --has.

    coverage_test.py VEZUZADA_SCAN

On every face of the Debian font folders below, compares the command's jsonl
rows with an independent computation on fontTools' cmap:
  - the character count with len(getBestCmap()) (3/0 when there is no
    Unicode subtable; code points above U+10FFFF, and U+FFFF of a format 4
    subtable, not counted);
  - the scripts with the Script property of each code point from python3-icu;
  - the languages with ICU's locales without a region whose exemplar set,
    each character of a string member and the simple (one-to-one) upper,
    lower and title case of each, fontTools' cmap holds whole; Carlito
    lists Turkish and STIX Greek;
  - the faces that --has lists, on a few texts, with the same cmap;
  - the faces that --lang lists, for a few tags, and for two at once;
and that no row of those faces holds an Erreur.
Exits 77 (skipped) when fontTools, python3-icu or the fonts are missing.
"""

import collections
import glob
import json
import os
import subprocess
import sys
import unicodedata

SKIP = 77
ROOT = "/usr/share/fonts"
FOLDERS = ["truetype/dejavu", "truetype/liberation2", "truetype/freefont", "truetype/noto",
           "truetype/wqy", "truetype/crosextra", "opentype/stix"]
# Faces that must list a language, when their package is installed.
LISTED = [("truetype/crosextra/Carlito-Regular.ttf", "tr"), ("opentype/stix/STIXGeneral-Regular.otf", "el")]
LANGS = ["vi", "tr", "el", "ar"]
TEXTS = ["Tiếng Việt", "Съешь же ещё", "Καλημέρα κόσμε", "漢字", "😀", "a\tb c\n"]

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        if len(failures) <= 40:
            print("FAIL:", message)


PREFERENCES = [(3, 10), (0, 6), (0, 4), (3, 1), (0, 3), (0, 2), (0, 1), (0, 0)]


def best_cmap(font):
    """The code points of getBestCmap(), or of the symbol subtable without it."""
    cmap = font["cmap"]
    best = cmap.getBestCmap()
    chosen = next((cmap.getcmap(*pair) for pair in PREFERENCES if cmap.getcmap(*pair)), None)
    if best is None:
        chosen = cmap.getcmap(3, 0)
        best = chosen.cmap if chosen is not None else {}
    closing = 0xFFFF if chosen is not None and chosen.format == 4 else None
    return {cp for cp in best if cp <= 0x10FFFF and cp != closing}


def languages(icu):
    """Each language tag with the code points it needs."""
    out = {}
    for name in icu.Locale.getAvailableLocales():
        locale = icu.Locale(name)
        if locale.getCountry():
            continue
        exemplars = icu.LocaleData(name).getExemplarSet(0, icu.ULocaleDataExemplarSetType.ES_STANDARD)
        needs = {m for item in exemplars for c in item
                 for m in (ord(c), icu.Char.toupper(ord(c)), icu.Char.tolower(ord(c)),
                           icu.Char.totitle(ord(c)))}
        if needs:
            out[locale.toLanguageTag()] = frozenset(needs)
    return out


def scan_rows(scan, *options):
    """The jsonl rows of the command over the folders, by (path, member index)."""
    rows = {}
    for folder in FOLDERS:
        if not os.path.isdir(os.path.join(ROOT, folder)):
            continue
        out = subprocess.run([scan, "--format", "jsonl", "-r", "--include", "*.tt[fc]", "--include", "*.otf", *options,
                              "-o", "-", os.path.join(ROOT, folder)],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
        for line in out.decode("utf-8").splitlines():
            row = json.loads(line)
            path = os.path.join(ROOT, folder, row["Chemin"])
            rows[(path, row["Index"] or 0)] = row
    return rows


def ignored(c):
    return c.isspace() or unicodedata.category(c) == "Cc"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    scan = sys.argv[1]
    try:
        import icu
        from fontTools.ttLib import TTFont, TTCollection
    except ImportError as e:
        print("skipped:", e)
        return SKIP
    files = sorted(f for folder in FOLDERS
                   for pattern in ("*.tt[fc]", "*.otf")
                   for f in glob.glob(f"{ROOT}/{folder}/**/{pattern}", recursive=True))
    if not files:
        print("skipped: no fonts")
        return SKIP

    tags = languages(icu)
    mine = {key: (row["cmap.characters"], row["cmap.scripts"], row["cmap.languages"],
                  row["Erreur"]) for key, row in scan_rows(scan, "--coverage").items()}
    has = {text: set(scan_rows(scan, "--has", text)) for text in TEXTS}
    by_lang = {tag: set(scan_rows(scan, "--lang", tag)) for tag in LANGS}
    tr_and_el = set(scan_rows(scan, "--lang", "tr", "--lang", "el"))
    expected_tr_and_el = set()

    faces = 0
    for path in files:
        fonts = TTCollection(path, lazy=True).fonts if path.endswith(".ttc") else [TTFont(path, lazy=True)]
        for index, font in enumerate(fonts):
            faces += 1
            where = f"{os.path.basename(path)}#{index}"
            if (path, index) not in mine:
                check(False, f"{where}: no line")
                continue
            count, scripts, langs, error = mine[(path, index)]
            cps = best_cmap(font)
            check(error is None, f"{where}: error {error!r}")
            check(count == len(cps), f"{where}: {count} characters, fontTools {len(cps)}")
            per_script = collections.Counter(icu.Script.getScript(cp).getShortName() for cp in cps)
            want = sorted(per_script.items(), key=lambda x: (-x[1], x[0]))
            # jsonl: an object in count order, its values integers.
            check(isinstance(scripts, dict) and list(scripts.items()) == want,
                  f"{where}: scripts {scripts!r}, expected {want!r}")
            covered = sorted(tag for tag, needs in tags.items() if needs <= cps)
            check(langs == covered, f"{where}: languages {langs!r}, expected {covered!r}")
            for tag in LANGS:
                check(((path, index) in by_lang[tag]) == (tag in covered), f"{where}: --lang {tag}")
            if "tr" in covered and "el" in covered:
                expected_tr_and_el.add((path, index))
            for text in TEXTS:
                expected = all(ord(c) in cps for c in text if not ignored(c))
                listed = (path, index) in has[text]
                check(listed == expected, f"{where}: --has {text!r} lists it: {listed}, expected {expected}")
    check(len(mine) == faces, f"{len(mine)} rows for {faces} faces")
    check(tr_and_el == expected_tr_and_el, f"--lang tr --lang el: {len(tr_and_el)} faces, "
          f"expected {len(expected_tr_and_el)}")
    for name, tag in LISTED:
        key = (os.path.join(ROOT, name), 0)
        if os.path.exists(key[0]):
            check(key in mine and tag in (mine[key][2] or []), f"{name}: {tag} not listed")
    listed = {text: len(keys) for text, keys in has.items()}
    langs = {tag: len(keys) for tag, keys in by_lang.items()}
    print(f"{faces} faces of {len(files)} files, {len(tags)} languages, --has {listed}, --lang {langs}, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
