#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A peer for the benchmark: the same scan written with fontTools.

    fonttools_peer.py DIRECTORY REPORT

For each *.ttf in DIRECTORY (any case), opens the font lazily with fontTools,
reads name IDs 1, 2, 3 and 5 and the OS/2 fields up to ulCodePageRange2, and
writes one '|'-separated row per font to REPORT. A file that fontTools cannot
read still gets a (short) row, as the floor and vezuzada-scan give every entry
one.
"""
import os
import sys
import time

from fontTools.ttLib import TTFont

OS2_FIELDS = (
    "version", "xAvgCharWidth", "usWeightClass", "usWidthClass", "fsType",
    "ySubscriptXSize", "ySubscriptYSize", "ySubscriptXOffset", "ySubscriptYOffset",
    "ySuperscriptXSize", "ySuperscriptYSize", "ySuperscriptXOffset",
    "ySuperscriptYOffset", "yStrikeoutSize", "yStrikeoutPosition", "sFamilyClass",
)
PANOSE_FIELDS = (
    "bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
    "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight",
)
OS2_TAIL = (
    "fsSelection", "usFirstCharIndex", "usLastCharIndex", "sTypoAscender",
    "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent",
)


def clean(text):
    if text is None:
        return ""
    return text.replace("|", " ").replace("\n", " ").replace("\r", " ")


def row(path, st):
    cells = [path, str(st.st_size), time.strftime("%Y-%m-%d|%H:%M:%S", time.localtime(st.st_mtime))]
    try:
        font = TTFont(path, lazy=True)
    except Exception:  # hostile or broken input: the row stays short
        return "|".join(cells) + "|\n"
    try:
        name = font["name"] if "name" in font else None
        for name_id in (1, 2, 3, 5):
            cells.append(clean(name.getDebugName(name_id) if name else None))
        if "OS/2" in font:
            os2 = font["OS/2"]
            cells.extend(str(getattr(os2, f, 0)) for f in OS2_FIELDS)
            panose = os2.panose
            cells.extend(str(getattr(panose, f, 0)) for f in PANOSE_FIELDS)
            for f in ("ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3", "ulUnicodeRange4"):
                cells.append("0b" + format(getattr(os2, f, 0) & 0xFFFFFFFF, "032b"))
            cells.append(clean(str(getattr(os2, "achVendID", ""))))
            cells.extend(str(getattr(os2, f, 0)) for f in OS2_TAIL)
            for f in ("ulCodePageRange1", "ulCodePageRange2"):
                cells.append("0b" + format(getattr(os2, f, 0) & 0xFFFFFFFF, "032b"))
    except Exception:
        pass
    finally:
        font.close()
    return "|".join(cells) + "|\n"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: fonttools_peer.py DIRECTORY REPORT\n")
        return 2
    directory = os.path.abspath(sys.argv[1])
    rows = [directory + "\n"]
    with os.scandir(directory) as it:
        for entry in it:
            if not entry.name.lower().endswith(".ttf") or not entry.is_file():
                continue
            try:
                st = entry.stat()
            except OSError:
                continue
            rows.append(row(entry.path, st))
    with open(sys.argv[2], "w", encoding="utf-8", errors="replace") as out:
        out.write("".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
