#!/usr/bin/env python3
"""Reference model of the Vezuzada metrics report, used as a test oracle.

Given a source directory, it produces the bytes that a scan writes to the
report, the exit status of vezuzada-scan and, for a scan that stops on an
I/O error, the message shown for it.  It models a report on a healthy disk:
writes to the report never fail, so the 128-byte buffer and its flushes do
not change what ends up in the file and the report is kept as one growing
byte string.

Standard library only.  Usage:

    report_oracle.py DIRECTORY [OUTPUT]

writes the expected report to OUTPUT (default: standard output) and prints
the exit status and the stop message, if any, on standard error.
"""

import errno
import locale
import os
import stat
import struct
import sys
import time

# --- Texts of the report (code page 1252) -----------------------------------

FIRST_LINE = "Exploration du répertoire : ".encode("cp1252")
EOL = b"\r\n"
TITLES = [
    "Nom Fichier", "Taille", "Date", "Nom", "Style", "ID", "Version",
    "OS2Version", "xAvgCharWidth", "usWeightClass", "usWidthClass", "fsType",
    "ySubScriptXSize", "ySubScriptYSize", "ySubScriptXOffset",
    "ySubScriptYOffset", "ySuperScriptXSize", "ySuperScriptYSize",
    "ySuperScriptXOffset", "ySuperScriptYOffset", "yStrikeOutSize",
    "yStrikeOutPosition", "sFamilyClass-Class", "sFamilyClass-SubClass",
    "bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
    "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight",
    "ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3", "ulUnicodeRange4",
    "achVenID", "fsSelection", "usFirstCharIndex", "usLastCharIndex",
    "sTypoAscender", "sTypoDecender", "sTypoLineGap", "usWinAscent",
    "usWinDescent", "ulCodePageRange1", "ulCodePageRange2",
]
HEADER_LINE = b"".join(t.encode("cp1252") + b"|" for t in TITLES) + EOL
OPEN_ERROR_TEXT = "Erreur lors de l'ouverture du fichier : Erreur N°".encode("cp1252")
NAME_MISSING = b"Name Table Missing !!!!!||||"
OS2_MISSING = b"OS/2 Table Missing !!!!!"
NOT_FOUND_CELL = b"ND|"


def shown_bytes(data):
    """Bytes of a name or of a font (a naming string, the vendor id) as the
    report writes them: each "|", CR and LF becomes "\\", so that they never
    add a cell or a row."""
    return data.replace(b"|", b"\\").replace(b"\r", b"\\").replace(b"\n", b"\\")


# --- Error codes --------------------------------------------------------------

SHORT_READ = 100
NEGATIVE_SEEK = 131

ERRNO_CODES = {
    errno.ENOENT: 2,
    errno.ENOTDIR: 3, errno.ENAMETOOLONG: 3, errno.ELOOP: 3,
    errno.EMFILE: 4, errno.ENFILE: 4,
    errno.EACCES: 5, errno.EPERM: 5, errno.EISDIR: 5, errno.EROFS: 5,
    errno.ETXTBSY: 5, errno.ENXIO: 5,
    errno.EBADF: 6,
    errno.ENOMEM: 8,
    errno.EBUSY: 32,
    errno.ENOSPC: 101, errno.EDQUOT: 101,
    errno.EIO: 1117,
}

STOP_MESSAGES = {
    2: "File not found",
    3: "Invalid filename",
    4: "Too many open files",
    5: "File access denied",
    100: "Read beyond end of file",
    101: "Disk full",
    106: "Invalid numeric input",
}

MISSING_TABLE = 0xFFFFFFFF
STRING_PIECE = 8192
WANTED_NAME_IDS = (1, 2, 3, 5)


def code_for_errno(err):
    return ERRNO_CODES.get(err, 31)


def stop_message(code):
    return STOP_MESSAGES.get(code, "I/O error %d" % code) + "."


class ScanStopped(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


class PendingError:
    """The one I/O error code that the report and the font file share."""

    def __init__(self):
        self.code = 0

    def set(self, code):
        self.code = code

    def take(self):
        code, self.code = self.code, 0
        return code

    def check(self):
        if self.code:
            raise ScanStopped(self.take())


class FontFile:
    """An opened font: bytes addressed by signed 32-bit positions."""

    def __init__(self, data, pending):
        self.data = data
        self.pos = 0
        self.pending = pending

    def read(self, count):
        """Returns the bytes that exist; a short read leaves code 100."""
        got = self.data[self.pos:self.pos + count] if self.pos < len(self.data) else b""
        self.pos += len(got)
        if len(got) < count:
            self.pending.set(SHORT_READ)
        return got

    def read_struct(self, size):
        """A structure buffer is zeroed before it is read."""
        got = self.read(size)
        return got + bytes(size - len(got))

    def seek(self, position):
        position &= 0xFFFFFFFF
        if position >= 0x80000000:
            self.pending.set(NEGATIVE_SEEK)
            return
        self.pos = position


class Report:
    def __init__(self):
        self.out = bytearray()

    def text(self, data):
        self.out += data

    def integer(self, value):
        self.out += str(int(value)).encode("ascii")

    def cell_int(self, value):
        self.integer(value)
        self.out += b"|"


# --- Table directory ----------------------------------------------------------

def locate_tables(font):
    offset_table = font.read_struct(12)
    (num_tables,) = struct.unpack_from(">H", offset_table, 4)
    name_offset = os2_offset = MISSING_TABLE
    for _ in range(num_tables):
        record = font.read_struct(16)
        tag = record[0:4]
        (offset,) = struct.unpack_from(">I", record, 8)
        if tag == b"name":
            name_offset = offset
        if tag == b"OS/2":
            os2_offset = offset
    return name_offset, os2_offset


# --- Naming cells -------------------------------------------------------------

def _replaces(new, kept):
    n_pid, n_eid, n_lid = new[0], new[1], new[2]
    k_pid, k_lid = kept[0], kept[2]
    ms_unicode = n_pid == 3 and n_eid == 1
    return ((ms_unicode and k_pid != 3)
            or (ms_unicode and n_lid == 1036)
            or (ms_unicode and n_lid == 1033 and k_lid != 1036)
            or (n_pid == 1 and k_pid != 3)
            or (n_pid == 0 and k_pid not in (1, 3)))


def write_naming_cells(font, name_offset, report):
    if name_offset == MISSING_TABLE:
        report.text(NAME_MISSING)
        return
    kept = {name_id: None for name_id in WANTED_NAME_IDS}
    font.seek(name_offset)
    header = font.read_struct(6)
    _format, count, string_offset = struct.unpack(">3H", header)
    for _ in range(count):
        record = struct.unpack(">6H", font.read_struct(12))
        name_id = record[3]
        if name_id in kept:
            if kept[name_id] is None or _replaces(record, kept[name_id]):
                kept[name_id] = record
    for name_id in WANTED_NAME_IDS:
        record = kept[name_id]
        if record is None:
            report.text(NOT_FOUND_CELL)
            continue
        saved = font.pos
        font.seek((name_offset + string_offset + record[5]) & 0xFFFFFFFF)
        length = record[4]
        copied = bytearray()
        while length > 0:
            piece = font.read(min(length, STRING_PIECE))
            copied += piece
            length -= min(length, STRING_PIECE)
        report.text(shown_bytes(bytes(copied)))
        font.seek(saved)
        report.text(b"|")


# --- OS/2 cells ---------------------------------------------------------------

OS2_FIELDS = (
    [(0, "u16"), (2, "s16"), (4, "u16"), (6, "u16"), (8, "s16")]
    + [(offset, "s16") for offset in range(10, 30, 2)]
    + [(30, "u8"), (31, "u8")]
    + [(offset, "u8") for offset in range(32, 42)]
    + [(42, "bits"), (46, "bits"), (50, "bits"), (54, "bits"), (58, "vendor")]
    + [(62, "u16"), (64, "u16"), (66, "u16"), (68, "s16"), (70, "s16"),
       (72, "s16"), (74, "u16"), (76, "u16"), (78, "bits"), (82, "bits")]
)
assert len(OS2_FIELDS) == 42


def _bits16(value):
    return format(value, "016b").encode("ascii")


def write_os2_cells(font, os2_offset, report, pending):
    if os2_offset == MISSING_TABLE:
        report.text(OS2_MISSING)
        pending.check()
        return
    font.seek(os2_offset)
    record = font.read_struct(86)
    for offset, kind in OS2_FIELDS:
        if kind == "u16":
            report.cell_int(struct.unpack_from(">H", record, offset)[0])
        elif kind == "s16":
            report.cell_int(struct.unpack_from(">h", record, offset)[0])
        elif kind == "u8":
            report.cell_int(record[offset])
        elif kind == "vendor":
            report.text(shown_bytes(record[offset:offset + 4]) + b"|")
        else:
            high, low = struct.unpack_from(">HH", record, offset)
            report.text(b"'")
            pending.check()
            report.text(_bits16(high))
            pending.check()
            report.text(_bits16(low) + b"|")
        pending.check()


# --- Directory listing and the scan -------------------------------------------

def is_listed(name):
    return name.lower().endswith(b".ttf") and name not in (b".", b"..")


def listing_order(names):
    """NTFS order: ASCII upper-cased bytes, ties broken by the raw bytes."""
    return sorted(names, key=lambda name: (name.upper(), name))


def directory_text(directory):
    return os.fsencode(os.path.realpath(directory))


def date_cell(path):
    try:
        mtime = os.stat(path).st_mtime
    except OSError:
        mtime = os.lstat(path).st_mtime
    fmt = locale.nl_langinfo(locale.D_FMT)
    return time.strftime(fmt, time.localtime(mtime)).encode("cp1252", "replace")


def open_font(path, pending):
    """Opens an entry as a font: returns (data, size) or None after an error."""
    flags = os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC
    try:
        fd = os.open(path, flags)
    except OSError as error:
        pending.set(code_for_errno(error.errno))
        return None
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            pending.set(5)
            return None
        chunks = []
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                break
            chunks.append(chunk)
        return b"".join(chunks), info.st_size
    finally:
        os.close(fd)




def expected_report(directory):
    """Returns (report bytes, exit status, stop message or None)."""
    locale.setlocale(locale.LC_TIME, "")
    time.tzset()
    pending = PendingError()
    report = Report()
    source = directory_text(directory)
    report.text(FIRST_LINE + shown_bytes(source) + EOL)
    report.text(HEADER_LINE)
    names = listing_order([n for n in os.listdir(source) if is_listed(n)])
    prefix = source if source.endswith(b"/") else source + b"/"
    try:
        for name in names:
            path = prefix + name
            report.text(shown_bytes(name) + b"|")
            opened = open_font(path, pending)
            code = pending.take()
            if code:
                report.text(OPEN_ERROR_TEXT)
                report.cell_int(code)
                report.text(b"-1|" + date_cell(path) + b"|")
            else:
                data, size = opened
                report.cell_int(size)
                report.text(date_cell(path) + b"|")
                font = FontFile(data, pending)
                name_offset, os2_offset = locate_tables(font)
                write_naming_cells(font, name_offset, report)
                write_os2_cells(font, os2_offset, report, pending)
            report.text(EOL)
            pending.check()
            pending.check()  # after the font is closed
        pending.check()  # after the report is closed
    except ScanStopped as stop:
        return bytes(report.out), 1, stop_message(stop.code)
    return bytes(report.out), 0, None


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: report_oracle.py DIRECTORY [OUTPUT]\n")
        return 2
    data, status, message = expected_report(argv[1])
    if len(argv) == 3:
        with open(argv[2], "wb") as out:
            out.write(data)
    else:
        sys.stdout.buffer.write(data)
    sys.stderr.write("exit status %d%s\n" % (status, ": " + message if message else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
