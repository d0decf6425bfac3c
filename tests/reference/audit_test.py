#!/usr/bin/env python3
"""Checks vezuzada-scan --audit against fontTools on the installed fonts.

    audit_test.py VEZUZADA_SCAN

Audits /usr/share/fonts (-r, *.ttf *.otf *.ttc) in JSON Lines and:
  - parses every line; each face of each finding names a file that exists;
  - checks each finding's values against what fontTools reads from its
    faces (OS/2, head, hhea, post, English names), and that each finding's
    rule holds on them: glyphs clipped, families whose values differ, one
    PostScript name with several versions, copies with one directory;
  - finds with fontTools every clipped face and every PostScript name that
    several versions share, and checks that the audit reports each;
  - allerta_medium.otf (fonts-allerta) is reported clipped; with
    fonts-liberation beside fonts-liberation2 their shared PostScript names
    are version conflicts;
  - two copies of one font in a folder are duplicates, not a conflict;
  - the exit status follows --fail-on.
Exits 77 (skipped) when fontTools or the fonts are missing.
"""

import collections
import json
import logging
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ROOT = "/usr/share/fonts"
PATTERNS = ["--include", "*.ttf", "--include", "*.otf", "--include", "*.ttc"]

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        if len(failures) <= 40:
            print("FAIL:", message)


def english_name(font, name_id):
    table = font["name"] if "name" in font else None
    if table is None:
        return None
    for platform, encoding, language in ((3, 1, 0x409), (3, 10, 0x409), (1, 0, 0)):
        record = table.getName(name_id, platform, encoding, language)
        if record is not None:
            return record.toUnicode()
    return None


def version_number(text):
    """The first run of digits and of dots followed by a digit, as the audit reads it."""
    at = next((i for i, c in enumerate(text) if c.isdigit() and c.isascii()), None)
    if at is None:
        return text
    end = at
    while end < len(text):
        if text[end].isascii() and text[end].isdigit():
            end += 1
        elif text[end] == "." and end + 1 < len(text) and text[end + 1].isascii() and text[end + 1].isdigit():
            end += 2
        else:
            break
    return text[at:end]


def fixed(value):
    return round(value * 65536)


def font_values(font):
    """The audit's fields of a face, as fontTools reads them (None when absent)."""
    v = {}
    os2 = font["OS/2"] if "OS/2" in font else None
    if os2 is not None:
        v.update({"OS/2.version": os2.version, "usWeightClass": os2.usWeightClass,
                  "usWidthClass": os2.usWidthClass, "fsType": os2.fsType,
                  "fsSelection": os2.fsSelection, "bFamilyType": os2.panose.bFamilyType,
                  "bProportion": os2.panose.bProportion, "sTypoAscender": os2.sTypoAscender,
                  "sTypoDescender": os2.sTypoDescender, "sTypoLineGap": os2.sTypoLineGap,
                  "usWinAscent": os2.usWinAscent, "usWinDescent": os2.usWinDescent})
    if "head" in font:
        head = font["head"]
        v.update({"head.fontRevision": fixed(head.fontRevision), "head.unitsPerEm": head.unitsPerEm,
                  "head.yMin": head.yMin, "head.yMax": head.yMax, "head.macStyle": head.macStyle})
    if "hhea" in font:
        hhea = font["hhea"]
        v.update({"hhea.ascender": hhea.ascent, "hhea.descender": hhea.descent,
                  "hhea.lineGap": hhea.lineGap})
    if "post" in font:
        post = font["post"]
        v.update({"post.italicAngle": fixed(post.italicAngle),
                  "post.isFixedPitch": 1 if post.isFixedPitch else 0})
    return v


def directory(font):
    """Tags, checksums and lengths of the table directory, and head.checkSumAdjustment."""
    reader = font.reader
    entries = tuple(sorted((tag, e.checkSum, e.length) for tag, e in reader.tables.items()))
    return entries, font["head"].checkSumAdjustment if "head" in font else None


def run(scan, folder, *extra):
    command = [scan, "--audit", "-r", *PATTERNS, "-o", "-", *extra, folder]
    done = subprocess.run(command, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8")


def parse(text):
    lines = text.splitlines()
    check(lines and "summary" in json.loads(lines[-1]), "the last line is the summary")
    findings = []
    for line in lines[:-1]:
        finding = json.loads(line)
        check(set(finding) == {"check", "level", "family", "subject", "message", "faces", "values"},
              f"keys of {line[:80]}")
        for values in finding["values"].values():
            check(len(values) == len(finding["faces"]), f"one value per face: {line[:120]}")
        findings.append(finding)
    return findings, json.loads(lines[-1])["summary"] if lines else {}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    scan = sys.argv[1]
    try:
        from fontTools.ttLib import TTFont
        logging.getLogger("fontTools").setLevel(logging.ERROR)
    except ImportError:
        print("fontTools missing: skipped")
        return SKIP
    if not os.path.isdir(ROOT):
        return SKIP

    status, text = run(scan, ROOT, "--format", "jsonl")
    findings, summary = parse(text)
    fonts = {}

    def font_of(face):
        key = (face["path"], face["index"])
        if key not in fonts:
            fonts[key] = TTFont(os.path.join(ROOT, face["path"]), fontNumber=face["index"] or 0,
                                lazy=True)
        return fonts[key]

    checked = collections.Counter()
    for finding in findings:
        for face in finding["faces"]:
            check(os.path.isfile(os.path.join(ROOT, face["path"])), f"{face['path']} exists")
        if finding["check"] == "lecture":
            continue
        faces = [font_of(face) for face in finding["faces"]]
        values = [font_values(font) for font in faces]
        for name, column in finding["values"].items():
            for value, theirs in zip(column, values):
                if name in theirs:
                    ours = fixed(value) if name in ("head.fontRevision", "post.italicAngle") else value
                    check(ours == theirs[name],
                          f"{finding['check']} {finding['subject']}: {name} {value} vs {theirs[name]}")
        kind = finding["check"]
        if kind == "glyphes-rognes":
            v = values[0]
            check(v["usWinAscent"] < v["head.yMax"] or v["usWinDescent"] < -v["head.yMin"],
                  f"clipped {finding['subject']}")
        elif kind in ("metriques-verticales-famille", "unites-em-famille", "panose-famille",
                      "chasse-famille") or (kind == "versions-famille" and
                                            "head.fontRevision" in finding["values"]):
            (name,) = finding["values"]
            check(len({v[name] for v in values}) > 1, f"{kind} {finding['subject']}: {name} differs")
        elif kind in ("conflit-version", "homonymes-postscript"):
            names = {english_name(font, 6) for font in faces}
            check(names == {finding["subject"]}, f"{kind}: one PostScript name {names}")
            versions = {(v.get("head.fontRevision"), version_number(english_name(font, 5) or ""))
                        for v, font in zip(values, faces)}
            check((len(versions) > 1) == (kind == "conflit-version"), f"{kind}: versions {versions}")
        elif kind == "doublons":
            check(len({directory(font) for font in faces}) == 1, f"copies {finding['subject']}")
        checked[kind] += 1

    # Every clipped face and every PostScript name with several versions, found by fontTools.
    reported = {(f["faces"][0]["path"], f["faces"][0]["index"])
                for f in findings if f["check"] == "glyphes-rognes"}
    conflicts = {f["subject"] for f in findings if f["check"] == "conflit-version"}
    by_name = collections.defaultdict(set)
    for folder, _, files in os.walk(ROOT):
        for file in files:
            if not file.lower().endswith((".ttf", ".otf")):
                continue
            path = os.path.join(folder, file)
            font = TTFont(path, lazy=True)
            v = font_values(font)
            rel = os.path.relpath(path, ROOT)
            if "usWinAscent" in v and "head.yMax" in v and (
                    v["usWinAscent"] < v["head.yMax"] or v["usWinDescent"] < -v["head.yMin"]):
                check((rel, None) in reported, f"{rel} clipped but not reported")
            ps = english_name(font, 6)
            if ps:
                by_name[ps].add((v.get("head.fontRevision"), version_number(english_name(font, 5) or "")))
    for ps, versions in by_name.items():
        if len(versions) > 1:
            check(ps in conflicts, f"{ps}: versions {sorted(map(str, versions))} but no conflict")

    allerta = "opentype/allerta/allerta_medium.otf"
    if os.path.exists(os.path.join(ROOT, allerta)):
        check((allerta, None) in reported, "allerta_medium.otf reported clipped")
    liberation = os.path.join(ROOT, "truetype/liberation/LiberationSans-Regular.ttf")
    if os.path.exists(liberation) and os.path.isdir(os.path.join(ROOT, "truetype/liberation2")):
        for ps in ("LiberationSans", "LiberationSans-Bold", "LiberationMono", "LiberationSerif"):
            check(ps in conflicts, f"{ps} is a version conflict")
    errors = sum(1 for f in findings if f["level"] == "erreur")
    check(summary.get("faces", 0) > 0, "faces audited")
    check(status == (5 if errors else 0), f"exit status {status} with {errors} errors")
    print("checked against fontTools:", dict(checked), "of", len(findings), "findings")

    # Two copies of one font: duplicates, not a conflict; an info alone fails only --fail-on info.
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(ROOT, "truetype/dejavu/DejaVuSans.ttf")
        if os.path.exists(source):
            for sub in ("a", "b"):
                os.makedirs(os.path.join(work, sub))
                shutil.copy(source, os.path.join(work, sub))
            collection = ["--checks", "doublons,conflit-version,homonymes-postscript"]
            status, text = run(scan, work, "--format", "jsonl", *collection)
            copies, _ = parse(text)
            kinds = [f["check"] for f in copies]
            check(kinds == ["doublons"], f"two copies give {kinds}")
            check(status == 0, f"two copies: exit status {status}")
            status, _ = run(scan, work, "--fail-on", "info", *collection)
            check(status == 5, f"two copies with --fail-on info: exit status {status}")

    if failures:
        print(len(failures), "failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
