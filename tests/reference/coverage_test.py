#!/usr/bin/env python3
"""Checks the cmap reader and the coverage computed from it.

    coverage_test.py COVERAGE_DUMP

On every face of the Debian font folders below, compares what coverage_dump
prints with an independent computation on fontTools' cmap:
  - the character count with len(getBestCmap()) (3/0 when there is no
    Unicode subtable; code points above U+10FFFF, and U+FFFF of a format 4
    subtable, not counted);
  - the scripts with the Script property of each code point from python3-icu;
  - the languages with ICU's locales without a region whose exemplar set
    (with its case mappings) fontTools' cmap holds whole;
  - --has on a few texts with the same cmap.
Exits 77 (skipped) when fontTools, python3-icu or the fonts are missing.
"""

import collections
import glob
import os
import subprocess
import sys
import unicodedata

SKIP = 77
FOLDERS = ["dejavu", "liberation2", "freefont", "noto", "wqy"]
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
        exemplars = icu.LocaleData(name).getExemplarSet(
            icu.USET_ADD_CASE_MAPPINGS, icu.ULocaleDataExemplarSetType.ES_STANDARD)
        needs = {ord(c) for item in exemplars for c in item}
        if needs:
            out[locale.toLanguageTag()] = frozenset(needs)
    return out


def ignored(c):
    return c.isspace() or unicodedata.category(c) == "Cc"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    dump = sys.argv[1]
    try:
        import icu
        from fontTools.ttLib import TTFont, TTCollection
    except ImportError as e:
        print("skipped:", e)
        return SKIP
    files = sorted(f for folder in FOLDERS
                   for f in glob.glob(f"/usr/share/fonts/truetype/{folder}/*.tt[fc]"))
    if not files:
        print("skipped: no fonts")
        return SKIP

    tags = languages(icu)
    mine = {}
    for line in subprocess.run([dump, *files], stdout=subprocess.PIPE, check=True,
                               text=True).stdout.splitlines():
        path, index, count, scripts, langs, _, error = line.split("\t")
        mine[(path, int(index))] = (int(count), scripts, langs, error)
    has = {}
    for text in TEXTS:
        for line in subprocess.run([dump, "--has", text, *files], stdout=subprocess.PIPE,
                                   check=True, text=True).stdout.splitlines():
            path, index, *_, answer, _ = line.split("\t")
            has[(text, path, int(index))] = answer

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
            check(error == "", f"{where}: error {error!r}")
            check(count == len(cps), f"{where}: {count} characters, fontTools {len(cps)}")
            per_script = collections.Counter(icu.Script.getScript(cp).getShortName() for cp in cps)
            want = " ".join(f"{s}:{n}" for s, n in sorted(per_script.items(), key=lambda x: (-x[1], x[0])))
            check(scripts == want, f"{where}: scripts {scripts!r}, expected {want!r}")
            want = " ".join(sorted(tag for tag, needs in tags.items() if needs <= cps))
            check(langs == want, f"{where}: languages {langs!r}, expected {want!r}")
            for text in TEXTS:
                expected = "1" if all(ord(c) in cps for c in text if not ignored(c)) else "0"
                check(has.get((text, path, index)) == expected,
                      f"{where}: --has {text!r} {has.get((text, path, index))}, expected {expected}")
    print(f"{faces} faces of {len(files)} files, {len(tags)} languages, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
