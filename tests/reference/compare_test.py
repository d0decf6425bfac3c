#!/usr/bin/env python3
"""Compares vezuzada-scan with the reference report, byte for byte.

    compare_test.py SCANNER [--keep DIR]

Builds the hand-made font folders of make_fonts.py, then, for each of them
and for the system's TrueType folders that exist, runs
`SCANNER --yes -o OUT DIR` and compares OUT and the exit status with what
report_oracle.py expects.  Before that, the expected reports of the hand-made
folders are checked against literal cells written down in ROW_CHECKS.

Runs with the environment it is given; LC_ALL and TZ default to C and UTC.
"""

import locale
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

os.environ.setdefault("LC_ALL", "C")
os.environ.setdefault("TZ", "UTC")

import make_fonts  # noqa: E402
import report_oracle  # noqa: E402
from make_fonts import mac, u16  # noqa: E402

SYSTEM_FOLDERS = [
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/freefont",
]

TITLES = report_oracle.TITLES
BOTH_MISSING = report_oracle.NAME_MISSING + report_oracle.OS2_MISSING
OPEN_ERROR = report_oracle.OPEN_ERROR_TEXT


def copied(data):
    return data.replace(b"|", b"\\").replace(b"\n", b"\\").replace(b"\r", b"\\")


def bits(value):
    return b"'" + format(value, "032b").encode()


def _long_strings_tail():
    third = bytearray(b"L" * 20000)
    third[8191:8193] = b"\r\n"
    third[16383] = 0x0A
    return b"|".join(copied(s) for s in (bytes(range(256)) * 32, b"S" * 8193,
                                         bytes(third), b"V" * 65535)) + b"|1|"


USUAL_NAMING = u16("Vezuzada Test") + b"|" + u16("Regular") + b"|" + \
    u16("Vezuzada Test:Regular") + b"|" + u16("Version 1.000") + b"|"

# (folder, file, what, expected).  what: a column title (the cell's text),
# "tail" (the row after its date cell), "tail^" / "tail$" (its start / end),
# "rest^" (the start of the row after its file-name cell), "bars" (the
# number of "|" in the row).
ROW_CHECKS = [
    ("good", "both.ttf", "bars", 49),
    ("good", "both.ttf", "tail^", USUAL_NAMING + b"1|512|400|5|8|"),
    ("good", "both.ttf", "tail$", b"|VZZD|64|32|65533|1556|-492|410|1901|483|"
     + bits(0x600001FF) + b"|" + bits(0xDFFF0000) + b"|"),
    ("good", "none.ttf", "tail", BOTH_MISSING),
    ("good", "zero_tables.ttf", "tail", BOTH_MISSING),
    ("good", "tag_case.ttf", "tail", BOTH_MISSING),
    ("good", "exactly_12.ttf", "tail", BOTH_MISSING),
    ("good", "png_header.ttf", "tail", BOTH_MISSING),
    ("good", "name_all_ones.ttf", "tail^", b"Name Table Missing !!!!!||||1|"),
    ("good", "os2_all_ones.ttf", "tail", USUAL_NAMING + report_oracle.OS2_MISSING),
    ("good", "dup_tables.ttf", "Nom", u16("Second")),
    ("good", "dup_tables.ttf", "usWeightClass", b"900"),
    ("good", "tables_reversed.ttf", "usWeightClass", b"700"),
    ("good", "order_5321.ttf", "tail^", b"|".join(u16("n%d" % n) for n in (1, 2, 3, 5)) + b"|"),
    ("good", "nd_cells.ttf", "tail^", b"ND|ND|ND|ND|1|"),
    ("good", "count_zero.ttf", "tail^", b"ND|ND|ND|ND|1|"),
    ("good", "only_family.ttf", "tail", b"Solo|ND|ND|ND|" + report_oracle.OS2_MISSING),
    ("good", "line_breaks.ttf", "Nom", b"Hello\\\\World"),
    ("good", "line_breaks.ttf", "Style", u16("Line\\Break\\")),
    ("good", "line_breaks.ttf", "ID", b"\\\\\\\\x\x00y\x85\xe9"),
    ("good", "line_breaks.ttf", "Version", b"\\\\\\\\"),
    ("good", "empty_and_pipe.ttf", "tail^", b"|a\\b|\x00\\\x00\\|\x00|1|"),
    ("good", "empty_and_pipe.ttf", "bars", 49),
    ("good", "long_strings.ttf", "tail^", _long_strings_tail()),
    ("good", "string_offsets.ttf", "tail^", b"\x00\x00\x00\x04|\x00\x04\x00\x00|"),
    ("good", "os2_v0_78.ttf", "OS2Version", b"0"),
    ("good", "os2_v0_78.ttf", "ulCodePageRange1", bits(0x80000001)),
    ("good", "os2_v0_78.ttf", "ulCodePageRange2", bits(3)),
    ("good", "os2_v4.ttf", "OS2Version", b"4"),
    ("good", "os2_v4.ttf", "bars", 49),
    ("good", "os2_at_eof.ttf", "OS2Version", b"2"),
    ("good", "os2_fields.ttf", "OS2Version", b"65535"),
    ("good", "os2_fields.ttf", "xAvgCharWidth", b"-1"),
    ("good", "os2_fields.ttf", "usWeightClass", b"65535"),
    ("good", "os2_fields.ttf", "fsType", b"-1"),
    ("good", "os2_fields.ttf", "ySubScriptXSize", b"-32768"),
    ("good", "os2_fields.ttf", "ySubScriptYSize", b"32767"),
    ("good", "os2_fields.ttf", "sFamilyClass-Class", b"8"),
    ("good", "os2_fields.ttf", "sFamilyClass-SubClass", b"1"),
    ("good", "os2_fields.ttf", "bFamilyType", b"255"),
    ("good", "os2_fields.ttf", "bXHeight", b"254"),
    ("good", "os2_fields.ttf", "ulUnicodeRange1", b"'" + b"0" * 30 + b"11"),
    ("good", "os2_fields.ttf", "ulUnicodeRange2", bits(0x80000000)),
    ("good", "os2_fields.ttf", "ulUnicodeRange3", b"'" + b"1" * 32),
    ("good", "os2_fields.ttf", "achVenID", b"AB\x00\x00"),
    ("good", "os2_fields.ttf", "fsSelection", b"65535"),
    ("good", "os2_fields.ttf", "sTypoDecender", b"-32768"),
    ("good", "os2_fields.ttf", "sTypoLineGap", b"-1"),
    ("good", "os2_fields.ttf", "usWinDescent", b"32768"),
    ("good", "os2_fields.ttf", "ulCodePageRange1", b"'1" + b"0" * 30 + b"1"),
    ("good", "vendor_bytes.ttf", "bars", 49),
    ("good", "vendor_bytes.ttf", "tail$", b"|255|0|2|11|6|4|3|5|4|4|2|4|" + bits(0xE00002FF) + b"|"
     + bits(0x5000205B) + b"|" + bits(0x20) + b"|" + bits(0) + b"|\\\\\x00\\|64|32|65533|1556|"
     + b"-492|410|1901|483|" + bits(0x600001FF) + b"|" + bits(0xDFFF0000) + b"|"),
    ("good", "size_65536.ttf", "Taille", b"65536"),
    ("good", "name_across_64k.ttf", "Nom", u16("Across")),
    ("good", "os2_across_64k.ttf", "tail^", USUAL_NAMING + b"3|512|"),
    ("good", "os2_across_64k.ttf", "bars", 49),
    ("good", "directory_across_64k.ttf", "Nom", u16("Far")),
    ("stop_os2_v0_ends_at_eof_after_64k", "m.ttf", "tail", USUAL_NAMING + b"0|"),
    ("stop_string_past_eof_after_64k", "m.ttf", "tail",
     u16("Cut off") + b"|ND|ND|" + u16("Cut off") + b"|1|"),
    ("good", "link.ttf", "Nom", u16("Vezuzada Test")),
    ("good", "dir.ttf", "rest^", OPEN_ERROR + b"5|-1|"),
    ("good", "dirlink.ttf", "rest^", OPEN_ERROR + b"5|-1|"),
    ("good", "pipe.ttf", "rest^", OPEN_ERROR + b"5|-1|"),
    ("good", "sock.ttf", "rest^", OPEN_ERROR + b"5|-1|"),
    ("good", "zero.ttf", "rest^", OPEN_ERROR + b"5|-1|"),
    ("good", "broken.ttf", "rest^", OPEN_ERROR + b"2|-1|"),
    ("loop_link", "loop.ttf", "rest^", OPEN_ERROR + b"3|-1|"),
    ("stop_short", "m.ttf", "tail", BOTH_MISSING),
    ("stop_empty", "m.ttf", "tail", BOTH_MISSING),
    ("stop_not_a_font", "m.ttf", "tail", BOTH_MISSING),
    ("stop_directory_past_eof", "m.ttf", "tail", b"ND|ND|ND|ND|1|"),
    ("stop_numtables_65535", "m.ttf", "tail", USUAL_NAMING + b"1|"),
    ("stop_os2_seek_negative", "m.ttf", "tail$", b"|%d|" % int.from_bytes(b"Se", "big")),
    ("stop_os2_seek_negative_no_name", "m.ttf", "tail", b"Name Table Missing !!!!!||||51399|"),
    ("stop_error_replaced", "m.ttf", "tail", b"x" * 100 + b"|0123456789|ND|ND|%d|"
     % int.from_bytes(b"xx", "big")),
    ("good", "empty_string_past_eof.ttf", "tail^", b"||ND|ND|1|"),
    ("stop_os2_seek_then_short", "m.ttf", "tail", b"\x12\x34|ND|ND|ND|4660|"),
    ("stop_name_seek_negative", "m.ttf", "tail", b"Wrapped|" + u16("Around") + b"|ND|ND|1|"),
    ("stop_string_past_eof", "m.ttf", "tail", b"Family|\x00A\x00B\x00|||1|"),
    ("stop_os2_v0_ends_at_eof", "m.ttf", "tail", USUAL_NAMING + b"0|"),
    ("stop_os2_one_byte", "m.ttf", "tail", USUAL_NAMING + b"1792|"),
    ("stop_os2_past_eof", "m.ttf", "tail", USUAL_NAMING + b"0|"),
    ("stop_name_header_cut", "m.ttf", "tail", b"ND|ND|ND|ND|1|"),
    ("stop_name_record_cut", "m.ttf", "tail", b"|\x00\x00\x00\x03\x00\x00|ND|ND|1|"),
]
for _font, _cells in make_fonts.selection_expectations().items():
    ROW_CHECKS.append(("good", _font, "tail^", b"|".join(_cells) + b"|1|"))

# Names that the good folder must list, in this order (others come between).
GOOD_ORDER = [b".hidden.ttf", b".ttf", b"a b.ttf", b"A.ttf", b"a.ttf", b"ab.ttf",
              b"B.TTF", b"b.ttf", b"both.ttf", b"broken.ttf", b"CAPS.TTF", b"x.TtF",
              b"zero.ttf", b"zero_tables.ttf", b"[x].ttf", b"_u.ttf", b"\xc9T\xc9.ttf",
              b"\xe9t\xe9.ttf"]
NOT_LISTED = [b"readme.txt", b"x.ttf.bak", b"ttf", b"x.ttff", b"xttf", b"x.otf",
              b"x.tt", b"inner.ttf"]


def escaped(data, limit=400):
    text = repr(bytes(data))[2:-1]
    return text if len(text) <= limit else text[:limit] + "..."


def rows(report):
    """Rows by file name; the last one may be a row a stop left unfinished."""
    lines = report.split(b"\r\n")[2:]
    return {line.split(b"|", 1)[0]: line for line in lines if line}


def check_row(row, what, expected):
    cells = row.split(b"|")
    tail = b"|".join(cells[3:])
    if what == "bars":
        return row.count(b"|") == expected, row.count(b"|")
    if what == "tail":
        return tail == expected, tail
    if what == "tail^":
        return tail.startswith(expected), tail[:len(expected) + 20]
    if what == "tail$":
        return tail.endswith(expected), tail[-len(expected) - 20:]
    if what == "rest^":
        rest = row.split(b"|", 1)[1]
        return rest.startswith(expected), rest[:len(expected) + 20]
    got = cells[TITLES.index(what)]
    return got == expected, got


def check_oracle(expected_reports, folders):
    """The oracle's reports agree with the cells written down above."""
    failures = 0
    for folder, font, what, expected in ROW_CHECKS:
        row = rows(expected_reports[folder]).get(os.fsencode(font))
        ok, got = (False, b"(no row)") if row is None else check_row(row, what, expected)
        if not ok:
            failures += 1
            print("REFERENCE %s/%s %s: expected %s, got %s" % (
                folder, font, what, escaped(expected) if isinstance(expected, bytes)
                else expected, escaped(got) if isinstance(got, bytes) else got))
    listed = list(rows(expected_reports["good"]))
    order = [name for name in listed if name in GOOD_ORDER]
    if order != GOOD_ORDER or any(name in listed for name in NOT_LISTED):
        failures += 1
        print("REFERENCE good: listing order %s" % [escaped(n) for n in listed])
    for folder, (status, message) in folders.items():
        report, got_status, got_message = expected_reports[folder + "/status"]
        problems = []
        if (got_status, got_message) != (status, message):
            problems.append("ends with %s %s" % (got_status, got_message))
        names = list(rows(report))
        if folder.startswith("stop_") and (names != [b"a.ttf", b"m.ttf"] or report.endswith(b"\r\n")):
            problems.append("rows %s" % names)
        if problems:
            failures += 1
            print("REFERENCE %s: %s" % (folder, "; ".join(problems)))
    return failures


def first_difference(got, expected):
    got_lines, exp_lines = got.split(b"\r\n"), expected.split(b"\r\n")
    for number, (g, e) in enumerate(zip(got_lines, exp_lines), start=1):
        if g != e:
            break
    else:
        number = min(len(got_lines), len(exp_lines)) + 1
        g = got_lines[number - 1] if number <= len(got_lines) else b"(no line)"
        e = exp_lines[number - 1] if number <= len(exp_lines) else b"(no line)"
    g_cells, e_cells = g.split(b"|"), e.split(b"|")
    cell = next((i for i, (a, b) in enumerate(zip(g_cells, e_cells)) if a != b),
                min(len(g_cells), len(e_cells)))
    title = TITLES[cell] if number > 2 and cell < len(TITLES) else "-"
    out = ["  line %d, cell %d (%s)" % (number, cell + 1, title)]
    out.append("    scanner  cell: %s" % escaped(g_cells[cell] if cell < len(g_cells) else b"(none)"))
    out.append("    expected cell: %s" % escaped(e_cells[cell] if cell < len(e_cells) else b"(none)"))
    out.append("    scanner  line: %s" % escaped(g))
    out.append("    expected line: %s" % escaped(e))
    return "\n".join(out)


def expected_with(path, env):
    saved = {key: os.environ.get(key) for key in env}
    os.environ.update(env)
    try:
        return report_oracle.expected_report(path)
    finally:
        for key, value in saved.items():
            if value is None:
                del os.environ[key]
            else:
                os.environ[key] = value


def compare(scanner, run, outdir, expected):
    label, directory, env, to_stdout = run
    out = "-" if to_stdout else os.path.join(outdir, label.replace("/", "_") + ".txt")
    done = subprocess.run([scanner, "--yes", "-o", out, directory], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                          env=dict(os.environ, **env))
    report, status, message = expected
    if to_stdout:
        got = done.stdout
    else:
        got = open(out, "rb").read() if os.path.exists(out) else b""
    stderr = done.stderr.decode("utf-8", "replace")
    problems = []
    if done.returncode != status:
        problems.append("  exit status %d, expected %d" % (done.returncode, status))
    if message and message not in stderr:
        problems.append("  message %r not on standard error: %r" % (message, stderr.strip()))
    if got != report:
        problems.append("  report differs (%d bytes, expected %d)" % (len(got), len(report)))
        problems.append(first_difference(got, report))
    print("%s %s" % ("FAIL" if problems else "ok  ", label))
    for line in problems:
        print(line)
    return not problems


def french_locale():
    """A French locale of the machine, if it has one: dates as 15/12/2025."""
    for name in ("fr_FR.UTF-8", "fr_FR.utf8", "fr_FR.ISO-8859-1", "fr_FR"):
        try:
            locale.setlocale(locale.LC_TIME, name)
        except locale.Error:
            continue
        locale.setlocale(locale.LC_TIME, "")
        return name
    return None


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--keep"):
        sys.exit("usage: compare_test.py SCANNER [--keep DIR]")
    scanner = os.path.abspath(argv[1])
    work = argv[3] if len(argv) == 4 else tempfile.mkdtemp(prefix="vz-ref-")
    try:
        fixtures = os.path.join(work, "fonts")
        outdir = os.path.join(work, "reports")
        shutil.rmtree(fixtures, ignore_errors=True)
        shutil.rmtree(outdir, ignore_errors=True)
        os.makedirs(outdir)
        folders = make_fonts.build(fixtures)
        os.symlink("fonts", os.path.join(work, "fonts-link"))

        good = os.path.join(fixtures, "good")
        runs = [(name, os.path.join(fixtures, name), {}, False) for name in sorted(folders)]
        # Reached through a symbolic link or with "." and ".." in the path:
        # the first line still shows the physical path.
        runs.append(("good-through-link", os.path.join(work, "fonts-link", "good") + "/", {}, False))
        runs.append(("good-dotted", os.path.join(good, "..", "good", "."), {}, False))
        # Dates are local: fourteen hours east of UTC moves them a day on.
        runs.append(("good-utc+14", good, {"TZ": "XYZ-14"}, False))
        runs.append(("good-to-stdout", good, {}, True))
        runs.append(("stop-to-stdout", os.path.join(fixtures, "stop_short"), {}, True))
        french = french_locale()
        if french:
            runs.append(("good-" + french, good, {"LC_ALL": french}, False))
        runs.append(("root", "/", {}, False))
        runs += [(path, path, {}, False) for path in SYSTEM_FOLDERS if os.path.isdir(path)]

        expected = {run[0]: expected_with(run[1], run[2]) for run in runs}
        expected_reports = {label: value[0] for label, value in expected.items()}
        expected_reports.update({name + "/status": expected[name] for name in folders})
        failed = check_oracle(expected_reports, folders)

        passed = 0
        for run in runs:
            if compare(scanner, run, outdir, expected[run[0]]):
                passed += 1
            else:
                failed += 1
        print("%d passed, %d failed" % (passed, failed))
        return 1 if failed else 0
    finally:
        if len(argv) != 4:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
