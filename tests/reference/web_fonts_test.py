#!/usr/bin/env python3
"""Checks vezuzada-scan on web fonts and on the default file patterns.

    web_fonts_test.py same-cells SCANNER
    web_fonts_test.py every-face SCANNER [FOLDER]

same-cells: fontTools writes WOFF and WOFF2 files of Debian fonts (TrueType
and CFF outlines, a variable font where there is one), and this script a
WOFF2 collection of a TrueType collection that fontTools makes of two of
them; every cell of every face of a web font, with every --tables table,
--names all and --coverage, equals that of the same face read from its
TTF, OTF or TTC, the file cells (name, size, date, path) aside. Then the
every-face check below runs on these files.

every-face: scans FOLDER (default /usr/share/fonts) recursively in csv with
no --include; the rows are exactly the faces fontTools finds in the files
whose names end in .ttf, .otf, .ttc, .otc, .woff or .woff2 (ASCII case
ignored), one per font and one per member of a collection.
"""

import csv
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import brotli
from fontTools.ttLib import TTCollection, TTFont

SKIP = 77
EXTRA = ["--tables", "head,hhea,vhea,maxp,post,os2,fvar", "--names", "all", "--coverage"]
FILE_CELLS = {"Nom Fichier", "Taille", "Date", "Chemin"}
PATTERN_ENDS = (".ttf", ".otf", ".ttc", ".otc", ".woff", ".woff2")

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        if len(failures) < 40:
            print("FAIL:", message)


def rows_of(scanner, folder, extra=(), recursive=False):
    """The csv rows of a scan of `folder`, by (Chemin without extension, Index)."""
    args = [scanner, "--format", "csv", *extra, "-o", "-", folder]
    if recursive:
        args.insert(1, "-r")
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    check(run.returncode in (0, 4), f"{folder}: exit {run.returncode} {run.stderr[-300:]!r}")
    return list(csv.DictReader(io.StringIO(run.stdout.decode("utf-8"), newline="")))


def pick_sources():
    """A few Debian fonts of each kind that fontTools can write as web fonts."""
    wanted = []
    for folder, count in [("/usr/share/fonts/truetype/dejavu", 2),
                          ("/usr/share/fonts/truetype/liberation2", 1),
                          ("/usr/share/fonts/truetype/noto", 2),
                          ("/usr/share/fonts/opentype", 3),
                          ("/usr/share/fonts/truetype/crosextra", 1)]:
        found = []
        for root, _, files in os.walk(folder):
            found += [os.path.join(root, f) for f in files if f.lower().endswith((".ttf", ".otf"))]
        wanted += sorted(found, key=lambda p: (os.path.getsize(p), p))[:count]  # the smallest
    # A variable font, if any is installed.
    for root, _, files in os.walk("/usr/share/fonts"):
        for f in sorted(files):
            path = os.path.join(root, f)
            if f.lower().endswith(".ttf") and os.path.getsize(path) < 4 << 20:
                try:
                    if "fvar" in TTFont(path, lazy=True):
                        wanted.append(path)
                        return wanted
                except Exception:  # pylint: disable=broad-except
                    pass
    return wanted


def put_255(value):
    if value < 253:
        return bytes([value])
    if value < 506:
        return bytes([255, value - 253])
    if value < 759:
        return bytes([254, value - 506])
    return bytes([253]) + struct.pack(">H", value)


def put_base128(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def woff2_collection(ttc_bytes):
    """A WOFF2 collection of a TrueType collection: its tables as they are
    (version 3, the null transform, for glyf and loca), each shared table
    once, in one brotli stream."""
    _, version, num_fonts = struct.unpack(">4sLL", ttc_bytes[:12])
    offsets = struct.unpack(f">{num_fonts}L", ttc_bytes[12:12 + 4 * num_fonts])
    spans, entries, stream = [], b"", b""
    members = struct.pack(">L", version) + put_255(num_fonts)
    for at in offsets:
        flavor, num_tables = struct.unpack(">LH", ttc_bytes[at:at + 6])
        members += put_255(num_tables) + struct.pack(">L", flavor)
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack(">4sLLL", ttc_bytes[at + 12 + 16 * i:
                                                                      at + 28 + 16 * i])
            if (offset, length) not in spans:
                spans.append((offset, length))
                flags = 3 << 6 if tag in (b"glyf", b"loca") else 0
                entries += bytes([flags | 63]) + tag + put_base128(length)
                stream += ttc_bytes[offset:offset + length]
            members += put_255(spans.index((offset, length)))
    packed = brotli.compress(stream)
    body = entries + members + packed
    body += b"\0" * (-len(body) % 4)
    header = struct.pack(">4sLLHHLLHHLLLLL", b"wOF2", 0x74746366, 48 + len(body), len(spans), 0,
                         0, len(packed), 1, 0, 0, 0, 0, 0, 0)
    return header + body


def same_cells(scanner):
    sources = pick_sources()
    if not sources:
        print("no Debian fonts to compare")
        return SKIP
    work = tempfile.mkdtemp()
    try:
        plain, web = os.path.join(work, "plain"), os.path.join(work, "web")
        os.mkdir(plain)
        os.mkdir(web)
        written = []
        for path in sources:
            base, ext = os.path.splitext(os.path.basename(path))
            shutil.copy(path, os.path.join(plain, base + ext))
            for flavor in ("woff", "woff2"):
                font = TTFont(path, recalcBBoxes=False, recalcTimestamp=False)
                font.flavor = flavor
                font.save(os.path.join(web, f"{base}.{flavor}"))
                written.append(f"{base}.{flavor}")
        collection = TTCollection()
        collection.fonts = [TTFont(p, recalcBBoxes=False, recalcTimestamp=False)
                            for p in sources[:2]]
        collection.save(os.path.join(plain, "pair.ttc"), shareTables=True)
        with open(os.path.join(plain, "pair.ttc"), "rb") as f:
            ttc = f.read()
        with open(os.path.join(web, "pair.woff2"), "wb") as f:
            f.write(woff2_collection(ttc))
        written.append("pair.woff2")

        def key(row):
            return os.path.splitext(row["Chemin"])[0], row["Index"]
        want = {key(r): r for r in rows_of(scanner, plain, ["--include", "*", *EXTRA])}
        got = rows_of(scanner, web, ["--include", "*", *EXTRA])
        check(len(got) == len(written) + 1, f"{len(got)} rows for {len(written)} web fonts")
        for row in got:
            source = want.get(key(row))
            check(source is not None, f"{row['Chemin']}: no source row")
            if source is None:
                continue
            differ = [c for c in row if c not in FILE_CELLS and row[c] != source[c]]
            check(not differ, f"{row['Chemin']} {row['Index']}: " +
                  "; ".join(f"{c}: {row[c][:60]!r} != {source[c][:60]!r}" for c in differ[:4]))
            check(not row["Erreur"], f"{row['Chemin']}: {row['Erreur']}")
        print(f"{len(got)} web font faces compared with their sources, "
              f"{len(failures)} failures")
        # The default patterns take every one of these files, whatever the
        # case of its name, and nothing else.
        os.rename(os.path.join(web, written[0]), os.path.join(web, written[0].upper()))
        with open(os.path.join(web, "notes.txt"), "w", encoding="ascii") as f:
            f.write("not a font")
        every_face(scanner, work)
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


def base128(data, at):
    value = 0
    while True:
        value = value << 7 | (data[at] & 0x7F)
        at += 1
        if not data[at - 1] & 0x80:
            return value, at


def woff2_members(data):
    """The number of fonts of a WOFF2 collection (fontTools reads none)."""
    num_tables = struct.unpack(">H", data[12:14])[0]
    at = 48
    for _ in range(num_tables):
        flags, known = data[at], data[at] & 0x3F
        tag = data[at + 1:at + 5] if known == 63 else None
        at += 5 if known == 63 else 1
        _, at = base128(data, at)
        glyphs = known in (10, 11) or tag in (b"glyf", b"loca")
        if flags >> 6 != (3 if glyphs else 0):  # transformed: its own length follows
            _, at = base128(data, at)
    code = data[at + 4]  # after the collection's version
    if code == 253:
        return struct.unpack(">H", data[at + 5:at + 7])[0]
    return {254: 506 + data[at + 5], 255: 253 + data[at + 5]}.get(code, code)


def every_face(scanner, folder):
    expected = set()
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            path = os.path.join(root, name)
            if not name.lower().endswith(PATTERN_ENDS) or not os.path.isfile(path):
                continue
            relative = os.path.relpath(path, folder)
            with open(path, "rb") as f:
                head = f.read(8)
            if head == b"wOF2ttcf":
                with open(path, "rb") as f:
                    count = woff2_members(f.read())
                expected |= {(relative, str(i)) for i in range(count)}
            elif head[:4] == b"ttcf":
                count = len(TTCollection(path, lazy=True).fonts)
                expected |= {(relative, str(i)) for i in range(count)}
            else:
                TTFont(path, lazy=True)  # fontTools reads it as a font
                expected.add((relative, ""))
    rows = rows_of(scanner, folder, recursive=True)
    got = [(r["Chemin"], r["Index"]) for r in rows]
    check(len(got) == len(set(got)), "a face has two rows")
    check(set(got) == expected, f"rows without a face: {sorted(set(got) - expected)[:5]}; "
                                f"faces without a row: {sorted(expected - set(got))[:5]}")
    errors = [r["Chemin"] for r in rows if r["Erreur"]]
    check(not errors, f"rows with Erreur: {errors[:5]}")
    print(f"{len(got)} rows, {len(expected)} faces found by fontTools under {folder}")
    return 1 if failures else 0


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("same-cells", "every-face"):
        print(__doc__)
        return 2
    if sys.argv[1] == "same-cells":
        return same_cells(sys.argv[2])
    return every_face(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "/usr/share/fonts")


if __name__ == "__main__":
    sys.exit(main())
