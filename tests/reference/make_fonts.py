#!/usr/bin/env python3
"""Builds folders of small hand-made TrueType files for the report comparison.

    make_fonts.py OUTDIR

Every folder under OUTDIR is one scan.  "good" holds every case that lets a
scan run to its end; a font that stops the scan ends the report, so each
stopping case has a folder of its own, between a complete font sorted before
it ("a.ttf") and one sorted after it ("z.ttf"), which must not show.

FOLDERS maps each folder to the exit status and stop message the scan must
end with.  The fonts are written with struct.pack, nothing else.
"""

import os
import socket
import stat
import struct
import sys

# --- sfnt pieces ----------------------------------------------------------------


def u16(text):
    return text.encode("utf-16-be")


def mac(text):
    return text.encode("latin-1")


def sfnt(directory, blobs=(), num_tables=None, version=b"\x00\x01\x00\x00",
         trailer=b"", cut=None):
    """An offset table, its table records, then the blobs in the given order.

    directory: (tag, where) pairs; where is the key of a blob or a raw offset.
    blobs: (key, bytes) pairs laid out one after the other after the records.
    """
    count = len(directory) if num_tables is None else num_tables
    data = bytearray(struct.pack(">4sHHHH", version, count, 0, 0, 0))
    cursor = 12 + 16 * len(directory)
    placed = {}
    for key, blob in blobs:
        placed[key] = (cursor, len(blob))
        cursor += len(blob)
    for tag, where in directory:
        if isinstance(tag, str):
            tag = tag.encode("latin-1")
        offset, length = placed[where] if isinstance(where, str) else (where, 0)
        data += struct.pack(">4sIII", tag, 0x1234ABCD, offset, length)
    for _, blob in blobs:
        data += blob
    data += trailer
    return bytes(data if cut is None else data[:cut])


def name_table(records, string_offset=None, count=None):
    """records: (platform, encoding, language, name id, string bytes), or
    (platform, encoding, language, name id, length, offset) for raw fields."""
    storage = bytearray()
    packed = bytearray()
    for record in records:
        if len(record) == 5:
            pid, eid, lid, nid, text = record
            length, offset = len(text), len(storage)
            storage += text
        else:
            pid, eid, lid, nid, length, offset = record
        packed += struct.pack(">6H", pid, eid, lid, nid, length, offset)
    if string_offset is None:
        string_offset = 6 + len(packed)
    if count is None:
        count = len(records)
    return struct.pack(">3H", 0, count, string_offset) + bytes(packed) + bytes(storage)


OS2_LAYOUT = [
    ("version", ">H"), ("xAvgCharWidth", ">h"), ("usWeightClass", ">H"),
    ("usWidthClass", ">H"), ("fsType", ">H"), ("ySubScriptXSize", ">h"),
    ("ySubScriptYSize", ">h"), ("ySubScriptXOffset", ">h"),
    ("ySubScriptYOffset", ">h"), ("ySuperScriptXSize", ">h"),
    ("ySuperScriptYSize", ">h"), ("ySuperScriptXOffset", ">h"),
    ("ySuperScriptYOffset", ">h"), ("yStrikeOutSize", ">h"),
    ("yStrikeOutPosition", ">h"), ("sFamilyClass", ">2s"), ("panose", ">10s"),
    ("ulUnicodeRange1", ">I"), ("ulUnicodeRange2", ">I"),
    ("ulUnicodeRange3", ">I"), ("ulUnicodeRange4", ">I"), ("achVendID", ">4s"),
    ("fsSelection", ">H"), ("usFirstCharIndex", ">H"), ("usLastCharIndex", ">H"),
    ("sTypoAscender", ">h"), ("sTypoDescender", ">h"), ("sTypoLineGap", ">h"),
    ("usWinAscent", ">H"), ("usWinDescent", ">H"),
    ("ulCodePageRange1", ">I"), ("ulCodePageRange2", ">I"),
]

OS2_DEFAULTS = dict(
    version=1, xAvgCharWidth=512, usWeightClass=400, usWidthClass=5, fsType=8,
    ySubScriptXSize=650, ySubScriptYSize=600, ySubScriptXOffset=0,
    ySubScriptYOffset=75, ySuperScriptXSize=650, ySuperScriptYSize=600,
    ySuperScriptXOffset=-3, ySuperScriptYOffset=350, yStrikeOutSize=50,
    yStrikeOutPosition=259, sFamilyClass=b"\x00\x00",
    panose=bytes([2, 11, 6, 4, 3, 5, 4, 4, 2, 4]),
    ulUnicodeRange1=0xE00002FF, ulUnicodeRange2=0x5000205B,
    ulUnicodeRange3=0x00000020, ulUnicodeRange4=0,
    achVendID=b"VZZD", fsSelection=64, usFirstCharIndex=32,
    usLastCharIndex=0xFFFD, sTypoAscender=1556, sTypoDescender=-492,
    sTypoLineGap=410, usWinAscent=1901, usWinDescent=483,
    ulCodePageRange1=0x600001FF, ulCodePageRange2=0xDFFF0000,
)


def os2(extra=b"", **fields):
    """An OS/2 table in the 86-byte version 1 layout, plus extra bytes."""
    values = dict(OS2_DEFAULTS, **fields)
    return b"".join(struct.pack(fmt, values[name]) for name, fmt in OS2_LAYOUT) + extra


def names(family="Vezuzada Test", style="Regular", version="Version 1.000"):
    """A usual naming table: Macintosh records, then Microsoft English ones."""
    ident = family + ":" + style
    records = []
    for nid, text in ((1, family), (2, style), (3, ident), (5, version)):
        records.append((1, 0, 0, nid, mac(text)))
    for nid, text in ((1, family), (2, style), (3, ident), (5, version)):
        records.append((3, 1, 0x409, nid, u16(text)))
    return name_table(records)


FILLER = [("cmap", "cmap"), ("head", "head")]
FILLER_BLOBS = [("cmap", b"\x00\x00\x00\x00"), ("head", b"\x00\x01\x00\x00" * 13 + b"\x00\x00")]


def usual_font(family="Vezuzada Test", **os2_fields):
    return sfnt(FILLER + [("OS/2", "os2"), ("name", "name")],
                FILLER_BLOBS + [("name", names(family)), ("os2", os2(**os2_fields))])


# --- Naming selection cases ------------------------------------------------------
# Each case: the records offered for one name ID, in file order, and the label
# of the one the cell must show.  Labels become the strings.

MS = (3, 1)
SELECTION_CASES = [
    ([(1, 0, 0), (3, 1, 1033)], 1),
    ([(3, 1, 1033), (1, 0, 0)], 0),
    ([(3, 1, 1033), (3, 1, 1036)], 1),
    ([(3, 1, 1036), (3, 1, 1033)], 0),
    ([(1, 0, 0), (3, 1, 1031), (3, 1, 1040)], 1),
    ([(3, 0, 1033), (1, 0, 0), (3, 1, 1031)], 0),
    ([(3, 0, 1033), (1, 0, 0), (3, 1, 1031), (3, 1, 1033)], 3),
    ([(3, 0, 1036), (1, 0, 0), (3, 1, 1031), (3, 1, 1033)], 0),
    ([(2, 0, 0), (0, 3, 0)], 1),
    ([(3, 1, 1036), (3, 1, 1036)], 1),
    ([(3, 1, 1033), (3, 1, 1033)], 1),
    ([(1, 0, 0), (1, 0, 0)], 1),
    ([(0, 3, 0), (0, 3, 0)], 1),
    ([(3, 1, 1031), (3, 1, 1031)], 0),
    ([(2, 0, 0), (4, 0, 0)], 0),
    ([(4, 0, 0), (3, 0, 1033)], 0),
    ([(0, 3, 0), (1, 0, 0)], 1),
    ([(1, 0, 0), (0, 3, 0)], 0),
    ([(3, 1, 1036), (1, 0, 0)], 0),
    ([(3, 1, 1033), (3, 1, 1031)], 0),
    ([(3, 1, 1031), (3, 1, 1033)], 1),
    ([(3, 10, 1033), (1, 0, 0)], 0),
    ([(1, 0, 0), (3, 10, 1033)], 0),
    ([(0, 3, 0), (2, 0, 0)], 0),
    ([(2, 0, 0), (1, 0, 0)], 1),
    ([(3, 1, 1040), (3, 1, 1036)], 1),
    ([(0, 3, 1036), (3, 1, 1033)], 1),
    ([(3, 0, 1033), (3, 1, 1036)], 1),
    ([(3, 0, 1033), (1, 0, 0)], 0),
    ([(1, 0, 1036), (3, 1, 1033)], 1),
    ([(5, 1, 1036), (3, 0, 0)], 0),
    ([(3, 1, 1033), (3, 0, 1036), (3, 1, 1036)], 2),
]


def selection_fonts():
    """Four cases per font, one per wanted name ID, their records interleaved
    with each other and with records of name IDs 0, 4 and 6."""
    fonts = {}
    for first in range(0, len(SELECTION_CASES), 4):
        cases = SELECTION_CASES[first:first + 4]
        records = [(3, 1, 1036, 0, u16("id 0")), (3, 1, 1036, 4, u16("id 4"))]
        longest = max(len(offered) for offered, _ in cases)
        for step in range(longest):
            for nid, (offered, _) in zip((5, 3, 1, 2), cases):
                if step < len(offered):
                    pid, eid, lid = offered[step]
                    label = "c%d-%d" % (first + (5, 3, 1, 2).index(nid), step)
                    text = u16(label) if pid in (0, 3) else mac(label)
                    records.append((pid, eid, lid, nid, text))
        records.append((3, 1, 1036, 6, u16("id 6")))
        fonts["select_%02d.ttf" % (first // 4)] = sfnt(
            [("name", "name"), ("OS/2", "os2")],
            [("name", name_table(records)), ("os2", os2())])
    return fonts


def selection_expectations():
    """select_NN.ttf -> the texts of its Nom, Style, ID and Version cells."""
    expected = {}
    for first in range(0, len(SELECTION_CASES), 4):
        by_id = {}
        for index, nid in enumerate((5, 3, 1, 2)):
            offered, chosen = SELECTION_CASES[first + index]
            label = "c%d-%d" % (first + index, chosen)
            by_id[nid] = u16(label) if offered[chosen][0] in (0, 3) else mac(label)
        expected["select_%02d.ttf" % (first // 4)] = [by_id[nid] for nid in (1, 2, 3, 5)]
    return expected


# --- The good folder ----------------------------------------------------------------


def good_fonts():
    f = {}
    f["both.ttf"] = usual_font()
    f["tables_reversed.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("os2", os2(usWeightClass=700)), ("name", names("Reversed"))])
    f["none.ttf"] = sfnt(FILLER, FILLER_BLOBS)
    # The record after a numTables of 0 must never be read.
    f["zero_tables.ttf"] = sfnt([("name", 44), ("OS/2", 44)], num_tables=0,
                                trailer=names())
    f["tag_case.ttf"] = sfnt(
        [("Name", "name"), ("os/2", "os2"), ("nam\x00".encode(), "name"), ("OS/", "os2")],
        [("name", names()), ("os2", os2())])
    f["dup_tables.ttf"] = sfnt(
        [("name", "n1"), ("OS/2", "o1"), ("head", "o1"), ("name", "n2"), ("OS/2", "o2")],
        [("n1", names("First")), ("o1", os2(usWeightClass=100)),
         ("n2", names("Second")), ("o2", os2(usWeightClass=900))])
    f["name_all_ones.ttf"] = sfnt([("OS/2", "os2"), ("name", 0xFFFFFFFF)],
                                  [("os2", os2()), ("name", names())])
    f["os2_all_ones.ttf"] = sfnt([("OS/2", "os2"), ("name", "name"), ("OS/2", 0xFFFFFFFF)],
                                 [("os2", os2()), ("name", names())])
    f["order_5321.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([(3, 1, 1033, nid, u16("n%d" % nid)) for nid in (5, 3, 2, 1)])),
         ("os2", os2())])
    f.update(selection_fonts())
    f["nd_cells.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([(3, 1, 1033, nid, u16("x")) for nid in (0, 4, 6, 7, 256)])),
         ("os2", os2())])
    f["count_zero.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([(3, 1, 1033, 1, u16("unread"))], count=0)), ("os2", os2())])
    f["only_family.ttf"] = sfnt(
        [("name", "name")], [("name", name_table([(1, 0, 0, 1, mac("Solo"))]))])
    f["line_breaks.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([
            (1, 0, 0, 1, mac("Hello\r\nWorld")),
            (3, 1, 1033, 2, u16("Line\nBreak\r")),
            (1, 0, 0, 3, mac("\n\r\r\nx\x00y\x85\xe9")),
            (3, 1, 1033, 5, u16("\u0d0a\u0a0d")),
        ])), ("os2", os2())])
    f["empty_and_pipe.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([
            (3, 1, 1033, 1, b""), (1, 0, 0, 2, mac("a|b")),
            (3, 1, 1033, 3, u16("||")), (3, 1, 1033, 5, b"\x00"),
        ])), ("os2", os2())])
    long_3 = bytearray(b"L" * 20000)
    long_3[8191:8193] = b"\r\n"
    long_3[16383] = 0x0A
    f["long_strings.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([
            (1, 0, 0, 1, bytes(range(256)) * 32),
            (1, 0, 0, 2, b"S" * 8193),
            (1, 0, 0, 3, bytes(long_3)),
            (1, 0, 0, 5, b"V" * 65535),
        ])), ("os2", os2())])
    # A string of length 0 far past the end reads nothing: no error.
    f["empty_string_past_eof.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("os2", os2()), ("name", name_table([(1, 0, 0, 1, 0, 60000), (3, 1, 1033, 2, 0, 65535)],
                                              string_offset=65535))])
    f["string_ends_at_eof.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("os2", os2()), ("name", names("Ends At End"))])
    # Strings shared, overlapping, and read from outside the storage.
    f["string_offsets.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", name_table([(1, 0, 0, 1, 4, 0), (1, 0, 0, 2, 4, 2),
                              (1, 0, 0, 3, 30, 0), (1, 0, 0, 5, 3, 0)],
                             string_offset=0)),
         ("os2", os2())])
    f["os2_v0_78.ttf"] = sfnt(
        [("OS/2", "os2"), ("name", "name")],
        [("os2", os2(version=0)[:78]),
         ("tail", b"\x80\x00\x00\x01\x00\x00\x00\x03"), ("name", names())])
    f["os2_v4.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", names()), ("os2", os2(version=4, extra=b"\x01\x02" * 5))])
    f["os2_at_eof.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", names()), ("os2", os2(version=2))])
    f["os2_fields.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", names()), ("os2", os2(
            version=0xFFFF, xAvgCharWidth=-1, usWeightClass=0xFFFF, usWidthClass=0,
            fsType=0xFFFF, ySubScriptXSize=-32768, ySubScriptYSize=32767,
            sFamilyClass=b"\x08\x01", panose=bytes([255, 0, 1, 128, 127, 9, 10, 99, 100, 254]),
            ulUnicodeRange1=0x00000003, ulUnicodeRange2=0x80000000,
            ulUnicodeRange3=0xFFFFFFFF, ulUnicodeRange4=0x12345678,
            achVendID=b"AB\x00\x00", fsSelection=0xFFFF, usFirstCharIndex=0,
            usLastCharIndex=0xFFFF, sTypoAscender=32767, sTypoDescender=-32768,
            sTypoLineGap=-1, usWinAscent=0xFFFF, usWinDescent=0x8000,
            ulCodePageRange1=0x80000001, ulCodePageRange2=0xAAAA5555))])
    f["vendor_bytes.ttf"] = usual_font(achVendID=b"|\r\x00\n", sFamilyClass=b"\xff\x00")
    f["os2_at_zero.ttf"] = sfnt([("OS/2", 0), ("name", "name")], [("name", names())])
    f["name_at_zero.ttf"] = sfnt([("name", 0), ("OS/2", "os2")], [("os2", os2())])
    f["exactly_12.ttf"] = b"\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    f["png_header.ttf"] = b"\x89PNG\x00\x00\x00\x00IHDR\x00\x00\x00\x10"
    size_font = usual_font("Sixty-Five K")
    f["size_65536.ttf"] = size_font + bytes(65536 - len(size_font))
    # Structures, strings and the directory across the 64 KiB mark.
    f["name_across_64k.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("pad", bytes(65533 - 44)), ("name", names("Across")), ("os2", os2())])
    f["os2_across_64k.ttf"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("pad", bytes(65536 - 40 - 44)), ("os2", os2(version=3)), ("name", names())])
    f["directory_across_64k.ttf"] = sfnt(
        [("fill", 0)] * 4100 + [("name", "name"), ("OS/2", "os2")],
        [("name", names("Far")), ("os2", os2())])
    # Names and their order in the listing.
    for name in ("CAPS.TTF", ".hidden.ttf", ".ttf", "x.TtF", "A.ttf", "a.ttf",
                 "_u.ttf", "b.ttf", "B.TTF", "ab.ttf", "a b.ttf", "[x].ttf",
                 "mode000.ttf", "old_1975.ttf", "future_2150.ttf"):
        f[name] = usual_font(name)
    f[b"\xe9t\xe9.ttf"] = usual_font("accent")
    f[b"\xc9T\xc9.ttf"] = usual_font("ACCENT")
    for name in (b"line\nfeed.ttf", b"cr\r\nlf.ttf", b"pipe|name.ttf", b"tab\tx.ttf"):
        f[name] = usual_font("odd name")
    for name in ("readme.txt", "x.ttf.bak", "ttf", "x.ttff", "xttf", "x.otf", "x.tt"):
        f[name] = b"not listed"
    return f


def fill_good(folder):
    for name, data in good_fonts().items():
        write(folder, name, data)
    os.mkdir(os.path.join(folder, "dir.ttf"))
    write(os.path.join(folder, "dir.ttf"), "inner.ttf", usual_font())
    os.symlink("no-such-target.ttf", os.path.join(folder, "broken.ttf"))
    os.symlink("both.ttf", os.path.join(folder, "link.ttf"))
    os.symlink("dir.ttf", os.path.join(folder, "dirlink.ttf"))
    os.symlink("/dev/zero", os.path.join(folder, "zero.ttf"))
    os.mkfifo(os.path.join(folder, "pipe.ttf"))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(folder, "sock.ttf"))
    server.close()
    os.chmod(os.path.join(folder, "mode000.ttf"), 0)
    os.utime(os.path.join(folder, "old_1975.ttf"), (0, 170000000))
    os.utime(os.path.join(folder, "future_2150.ttf"), (0, 5680000000))
    os.utime(os.path.join(folder, "dir.ttf"), (0, 1700000000))
    os.utime(os.path.join(folder, "broken.ttf"), (0, 1600000000), follow_symlinks=False)


# --- Fonts that stop the scan -----------------------------------------------------


def os2_after_directory(name_offset, fake_header_and_table, os2_blob=None):
    """A font whose naming seek fails, so that the reads take their bytes from
    the end of the directory on."""
    return sfnt([("name", name_offset), ("OS/2", "os2")],
                [("fake", fake_header_and_table), ("os2", os2_blob or os2())])


def stop_fonts():
    s = {}
    s["short"] = b"\x00\x01\x00\x00\x00\x01\x00"
    s["empty"] = b""
    # Five records announced, one and a half present: the cut record's
    # offset keeps its first two bytes (00 00) and the rest reads as zero,
    # not as the 12 34 that ended the record before it.
    s["directory_past_eof"] = sfnt(
        [("name", 0x7FFF1234), ("OS/2", 0)], num_tables=5, cut=12 + 16 + 10)
    s["numtables_65535"] = sfnt([("OS/2", "os2"), ("name", "name")],
                                [("os2", os2()), ("name", names())], num_tables=65535)
    # OS/2 seek fails (2^31): the 86 bytes come from after the last naming record.
    s["os2_seek_negative"] = sfnt(
        [("name", "name"), ("OS/2", 0x80000000)],
        [("name", names("Seek Fails")), ("pad", bytes(range(100)))])
    s["os2_seek_negative_no_name"] = sfnt(
        [("OS/2", 0xFFFFFF00)], [("pad", bytes(range(200, 100, -1)))])
    # A string cut by the end of the file leaves 100, then the OS/2 seek
    # fails and its read succeeds: 131 replaces 100.
    s["error_replaced"] = sfnt(
        [("name", "name"), ("OS/2", 0x80000000)],
        [("name", name_table([(1, 0, 0, 1, b"x" * 100), (1, 0, 0, 2, 50, 100)]))],
        trailer=b"0123456789")
    # Same, but fewer than 86 bytes remain there: the short read replaces 131.
    s["os2_seek_then_short"] = sfnt(
        [("OS/2", 0xFFFFFFFE), ("name", "name")],
        [("name", name_table([(3, 1, 1033, 1, 2, 0)], string_offset=6 + 12))],
        trailer=b"\x12\x34\x56")
    # The naming seek fails (offset 0xFFFFFF00): the header comes from just
    # after the directory, and its stringOffset wraps the string positions
    # back into the file.
    storage_at = 12 + 2 * 16
    table = name_table([(1, 0, 0, 1, mac("Wrapped")), (3, 1, 1033, 2, u16("Around"))])
    fake = bytearray(table)
    struct.pack_into(">H", fake, 4, 0x100 + storage_at + struct.unpack_from(">H", table, 4)[0])
    s["name_seek_negative"] = os2_after_directory(0xFFFFFF00, bytes(fake))
    # Strings that run past the end of the file: one cut inside, one beyond.
    s["string_past_eof"] = sfnt(
        [("OS/2", "os2"), ("name", "name")],
        [("os2", os2()), ("name", name_table([
            (1, 0, 0, 1, mac("Family")), (3, 1, 1033, 2, 9, 6),
            (3, 1, 1033, 3, 4, 500), (1, 0, 0, 5, 0, 5000)]))],
        trailer=b"\x00A\x00B\x00")
    s["string_past_eof_after_64k"] = sfnt(
        [("OS/2", "os2"), ("name", "name")],
        [("os2", os2()), ("pad", bytes(65520 - 44 - 86)),
         ("name", name_table([(3, 1, 1033, 1, u16("Cut off")), (3, 1, 1033, 5, 100, 0)]))])
    s["os2_v0_ends_at_eof_after_64k"] = sfnt(
        [("name", "name"), ("OS/2", "os2")],
        [("name", names()), ("pad", bytes(70000)), ("os2", os2(version=0)[:78])])
    s["os2_v0_ends_at_eof"] = sfnt([("name", "name"), ("OS/2", "os2")],
                                   [("name", names()), ("os2", os2(version=0)[:78])])
    s["os2_one_byte"] = sfnt([("name", "name"), ("OS/2", 12 + 32 + len(names()))],
                             [("name", names())], trailer=b"\x07")
    s["os2_past_eof"] = sfnt([("name", "name"), ("OS/2", 0x10000)], [("name", names())])
    s["not_a_font"] = b"hello world, this text is no font at all.\n"
    # Naming header cut after three bytes: count 0x80.. reads 32768 zero records.
    s["name_header_cut"] = sfnt([("OS/2", "os2"), ("name", "name")],
                                [("os2", os2()), ("name", b"\x00\x00\x80")])
    # File ends inside a naming record: its length keeps its first byte (00)
    # and reads as 0, not as the 6 of the record before it.
    s["name_record_cut"] = sfnt(
        [("OS/2", "os2"), ("name", "name")],
        [("os2", os2()), ("name", struct.pack(">3H", 0, 3, 0)
                          + struct.pack(">6H", 3, 1, 1033, 2, 6, 0)
                          + struct.pack(">4HB", 1, 0, 0, 1, 0))])
    return s


def fill_stop(folder, data):
    write(folder, "a.ttf", usual_font("Before"))
    write(folder, "m.ttf", data)
    write(folder, "z.ttf", usual_font("After"))


# --- Folders and their expected ends ------------------------------------------------

READ_BEYOND = "Read beyond end of file."
SEEK_ERROR = "I/O error 131."

STOP_MESSAGES = {
    "short": READ_BEYOND,
    "empty": READ_BEYOND,
    "directory_past_eof": READ_BEYOND,
    "numtables_65535": READ_BEYOND,
    "os2_seek_negative": SEEK_ERROR,
    "os2_seek_negative_no_name": SEEK_ERROR,
    "error_replaced": SEEK_ERROR,
    "os2_seek_then_short": READ_BEYOND,
    "name_seek_negative": SEEK_ERROR,
    "string_past_eof": READ_BEYOND,
    "os2_v0_ends_at_eof": READ_BEYOND,
    "os2_v0_ends_at_eof_after_64k": READ_BEYOND,
    "string_past_eof_after_64k": READ_BEYOND,
    "os2_one_byte": READ_BEYOND,
    "os2_past_eof": READ_BEYOND,
    "not_a_font": READ_BEYOND,
    "name_header_cut": READ_BEYOND,
    "name_record_cut": READ_BEYOND,
}

# folder -> (exit status, stop message or None)
FOLDERS = {"good": (0, None), "empty_folder": (0, None), "loop_link": (0, None)}
FOLDERS.update({"stop_" + key: (1, message) for key, message in STOP_MESSAGES.items()})


def write(folder, name, data):
    path = os.path.join(os.fsencode(folder), os.fsencode(name))
    with open(path, "wb") as out:
        out.write(data)
    os.utime(path, (0, 1765800000))


def build(outdir):
    """Creates every folder under outdir; returns FOLDERS."""
    os.makedirs(outdir, exist_ok=True)
    good = os.path.join(outdir, "good")
    os.mkdir(good)
    fill_good(good)
    os.mkdir(os.path.join(outdir, "empty_folder"))
    loop = os.path.join(outdir, "loop_link")
    os.mkdir(loop)
    write(loop, "a.ttf", usual_font("Before"))
    os.symlink("loop.ttf", os.path.join(loop, "loop.ttf"))
    write(loop, "z.ttf", usual_font("After"))
    stops = stop_fonts()
    assert set(stops) == set(STOP_MESSAGES)
    for key, data in stops.items():
        folder = os.path.join(outdir, "stop_" + key)
        os.mkdir(folder)
        fill_stop(folder, data)
    return FOLDERS


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_fonts.py OUTDIR")
    for folder, (status, message) in sorted(build(sys.argv[1]).items()):
        print(folder, status, message or "")
