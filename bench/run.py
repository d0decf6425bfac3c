#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The scan benchmark: fonts per second of vezuzada-scan, the floor and peers.

Started by bench/run.sh (which installs the packages first); see bench/README.md.
It prints figures and judges nothing: it is not a test.
"""
import argparse
import errno
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
FONT_PACKAGES = ("fonts-noto-core", "fonts-dejavu-core", "fonts-liberation2", "fonts-freefont-ttf")
FONT_ROOT = "/usr/share/fonts/truetype/"
MARKER = ".vezuzada-bench-corpus"
PYTHON = "/usr/bin/python3"  # Debian's, which has python3-fonttools


def note(text):
    print("  note: " + text, flush=True)


# ---- corpus ----

def source_fonts():
    """The TTFs that the font packages install, sorted."""
    out = subprocess.run(["dpkg", "-L", *FONT_PACKAGES], check=True, capture_output=True, text=True).stdout
    fonts = sorted({p for p in out.splitlines()
                    if p.startswith(FONT_ROOT) and p.lower().endswith(".ttf")
                    and os.path.isfile(p) and not os.path.islink(p)})
    if not fonts:
        sys.exit("no TTF found under %s from %s" % (FONT_ROOT, ", ".join(FONT_PACKAGES)))
    return fonts


def ttf_names(directory):
    return [n for n in os.listdir(directory) if n.lower().endswith(".ttf")]


def prepare_dir(directory):
    """Makes `directory` ours and empty of fonts; refuses a folder that is not ours."""
    if os.path.isdir(directory):
        if not os.path.exists(os.path.join(directory, MARKER)) and os.listdir(directory):
            sys.exit("%s exists, is not empty and was not made by this benchmark: "
                     "choose another --corpus" % directory)
        for n in ttf_names(directory):
            os.unlink(os.path.join(directory, n))
    else:
        os.makedirs(directory)
    with open(os.path.join(directory, MARKER), "w") as f:
        f.write("made by bench/run.py; safe to delete\n")


def link_or_copy(src, dst, state):
    if state.get("distinct"):
        shutil.copyfile(src, dst)  # hard links would share their pages
        return
    if not state.get("copy"):
        try:
            os.link(src, dst)
            return
        except OSError as e:
            if e.errno not in (errno.EXDEV, errno.EPERM, errno.EMLINK):
                raise
            state["copy"] = True
            note("hard links impossible here (%s): copying the files" % e.strerror)
    shutil.copy2(src, dst)


def all_distinct(directory):
    """True when no two fonts of the folder are the same file."""
    seen = set()
    for n in ttf_names(directory):
        st = os.stat(os.path.join(directory, n))
        if st.st_nlink != 1 or (st.st_dev, st.st_ino) in seen:
            return False
        seen.add((st.st_dev, st.st_ino))
    return True


def ensure_corpus(directory, count, distinct=False):
    if os.path.isdir(directory) and len(ttf_names(directory)) == count \
            and os.path.exists(os.path.join(directory, MARKER)) \
            and (not distinct or all_distinct(directory)):
        print("corpus: %s, %d fonts (reused)" % (directory, count), flush=True)
        return
    fonts = source_fonts()
    prepare_dir(directory)
    state = {"distinct": distinct}
    for i in range(count):
        src = fonts[i % len(fonts)]
        link_or_copy(src, os.path.join(directory, "%05d-%s" % (i, os.path.basename(src))), state)
    print("corpus: %s, %d fonts made from the %d TTFs of %s%s"
          % (directory, count, len(fonts), ", ".join(FONT_PACKAGES), " (distinct copies)" if distinct else ""),
          flush=True)


def ensure_subset(corpus, size):
    """A fixed random subset of the corpus (seed 1), as hard links in a folder of its own."""
    directory = corpus.rstrip("/") + "-subset%d" % size
    names = sorted(ttf_names(corpus))
    chosen = sorted(random.Random(1).sample(names, size))
    if os.path.isdir(directory) and sorted(ttf_names(directory)) == chosen:
        return directory
    prepare_dir(directory)
    state = {}
    for n in chosen:
        link_or_copy(os.path.join(corpus, n), os.path.join(directory, n), state)
    return directory


def warm(directory):
    """Opens every font and reads each distinct file once, so that every command finds
    the names in the dentry cache and the bytes in the page cache."""
    seen, total = set(), 0
    for n in ttf_names(directory):
        with open(os.path.join(directory, n), "rb") as f:
            st = os.fstat(f.fileno())
            if (st.st_dev, st.st_ino) in seen:
                continue
            seen.add((st.st_dev, st.st_ino))
            while True:
                b = f.read(1 << 20)
                if not b:
                    break
                total += len(b)
    return total


# ---- the floor ----

def build_floor(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if not os.path.exists(cache):
        subprocess.run(["cmake", "-S", BENCH, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "bench_floor", "-j2"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench_floor")


def build_scan(build_dir):
    """Builds vezuzada-scan from the whole tree in an optimised build of the benchmark's own."""
    cache = os.path.join(build_dir, "CMakeCache.txt")
    try:
        if not os.path.exists(cache):
            subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                            "-DVZ_UI=OFF", "-DBUILD_TESTING=OFF", "-DVZ_SANITIZE=OFF"],
                           check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "--target", "vezuzada-scan", "-j2"],
                       check=True, stdout=subprocess.DEVNULL)
    except subprocess.CalledProcessError:
        note("vezuzada-scan could not be built in %s" % build_dir)
    return os.path.join(build_dir, "cli", "vezuzada-scan")


# ---- the cold mode ----

def drop_caches():
    """Writes the dirty pages out, then drops the clean ones, the names and the inodes."""
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def program_files(argv):
    """The executable of a command and the shared libraries it loads."""
    exe = shutil.which(argv[0]) or argv[0]
    files = [exe]
    out = subprocess.run(["ldd", exe], capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        path = parts[2] if len(parts) >= 3 and parts[1] == "=>" else parts[0] if parts else ""
        if path.startswith("/"):
            files.append(path)
    return files


def read_files(paths):
    for p in paths:
        try:
            with open(p, "rb") as f:
                while f.read(1 << 20):
                    pass
        except OSError:
            pass


# ---- commands ----

class Command:
    def __init__(self, name, argv, directory, fonts, out, ok=(0,)):
        self.name, self.argv, self.directory, self.fonts, self.out = name, argv, directory, fonts, out
        self.ok = ok  # the exit statuses of a run that worked
        self.wall, self.cpu = [], []
        self.failed = None
        self.out_bytes = None
        self.cold = False
        self.program = []

    def run(self, work):
        if os.path.exists(self.out):
            os.unlink(self.out)
        if self.cold:
            # Cold fonts, warm program: the times are those of the fonts' reads.
            drop_caches()
            read_files(self.program)
        err_path = os.path.join(work, self.name.replace("old ", "old-").split()[0] + ".stderr")
        with open(err_path, "wb") as err:
            t0 = time.perf_counter()
            p = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
            _, status, usage = os.wait4(p.pid, 0)
            t1 = time.perf_counter()
        p.returncode = code = os.waitstatus_to_exitcode(status)
        if code not in self.ok:
            with open(err_path, "rb") as f:
                tail = f.read()[-400:].decode("utf-8", "replace").strip()
            self.failed = "exit status %d%s" % (code, (": " + tail) if tail else "")
            return False
        # wait4 reports the child and the descendants it waited for (xargs, find, ...).
        self.wall.append(t1 - t0)
        self.cpu.append(usage.ru_utime + usage.ru_stime)
        return True

    def measure_output(self):
        if os.path.exists(self.out):
            with open(self.out, "rb") as f:
                data = f.read()
            self.out_bytes = len(data)


def make_cold_commands(args, floor, corpus, count, work):
    """The rows of the cold mode: the scan, the floor with and without the hints (and with the hints and
    the report's write-outs), the old scan."""
    cmds = []
    for label, scan in (("", args.scan), ("old ", args.old_scan)):
        if scan is None:
            continue
        if not os.access(scan, os.X_OK):
            note("%svezuzada-scan skipped: %s is missing" % (label, scan))
            continue
        tag = label.strip().replace(" ", "-") + ("-" if label else "")
        out = os.path.join(work, tag + "vezuzada.txt")
        cmds.append(Command(label + "vezuzada-scan", [scan, "--yes", "-o", out, corpus], corpus, count, out))
        out = os.path.join(work, tag + "vezuzada.csv")
        cmds.append(Command(label + "vezuzada-scan-csv", [scan, "--format", "csv", "--yes", "-o", out, corpus],
                            corpus, count, out))
    out = os.path.join(work, "floor.txt")
    cmds.append(Command("floor (C)", [floor, corpus, out], corpus, count, out))
    out = os.path.join(work, "floor-hints.txt")
    cmds.append(Command("floor, hints (C)", [floor, "--hints", str(args.hints), corpus, out], corpus, count, out))
    out = os.path.join(work, "floor-hints-writeouts.txt")
    cmds.append(Command("floor, hints, 128-byte write-outs (C)",
                        [floor, "--writeouts", "--hints", str(args.hints), corpus, out], corpus, count, out))
    for c in cmds:
        c.cold = True
        c.program = program_files(c.argv)
    return cmds


def make_commands(args, floor, corpus, count, peer_dir, peer_count, work):
    cmds = []
    scan = args.scan
    if os.access(scan, os.X_OK):
        out = os.path.join(work, "vezuzada.txt")
        cmds.append(Command("vezuzada-scan", [scan, "--yes", "-o", out, corpus], corpus, count, out))
        out = os.path.join(work, "vezuzada.csv")
        cmds.append(Command("vezuzada-scan-csv", [scan, "--format", "csv", "--yes", "-o", out, corpus],
                            corpus, count, out))
        out = os.path.join(work, "vezuzada-coverage.csv")
        cmds.append(Command("vezuzada-scan-csv-coverage",
                            [scan, "--format", "csv", "--coverage", "--yes", "-o", out, corpus],
                            corpus, count, out))
        # The audit exits 5 when a finding is an error, as it is on these fonts.
        out = os.path.join(work, "vezuzada-audit.txt")
        cmds.append(Command("vezuzada-scan-audit", [scan, "--audit", "--yes", "-o", out, corpus],
                            corpus, count, out, ok=(0, 5)))
        out = os.path.join(work, "vezuzada.html")
        cmds.append(Command("vezuzada-scan-html",
                            [scan, "--format", "html", "--yes", "-o", out, corpus],
                            corpus, count, out))
    else:
        note("vezuzada-scan skipped: %s is missing (build target vezuzada-scan, or give --scan / VZ_SCAN)" % scan)
    out = os.path.join(work, "floor.txt")
    cmds.append(Command("floor (C)", [floor, corpus, out], corpus, count, out))
    out = os.path.join(work, "floor-writeouts.txt")
    cmds.append(Command("floor, 128-byte write-outs (C)", [floor, "--writeouts", corpus, out],
                        corpus, count, out))

    peers = []
    if os.path.exists(PYTHON):
        out = os.path.join(work, "fonttools.txt")
        peers.append(Command("fontTools", [PYTHON, os.path.join(BENCH, "fonttools_peer.py"), peer_dir, out],
                             peer_dir, peer_count, out))
    else:
        note("fontTools skipped: %s is missing" % PYTHON)
    # otfinfo and fc-scan take file names: find lists the folder (as the others
    # do), sort puts the names in order and xargs hands them over in as few
    # processes as the argument limit allows (about 2,500 names each), one process
    # at a time, so that each peer starts a handful of processes rather than one
    # per font. Name order is the faster of the fair ways here: otfinfo, which
    # reads every file whole, took 2 to 3 times longer with the names in this
    # corpus's directory order, and only in that one (shuffled or grouped by font,
    # it ran as fast as in name order; fc-scan showed no difference). The sort of
    # 10,000 names costs a few milliseconds, inside the time. Their output goes
    # to a file, like the others' reports.
    listing = ("find %s -maxdepth 1 -iname '*.ttf' -print0 | LC_ALL=C sort -z | xargs -0 "
               % sh_quote(peer_dir))
    if shutil.which("otfinfo"):
        out = os.path.join(work, "otfinfo.txt")
        peers.append(Command("otfinfo -i", ["bash", "-c", "set -o pipefail; " + listing + "otfinfo -i > " + sh_quote(out)],
                             peer_dir, peer_count, out))
    else:
        note("otfinfo skipped: not installed (lcdf-typetools)")
    if shutil.which("fc-scan"):
        # It parses each font in full and computes its charset and languages
        # whatever it prints; the --format asks for the names and those two, as
        # vezuzada-scan --format csv --coverage gives its characters, scripts and
        # languages.
        fmt = ("%{file}|%{family}|%{style}|%{fullname}|%{fontversion}|%{weight}|%{width}|%{slant}"
               "|%{charset}|%{lang}\\n")
        out = os.path.join(work, "fc-scan.txt")
        peers.append(Command("fc-scan", ["bash", "-c", "set -o pipefail; " + listing + "fc-scan --format "
                                         + sh_quote(fmt) + " > " + sh_quote(out)], peer_dir, peer_count, out))
        # The languages alone, against vezuzada-scan --coverage: fc-scan still
        # builds the charset to find them.
        out = os.path.join(work, "fc-scan-lang.txt")
        peers.append(Command("fc-scan-lang", ["bash", "-c", "set -o pipefail; " + listing + "fc-scan --format "
                                              + sh_quote("%{file}|%{lang}\\n") + " > " + sh_quote(out)],
                             peer_dir, peer_count, out))
    else:
        note("fc-scan skipped: not installed (fontconfig)")
    return cmds + peers


def sh_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


# ---- report ----

def fmt_rate(x):
    return "%.0f" % x


def print_table(cmds, corpus, floor_cmd):
    head = ("command", "fonts", "median fonts/s", "best fonts/s", "median s", "median CPU s", "x floor", "out B/font")
    rows = []
    for c in cmds:
        if c.failed or not c.wall:
            rows.append((c.name, str(c.fonts), "-", "-", "-", "-", "-", "failed: " + (c.failed or "no run")))
            continue
        med = statistics.median(c.wall)
        best = min(c.wall)
        ratio = "-"
        if floor_cmd and floor_cmd.wall and not floor_cmd.failed:
            # Times per font, so that peers timed over a subset compare too.
            ratio = "%.2f" % ((med / c.fonts) / (statistics.median(floor_cmd.wall) / floor_cmd.fonts))
        per_font = "-" if c.out_bytes is None else "%.0f" % (c.out_bytes / c.fonts)
        rows.append((c.name + ("" if c.directory == corpus else " *"),
                     str(c.fonts), fmt_rate(c.fonts / med), fmt_rate(c.fonts / best), "%.3f" % med,
                     "%.3f" % statistics.median(c.cpu), ratio, per_font))
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "  ".join((r[i].ljust(widths[i]) if i == 0 else r[i].rjust(widths[i])) for i in range(len(r)))
    print()
    print(line(head))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))


def run_rounds(cmds, args):
    # A first, untimed run of each: it warms the programs themselves and checks that they work.
    for c in cmds:
        if not c.run(args.work):
            note("%s failed and is left out: %s" % (c.name, c.failed))
        c.wall.clear()
        c.cpu.clear()
        c.measure_output()
    live = [c for c in cmds if not c.failed]

    print("load average before: %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)
    for r in range(args.rounds):
        # The order rotates each round so that no command always follows the same one.
        k = r % len(live)
        order = live[k:] + live[:k]
        times = []
        for c in order:
            if c.failed:
                continue
            ok = c.run(args.work)
            times.append("%s %s" % (c.name.split(" (")[0], ("%.3fs" % c.wall[-1]) if ok else "FAILED"))
        print("round %d/%d: %s" % (r + 1, args.rounds, ", ".join(times)), flush=True)
    print("load average after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)


def median_ratio(a, b):
    """Median time of a over median time of b; None when either has no figure."""
    if a is None or b is None or a.failed or b.failed or not a.wall or not b.wall:
        return None
    return statistics.median(a.wall) / statistics.median(b.wall)


class SlowShare:
    """The corpus seen through bench/slow_share.py: each read waits `delay_ms` first."""

    def __init__(self, corpus, delay_ms):
        self.mount = tempfile.mkdtemp(prefix="vezuzada-bench-share-")
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(BENCH, "slow_share.py"), corpus,
                                      self.mount, str(delay_ms)])
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.mount):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.close()
                sys.exit("--share: the share could not be mounted (python3-fusepy, /dev/fuse)")
            time.sleep(0.05)

    def close(self):
        if os.path.ismount(self.mount):
            subprocess.run(["umount", self.mount], check=False)
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
        os.rmdir(self.mount)


def run_cold(args, floor, corpus):
    ensure_corpus(corpus, args.count, distinct=True)
    count = len(ttf_names(corpus))
    print("old vezuzada-scan: %s" % (args.old_scan or "none (--old-scan)"), flush=True)
    share = None
    if args.share is not None:
        share = SlowShare(corpus, args.share)
        print("share: %s through FUSE, each read waiting %g ms" % (share.mount, args.share), flush=True)
        corpus = share.mount
    try:
        cmds = make_cold_commands(args, floor, corpus, count, args.work)
        run_rounds(cmds, args)
    finally:
        if share is not None:
            share.close()
    by_name = {c.name: c for c in cmds}
    hinted = by_name["floor, hints (C)"]
    print_table(cmds, corpus, hinted)
    print()
    print("%d rounds, cold: the page cache dropped (sync; echo 3 > /proc/sys/vm/drop_caches) before each run, "
          "then the program's executable and libraries read again; 'x floor' is against the floor with hints "
          "(--hints %d)." % (args.rounds, args.hints))
    lines = (
        ("vezuzada-scan / floor with hints", "vezuzada-scan", "floor, hints (C)", "at most 1.30"),
        ("vezuzada-scan / floor with hints and the report's write-outs", "vezuzada-scan",
         "floor, hints, 128-byte write-outs (C)", "at most 1.30"),
        ("vezuzada-scan --format csv / floor with hints", "vezuzada-scan-csv", "floor, hints (C)", "at most 1.30"),
        ("old vezuzada-scan / vezuzada-scan", "old vezuzada-scan", "vezuzada-scan", "at least 1.80"),
        ("old vezuzada-scan --format csv / vezuzada-scan --format csv", "old vezuzada-scan-csv",
         "vezuzada-scan-csv", "at least 1.80"),
        ("floor / floor with hints", "floor (C)", "floor, hints (C)", None),
    )
    for text, a, b, target in lines:
        ratio = median_ratio(by_name.get(a), by_name.get(b))
        if ratio is None:
            print("%s, median times: not measured" % text)
        else:
            print("%s, median times: %.2f%s" % (text, ratio, " (target: %s)" % target if target else ""))
    return 0


def main():
    ap = argparse.ArgumentParser(description="Fonts per second of vezuzada-scan, the floor and peers.")
    ap.add_argument("--rounds", type=int, default=5, help="timed rounds (default 5)")
    ap.add_argument("--cold", action="store_true",
                    help="cold mode (root only): the page cache dropped before each run, on distinct copies of "
                         "the fonts; the scan, the floor with and without hints and --old-scan")
    ap.add_argument("--corpus", default=None,
                    help="corpus folder (default /tmp/vezuzada-bench-corpus, cold: /tmp/vezuzada-bench-cold)")
    ap.add_argument("--count", type=int, default=None, help="fonts in the corpus (default 10000, cold: 2000)")
    ap.add_argument("--old-scan", default=None, metavar="PATH",
                    help="cold mode: another vezuzada-scan (an older build) timed side by side")
    ap.add_argument("--hints", type=int, default=32, metavar="K",
                    help="cold mode: entries opened ahead by the floor with hints (default %(default)s)")
    ap.add_argument("--share", type=float, default=None, metavar="MS",
                    help="cold mode: read the corpus through a FUSE share on which each read waits MS "
                         "milliseconds (bench/slow_share.py)")
    ap.add_argument("--scan", default=os.environ.get("VZ_SCAN", os.path.join(ROOT, "build", "cli", "vezuzada-scan")),
                    help="vezuzada-scan to time (default $VZ_SCAN, else build/cli/vezuzada-scan)")
    ap.add_argument("--build-scan", action="store_true",
                    help="build vezuzada-scan (RelWithDebInfo) in build-bench/project and time that one")
    ap.add_argument("--peer-subset", type=int, default=0, metavar="N",
                    help="time fontTools, otfinfo and fc-scan over a fixed random subset of N fonts "
                         "(default 0: the whole corpus)")
    ap.add_argument("--only", default=None, metavar="ROWS",
                    help="time only these rows (comma-separated names, such as "
                         "vezuzada-scan-html,vezuzada-scan-csv-coverage) beside the floors")
    ap.add_argument("--work", default="/tmp/vezuzada-bench-out", help="folder for the reports written (default %(default)s)")
    ap.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench", "floor"), help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.corpus is None:
        args.corpus = "/tmp/vezuzada-bench-cold" if args.cold else "/tmp/vezuzada-bench-corpus"
    if args.count is None:
        args.count = 2000 if args.cold else 10000
    if args.rounds < 1 or args.count < 1:
        ap.error("--rounds and --count must be at least 1")
    if args.old_scan is not None and not args.cold:
        ap.error("--old-scan goes with --cold")
    if args.share is not None and (not args.cold or args.share < 0):
        ap.error("--share goes with --cold and takes a delay of 0 ms or more")
    if not 1 <= args.hints <= 256:
        ap.error("--hints takes 1 to 256")
    if args.cold and os.geteuid() != 0:
        sys.exit("--cold drops the page cache (/proc/sys/vm/drop_caches): run it as root")
    args.scan = os.path.abspath(args.scan)
    if args.old_scan is not None:
        args.old_scan = os.path.abspath(args.old_scan)
    corpus = os.path.abspath(args.corpus)
    os.makedirs(args.work, exist_ok=True)

    floor = build_floor(args.build_dir)
    if args.build_scan:
        args.scan = build_scan(os.path.join(ROOT, "build-bench", "project"))
    print("vezuzada-scan: %s" % args.scan, flush=True)
    if args.cold:
        return run_cold(args, floor, corpus)
    ensure_corpus(corpus, args.count)
    count = len(ttf_names(corpus))
    peer_dir, peer_count = corpus, count
    if 0 < args.peer_subset < count:
        peer_dir = ensure_subset(corpus, args.peer_subset)
        peer_count = args.peer_subset
    warmed = warm(corpus) + (warm(peer_dir) if peer_dir != corpus else 0)
    print("page cache warmed: %.0f MB read" % (warmed / 1e6), flush=True)

    cmds = make_commands(args, floor, corpus, count, peer_dir, peer_count, args.work)
    if args.only:
        wanted = set(args.only.split(","))
        unknown = wanted - {c.name for c in cmds}
        if unknown:
            sys.exit("--only: no row named %s (rows: %s)"
                     % (", ".join(sorted(unknown)), ", ".join(c.name for c in cmds)))
        # The floor stays: the table's ratios are against it.
        cmds = [c for c in cmds if c.name in wanted or c.name == "floor (C)"
                or c.name.startswith("floor, 128")]
    floor_cmd = next(c for c in cmds if c.name == "floor (C)")
    writeouts_cmd = next(c for c in cmds if c.name.startswith("floor, 128"))

    run_rounds(cmds, args)
    print_table(cmds, corpus, floor_cmd)
    print()
    print("%d rounds, the commands alternating round by round; times are wall-clock, process start included."
          % args.rounds)
    if peer_dir != corpus:
        print("* timed over a fixed random subset of %d of the %d fonts (%s); fonts/s and 'x floor' are per font."
              % (peer_count, count, peer_dir))
    scan_cmd = next((c for c in cmds if c.name == "vezuzada-scan"), None)
    if scan_cmd is None and args.only:
        pass  # not asked for
    elif scan_cmd is None:
        print("vezuzada-scan / floor: not measured (vezuzada-scan missing: %s)" % args.scan)
    elif scan_cmd.failed or floor_cmd.failed:
        print("vezuzada-scan / floor: not measured (%s failed)" % ("vezuzada-scan" if scan_cmd.failed else "floor"))
    else:
        ratio = statistics.median(scan_cmd.wall) / statistics.median(floor_cmd.wall)
        cpu = statistics.median(scan_cmd.cpu) / statistics.median(floor_cmd.cpu)
        print("vezuzada-scan / floor, median times: %.2f (target: at most 1.50); median CPU times: %.2f"
              % (ratio, cpu))
        if not writeouts_cmd.failed:
            ratio = statistics.median(scan_cmd.wall) / statistics.median(writeouts_cmd.wall)
            cpu = statistics.median(scan_cmd.cpu) / statistics.median(writeouts_cmd.cpu)
            print("vezuzada-scan / floor with the report's write-outs, median times: %.2f (target: at most"
                  " 1.15); median CPU times: %.2f" % (ratio, cpu))
    csv_cmd = next((c for c in cmds if c.name == "vezuzada-scan-csv"), None)
    if csv_cmd is not None and not csv_cmd.failed and not floor_cmd.failed and csv_cmd.wall:
        print("vezuzada-scan --format csv / floor, median times: %.2f (target: at most 1.30)"
              % (statistics.median(csv_cmd.wall) / statistics.median(floor_cmd.wall)))
    per_font = lambda c: statistics.median(c.wall) / c.fonts
    audit_cmd = next((c for c in cmds if c.name == "vezuzada-scan-audit"), None)
    if (audit_cmd is not None and not audit_cmd.failed and audit_cmd.wall and csv_cmd is not None
            and not csv_cmd.failed and csv_cmd.wall):
        print("vezuzada-scan --audit / --format csv, median times: %.2f (target: at most 1.5)"
              % (statistics.median(audit_cmd.wall) / statistics.median(csv_cmd.wall)))
    cov_cmd = next((c for c in cmds if c.name == "vezuzada-scan-csv-coverage"), None)
    fc_cmd = next((c for c in cmds if c.name == "fc-scan-lang"), None)
    if cov_cmd is not None and not cov_cmd.failed and cov_cmd.wall:
        if csv_cmd is not None and not csv_cmd.failed and csv_cmd.wall:
            print("vezuzada-scan --format csv --coverage / --format csv, median times: %.2f"
                  " (target: at most 1.5)" % (per_font(cov_cmd) / per_font(csv_cmd)))
        html_cmd = next((c for c in cmds if c.name == "vezuzada-scan-html"), None)
        if html_cmd is not None and not html_cmd.failed and html_cmd.wall:
            print("vezuzada-scan --format html / --format csv --coverage, median times: %.2f"
                  " (target: at most 5); median CPU times: %.2f"
                  % (per_font(html_cmd) / per_font(cov_cmd),
                     statistics.median(html_cmd.cpu) / statistics.median(cov_cmd.cpu)))
        if fc_cmd is not None and not fc_cmd.failed and fc_cmd.wall:
            print("fc-scan --format '%%{file}|%%{lang}\\n' / vezuzada-scan --format csv --coverage, median times"
                  " per font: %.1f (target: at least 5)" % (per_font(fc_cmd) / per_font(cov_cmd)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
