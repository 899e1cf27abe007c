"""What a run leaves behind: each case runs a real program in a scratch
folder with an old output in place and asserts its exit status and every
file left there, byte for byte (links as links, FIFOs as FIFOs).

To cover another way a run can end, add a Case to CASES."""

import dataclasses
import os
import random
import resource
import shutil
import signal
import stat
import subprocess
import threading
import time
import unittest

import harness
import kelbrin_support as ks
import wimbrell_support as ws
import dostrup_support as ds

OLD_TLE = b"old GPS.TLE, kept when a run fails\r\n"
OLD_YUMA = b"old YUMA file, kept when a download fails\r\n"
CLOCK_2022 = "2022-02-10 12:00:00"
YUMA_149 = harness.data("yuma", "almanac.yuma.week0149.147456.txt")
with open(harness.data("rinex", "orekit_Example_GPS_Rinex301.n"), "rb") as rinex_file:
    RINEX_GPS = rinex_file.read()
NOBODY = 65534
FAILING_READ_LIB = os.environ.get("FAILING_READ_LIB",
                                  os.path.join(harness.BIN_DIR, "..", "tests", "libfailing_read.so"))


@dataclasses.dataclass(frozen=True)
class Link:
    target: str


@dataclasses.dataclass(frozen=True)
class Fifo:
    """A FIFO. Given `feed`, the test writes it into the FIFO and keeps it
    open until the run ends; as an expected file, `read` is what the test
    read from it while the program ran."""
    feed: bytes = None
    read: bytes = None


@dataclasses.dataclass(frozen=True)
class Log:
    """A log the run's standard output was appended to: it still begins with
    `old`; it holds `sets` after it, or no element set at all when None."""
    old: bytes
    sets: bytes = None

    def __eq__(self, other):
        if isinstance(other, Log):
            return (self.old, self.sets) == (other.old, other.sets)
        if not isinstance(other, bytes) or not other.startswith(self.old):
            return False
        rest = other[len(self.old):]
        return self.sets in rest if self.sets is not None else b"GPS PRN=" not in rest


@dataclasses.dataclass
class Case:
    name: str
    program: str            # kelbrin, wimbrell or dostrup
    args: list
    files: dict             # what the folder holds before the run: name -> bytes, Link or Fifo
    status: int             # exit status; minus the signal number for a signal
    left: dict              # every file after the run, as `files`
    stderr: bytes = b""     # a text that standard error holds
    output: bytes = b""     # a text that standard output holds
    clock: str = ks.CLOCK_2024  # None: the real clock
    stdout: str = "pipe"    # "pipe", "closed pipe" or "/dev/full"
    closed: tuple = ()      # descriptors closed when the program starts
    file_size_limit: int = None
    umask: int = None
    signal: int = None      # sent once a new file has appeared in the folder
    receiver: list = None   # simulator arguments for dostrup
    receiver_closed: bool = False  # simulator started with descriptors 0, 1 and 2 closed
    modes: dict = dataclasses.field(default_factory=dict)  # name -> permission bits after the run
    read_only_folder: bool = False  # run as nobody in a folder it cannot write, its files nobody's
    no_free_inode: bool = False     # the folder is a file system without a free inode (needs mount)
    failing_read: tuple = None      # (file name, bytes): reads of that file fail with EIO after them


def cut(text, before):
    return text[:text.index(before)]


def random_bytes_without_id():
    noise = bytes(random.Random(10).randrange(256) for _ in range(20000))
    return noise.replace(b"ID:", b"ID;").replace(b"id:", b"id;")


def toa_mismatch_almanac():
    """The week-149 almanac with satellite 5's toa one unit off."""
    with open(YUMA_149, "rb") as f:
        text = f.read()
    lines, seen = text.split(b"\n"), 0
    for i, line in enumerate(lines):
        if line.startswith(b"ID:"):
            seen = int(line.split(b":")[1])
        if seen == 5 and line.startswith(b"Time of Applicability"):
            lines[i] = b"Time of Applicability(s):  151552.0000\r"
    return b"\n".join(lines)


EXAMPLE = ks.WORKED_EXAMPLE.encode()
NEW_TLE = ks.WORKED_EXAMPLE_TLE
# Two records: a read error after the first costs the second.
TWO_RECORDS = EXAMPLE + ks.record_for_prn(8).encode()
# The same in the SEM form: the read fails before the second record.
SEM_RECORD = (b"63\n0\n 5.1E-03  6.8E-03 -2.4E-09\n 5.15E+03 -2.0E-01  1.4E-01\n"
              b" 4.5E-01  1.3E-05  0.0E+00\n0\n11\n")
SEM_TWO_RECORDS = b"2 CURRENT.ALM\n261 405504\n\n7\n" + SEM_RECORD + b"\n8\n" + SEM_RECORD
OLD_LOG = b"earlier lines of the log\n"
XREF = b"07 12345U 98065B\r\n"
YUMA_149_CONTENT = ds.ExpectedFile(ds.yuma_pages(YUMA_149), 2022).content()
NMEA = (ws.WORKED_EXAMPLE + "\r\n").encode()
NMEA_TWO = NMEA + (ws.sentence(prn=16) + "\r\n").encode()


def kelbrin_case(name, almanac, status, tle=OLD_TLE, old=OLD_TLE, args=("261",), **more):
    files = {"YUMA261.TXT": almanac}
    if old is not None:
        files["GPS.TLE"] = old
    files.update(more.pop("files", {}))
    left = dict(files)
    left["GPS.TLE"] = tle
    left.update(more.pop("left", {}))
    return Case(name, "kelbrin", list(args), files, status, left, **more)


def interrupted(signal_number):
    # The almanac comes through a FIFO that stays open after half a record,
    # so the run waits while its new GPS.TLE exists.
    return kelbrin_case("%s mid-run" % signal.Signals(signal_number).name, Fifo(feed=cut(EXAMPLE, b"SQRT")),
                        -signal_number, signal=signal_number, left={"YUMA261.TXT": Fifo()}, clock=None)


CASES = [
    # kelbrin: a failing run keeps the old GPS.TLE and leaves no new file.
    kelbrin_case("cut almanac", cut(EXAMPLE, b"week:"), 1,
                 stderr=b"Output data INVALID !!!\nGPS.TLE has been left as it was."),
    kelbrin_case("random bytes", random_bytes_without_id(), 1, stderr=b"YUMA261.TXT is no almanac or navigation file"),
    kelbrin_case("file without ID:", b"GPS Almanac Week 5 (8bit) translates in <2024> to Week 261 (10bit) \r\n", 1),
    kelbrin_case("keyword without its colon", EXAMPLE.replace(b"Orbital Inclination(rad):", b"Orbital Inclination(rad)"),
                 1, stderr=b"Could not find <:> with <Orbital Incl> in ALMANAC FILE"),
    kelbrin_case("no set written", ks.example_with(SQRT=" 0.0").encode(), 1,
                 stderr=b"BAD < SQRT(A) > value 0.0 for PRN 7"),
    # Damaged records are refused: with no set to write, the old file stays.
    kelbrin_case("a line of 1 MiB in the record", EXAMPLE.replace(b"Health:", b"x" * (1 << 20) + b"\r\nHealth:"), 1,
                 stderr=b"is longer than 4096 bytes: no element set for PRN 7"),
    kelbrin_case("record without its SQRT(A) line", EXAMPLE.replace(b"SQRT(A)  (m 1/2):           5153.654300\r\n", b""),
                 1, stderr=b"NO < SQRT(A) > keyword found for PRN 7"),
    kelbrin_case("NUL byte in a value", EXAMPLE.replace(b"0.9612345678", b"0.96\x002345678"), 1,
                 stderr=b"BAD < Orbital Incl > value 0.96?2345678 for PRN 7"),
    kelbrin_case("eccentricity of 1", ks.example_with(Eccentricity="  1.0").encode(), 1,
                 stderr=b"BAD < Eccentricity: > value 1.0 for PRN 7"),
    kelbrin_case("SQRT(A) of 1", ks.example_with(SQRT="  1").encode(), 1, stderr=b"BAD < SQRT(A) > value 1 for PRN 7"),
    kelbrin_case("negative SQRT(A)", ks.example_with(SQRT=" -5153.6").encode(), 1,
                 stderr=b"BAD < SQRT(A) > value -5153.6 for PRN 7"),
    kelbrin_case("inclination of 1E300", ks.example_with(Orbital_Incl="  1E300").encode(), 1,
                 stderr=b"BAD < Orbital Incl > value 1E300 for PRN 7"),
    kelbrin_case("ID: 100000", EXAMPLE.replace(b"ID:                         07", b"ID: 100000"), 1,
                 stderr=b"BAD < ID: > value 100000 for PRN 100000"),
    kelbrin_case("end of input at the week prompt", EXAMPLE, 1, args=[], stderr=b"No week number"),
    # Not damage: a value beyond column 189 is read whole, and a malformed
    # cross-reference line only costs its entry.
    kelbrin_case("value beyond column 189", EXAMPLE.replace(b"5153.654300", b" " * 300 + b"5153.654300"), 0,
                 tle=NEW_TLE),
    kelbrin_case("malformed KELBRIN.XRF line", EXAMPLE, 0, tle=NEW_TLE,
                 files={"KELBRIN.XRF": b"07 12345U 98-65B   bad designator\r\n"},
                 output=b"KELBRIN.XRF line 1 is not of the form"),
    kelbrin_case("write error on the new file (file size limit)", EXAMPLE, 1, file_size_limit=100,
                 stderr=b"Could not write GPS.TLE: File too large\nGPS.TLE has been left as it was.\n"),
    kelbrin_case("full device as the link's target, written in place", EXAMPLE, 1,
                 tle=Link("/dev/full"), old=Link("/dev/full"),
                 stderr=b"Could not write GPS.TLE: No space left on device"),
    *[interrupted(s) for s in harness.ENDING_SIGNALS],
    # Nothing lost where the target cannot be replaced by a new file: it is
    # written only once the run has succeeded.
    kelbrin_case("read-only folder, writable GPS.TLE, failing run", cut(EXAMPLE, b"week:"), 1,
                 read_only_folder=True, stderr=b"GPS.TLE has been left as it was."),
    kelbrin_case("read-only folder, writable GPS.TLE", EXAMPLE, 0, tle=NEW_TLE, read_only_folder=True),
    kelbrin_case("hard link, failing run", cut(EXAMPLE, b"week:"), 1, files={"copy.tle": OLD_TLE},
                 left={"copy.tle": OLD_TLE}),
    kelbrin_case("no free inode, failing run", cut(EXAMPLE, b"week:"), 1, no_free_inode=True),
    kelbrin_case("no free inode", EXAMPLE, 0, tle=NEW_TLE, no_free_inode=True),
    kelbrin_case("-o /dev/stdout appended to a log", EXAMPLE, 0, args=["-o", "/dev/stdout", "261"],
                 stdout="log.txt", files={"log.txt": OLD_LOG}, left={"log.txt": Log(OLD_LOG, NEW_TLE)}),
    kelbrin_case("-o /dev/stdout appended to a log, failing run", cut(EXAMPLE, b"week:"), 1,
                 args=["-o", "/dev/stdout", "261"], stdout="log.txt", files={"log.txt": OLD_LOG},
                 left={"log.txt": Log(OLD_LOG)}),
    kelbrin_case("-o onto the almanac", EXAMPLE, 2, args=["-o", "YUMA261.TXT", "261"],
                 stderr=b"kelbrin: the output YUMA261.TXT is the same file as the input YUMA261.TXT"),
    kelbrin_case("-o onto a link to the almanac", EXAMPLE, 2, args=["-o", "alias", "261"],
                 files={"alias": Link("YUMA261.TXT")}, stderr=b"the output alias is the same file as the input"),
    kelbrin_case("GPS.TLE a link to KELBRIN.XRF", EXAMPLE, 2, files={"KELBRIN.XRF": XREF},
                 old=Link("KELBRIN.XRF"), tle=Link("KELBRIN.XRF"),
                 stderr=b"the output GPS.TLE is the same file as the input KELBRIN.XRF"),
    kelbrin_case("read error in the almanac", TWO_RECORDS, 1, failing_read=("YUMA261.TXT", len(EXAMPLE)),
                 stderr=b"Could not read YUMA261.TXT: Input/output error"),
    kelbrin_case("read error in a SEM almanac", SEM_TWO_RECORDS, 1,
                 failing_read=("YUMA261.TXT", SEM_TWO_RECORDS.index(b"\n\n8\n")),
                 stderr=b"Could not read YUMA261.TXT: Input/output error"),
    kelbrin_case("read error in KELBRIN.XRF", EXAMPLE, 1, files={"KELBRIN.XRF": XREF},
                 failing_read=("KELBRIN.XRF", 0), stderr=b"Could not read KELBRIN.XRF: Input/output error"),
    # Whatever the source: a RINEX file's run ends there too.
    kelbrin_case("read error in KELBRIN.XRF beside a RINEX file", RINEX_GPS, 1, files={"KELBRIN.XRF": XREF},
                 failing_read=("KELBRIN.XRF", 0), stderr=b"Could not read KELBRIN.XRF: Input/output error"),
    Case("empty folder", "kelbrin", ["261"], {}, 1, {}, stderr=b"Could not open < YUMA261.TXT >"),
    # Standard output failing never costs GPS.TLE.
    kelbrin_case("closed pipe on standard output", EXAMPLE, 1, tle=NEW_TLE, stdout="closed pipe",
                 stderr=b"kelbrin: could not write to standard output: Broken pipe\n"),
    kelbrin_case("/dev/full on standard output", EXAMPLE, 1, tle=NEW_TLE, stdout="/dev/full",
                 stderr=b"kelbrin: could not write to standard output: No space left on device\n"),
    kelbrin_case("standard output and error closed", EXAMPLE, 0, tle=NEW_TLE, closed=(1, 2)),
    kelbrin_case("all three standard descriptors closed", EXAMPLE, 0, tle=NEW_TLE, closed=(0, 1, 2)),
    # What is replaced, and how.
    kelbrin_case("link stays a link", EXAMPLE, 0, tle=Link("data/real.tle"), old=Link("data/real.tle"),
                 files={"data/real.tle": OLD_TLE}, left={"data/real.tle": NEW_TLE}),
    kelbrin_case("permission bits kept", EXAMPLE, 0, tle=NEW_TLE, files={}, modes={"GPS.TLE": 0o604}),
    kelbrin_case("new file: 0666 less the umask", EXAMPLE, 0, tle=NEW_TLE, old=None, umask=0o027,
                 modes={"GPS.TLE": 0o640}),
    kelbrin_case("FIFO written in place", EXAMPLE, 0, old=Fifo(), tle=Fifo(read=NEW_TLE)),
    kelbrin_case("two hard links written in place", EXAMPLE, 0, tle=NEW_TLE, files={"copy.tle": OLD_TLE},
                 left={"copy.tle": NEW_TLE}),
    # wimbrell: its YUMA file is replaced whole or not at all. No converter
    # stands beside it, so a complete run ends with 255 at the hand-over.
    Case("wimbrell: write error keeps the old YUMA file", "wimbrell", [],
         {"nmea.txt": NMEA, "YUMA135.TXT": OLD_YUMA}, 1, {"nmea.txt": NMEA, "YUMA135.TXT": OLD_YUMA},
         stderr=b"Error ---> Could not write file < YUMA135.TXT >: File too large\n", file_size_limit=200),
    Case("wimbrell: a signed week drops the sentence, no YUMA0.TXT", "wimbrell", [],
         {"nmea.txt": (ws.sentence(week="-5") + "\r\n").encode(), "YUMA0.TXT": OLD_YUMA}, 1,
         {"nmea.txt": (ws.sentence(week="-5") + "\r\n").encode(), "YUMA0.TXT": OLD_YUMA},
         stderr=b"Error ---> No $GPALM Messages found in nmea.txt !!!\n"),
    Case("wimbrell: read error in the capture", "wimbrell", [], {"nmea.txt": NMEA_TWO, "YUMA135.TXT": OLD_YUMA}, 1,
         {"nmea.txt": NMEA_TWO, "YUMA135.TXT": OLD_YUMA}, failing_read=("nmea.txt", len(NMEA) + 10),
         stderr=b"Error ---> Could not read file < nmea.txt >: Input/output error\n"),
    Case("wimbrell: the capture is the YUMA file it would write", "wimbrell", ["YUMA135.TXT"],
         {"YUMA135.TXT": NMEA}, 2, {"YUMA135.TXT": NMEA},
         stderr=b"wimbrell: the output YUMA135.TXT is the same file as the capture YUMA135.TXT"),
    Case("wimbrell: -o onto the capture", "wimbrell", ["-o", "nmea.txt"], {"nmea.txt": NMEA}, 2,
         {"nmea.txt": NMEA}, stderr=b"the output nmea.txt is the same file as the capture nmea.txt"),
    Case("wimbrell: standard descriptors closed", "wimbrell", [], {"nmea.txt": NMEA, "YUMA135.TXT": OLD_YUMA},
         255, {"nmea.txt": NMEA, "YUMA135.TXT": ws.WORKED_EXAMPLE_RECORD}, closed=(0, 1, 2)),
    # dostrup against the receiver simulator.
    Case("dostrup: inconsistent almanac keeps the old YUMA file", "dostrup", ["1"], {"YUMA149.TXT": OLD_YUMA}, 1,
         {"YUMA149.TXT": OLD_YUMA}, clock=CLOCK_2022, receiver=["toa.txt"]),
    Case("dostrup: fatal error keeps the old YUMA file", "dostrup", ["1"], {"YUMA149.TXT": OLD_YUMA}, 1,
         {"YUMA149.TXT": OLD_YUMA}, clock=CLOCK_2022, receiver=["--bad-checksum", "7", YUMA_149]),
    Case("dostrup: read error on the port", "dostrup", ["1"], {"YUMA149.TXT": OLD_YUMA}, 1,
         {"YUMA149.TXT": OLD_YUMA}, clock=CLOCK_2022, receiver=[YUMA_149], failing_read=(None, 600),
         stderr=b"failed: Input/output error"),
    Case("dostrup: standard descriptors closed", "dostrup", ["1"], {"YUMA149.TXT": OLD_YUMA}, 255,
         {"YUMA149.TXT": YUMA_149_CONTENT}, clock=CLOCK_2022, receiver=[YUMA_149], closed=(0, 1, 2)),
    Case("simulator with standard descriptors closed", "dostrup", ["1"], {}, 255,
         {"YUMA149.TXT": YUMA_149_CONTENT}, clock=CLOCK_2022, receiver=[YUMA_149], receiver_closed=True),
]


def close_descriptors(numbers):
    for fd in numbers:
        os.close(fd)


class Receiver(ds.Receiver):
    """The simulator, optionally started with descriptors 0, 1 and 2 closed."""

    def __init__(self, workdir, args, closed):
        if not closed:
            super().__init__(workdir, *args)
            return
        self.log_path = os.path.join(workdir, "sim.log")
        path_file = os.path.join(workdir, "sim.path")
        self.process = subprocess.Popen(
            [harness.program("oncore_sim"), "--log", self.log_path, "--path-file", path_file, "--linger", "0",
             "--time-limit", "120"] + list(args), preexec_fn=lambda: close_descriptors((0, 1, 2)))
        deadline = time.time() + 10
        while not os.path.exists(path_file) and time.time() < deadline:
            time.sleep(0.02)
        with open(path_file) as f:
            self.path = f.read().strip()


class FilesLeftBehind(harness.ScratchTest):

    def start_case(self, number):
        """A folder of its own for each case: work/ for the run, bin/ for the
        program, and the simulator's files beside them."""
        self.case_dir = self.path("case%d" % number)
        self.work = os.path.join(self.case_dir, "work")
        self.bin = os.path.join(self.case_dir, "bin")
        os.makedirs(self.work)
        os.makedirs(self.bin)

    def lay_out(self, files):
        feeds = []
        for name, content in files.items():
            path = os.path.join(self.work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(content, Link):
                os.symlink(content.target, path)
            elif isinstance(content, Fifo):
                os.mkfifo(path)
                feeds.append((path, content))
            else:
                with open(path, "wb") as f:
                    f.write(content)
        if "copy.tle" in files:  # the second hard link of GPS.TLE
            os.unlink(os.path.join(self.work, "copy.tle"))
            os.link(os.path.join(self.work, "GPS.TLE"), os.path.join(self.work, "copy.tle"))
        if "GPS.TLE" in files and not isinstance(files["GPS.TLE"], (Link, Fifo)):
            os.chmod(os.path.join(self.work, "GPS.TLE"), 0o604)
        return feeds

    def snapshot(self, fifo_reads):
        found = {}
        for folder, _, names in os.walk(self.work):
            for name in names:
                path = os.path.join(folder, name)
                key = os.path.relpath(path, self.work)
                info = os.lstat(path)
                if stat.S_ISLNK(info.st_mode):
                    found[key] = Link(os.readlink(path))
                elif stat.S_ISFIFO(info.st_mode):
                    found[key] = Fifo(read=fifo_reads.get(path))
                else:
                    with open(path, "rb") as f:
                        found[key] = f.read()
        return found

    def run_case(self, case):
        programs = {"kelbrin": ["kelbrin"], "wimbrell": ["wimbrell"], "dostrup": ["dostrup"]}[case.program]
        for name in programs:
            shutil.copyfile(harness.program(name), os.path.join(self.bin, name))
            os.chmod(os.path.join(self.bin, name), 0o755)
        if case.no_free_inode:
            self.mount_small_file_system()
        feeds = self.lay_out(case.files)
        if case.no_free_inode:
            self.use_up_inodes()
        env = dict(os.environ)
        receiver = None
        if case.receiver is not None:
            toa_file = os.path.join(self.case_dir, "toa.txt")
            with open(toa_file, "wb") as f:
                f.write(toa_mismatch_almanac())
            receiver = Receiver(self.case_dir, [toa_file if a == "toa.txt" else a for a in case.receiver],
                                case.receiver_closed)
            self.addCleanup(receiver.stop)
            env = receiver.env()
        if case.failing_read is not None:  # no file name: the receiver's port
            env.update(LD_PRELOAD=FAILING_READ_LIB, FAILING_READ_AFTER=str(case.failing_read[1]),
                       FAILING_READ_FILE=case.failing_read[0] or os.path.basename(receiver.path))

        stdout = subprocess.PIPE
        if case.stdout == "closed pipe":
            read_end, stdout = os.pipe()
            os.close(read_end)
        elif case.stdout == "/dev/full":
            stdout = os.open("/dev/full", os.O_WRONLY)
        elif case.stdout == "log.txt":  # as a shell's ">> log.txt"
            stdout = os.open(os.path.join(self.work, "log.txt"), os.O_WRONLY | os.O_APPEND)

        def prepare():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # no core file among the files left
            if case.file_size_limit is not None:
                # As "ulimit -f" leaves it: the program itself must not die of SIGXFSZ.
                signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
                resource.setrlimit(resource.RLIMIT_FSIZE, (case.file_size_limit, case.file_size_limit))
            if case.umask is not None:
                os.umask(case.umask)
            close_descriptors(case.closed)

        # faketime runs the program as its child: a signal must reach the program itself.
        command = [os.path.join(self.bin, case.program)] + case.args
        if case.clock is not None:
            command = harness.faketime_prefix(case.clock) + command
            env = harness.faketime_env(env)
        if case.read_only_folder:
            command = self.as_nobody_in_read_only_folder() + command
        process = subprocess.Popen(command, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                                   stdout=stdout, stderr=subprocess.PIPE, preexec_fn=prepare,
                                   start_new_session=True)
        if stdout not in (subprocess.PIPE,):
            os.close(stdout)
        fifo_reads = {}
        threads = [threading.Thread(target=self.serve_fifo, args=(path, fifo, process, fifo_reads), daemon=True)
                   for path, fifo in feeds]
        for thread in threads:
            thread.start()
        if case.signal is not None:
            self.wait_for_new_file(process)
            process.send_signal(case.signal)
        try:
            out, err = process.communicate(timeout=90)
        finally:
            if process.poll() is None:
                process.kill()
        for thread in threads:
            thread.join(timeout=10)
        return process.returncode, out or b"", err, self.snapshot(fifo_reads)

    def as_nobody_in_read_only_folder(self):
        """Root writes into any folder: the run is nobody's, the folder
        root's and closed to writing, the files in it nobody's."""
        for folder in (self.dir, self.case_dir, self.work):
            os.chmod(folder, 0o755)
        for name in os.listdir(self.work):
            os.lchown(os.path.join(self.work, name), NOBODY, NOBODY)
        os.chmod(self.work, 0o555)
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]

    def mount_small_file_system(self):
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m,nr_inodes=100", "tmpfs", self.work],
                          capture_output=True).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", self.work], capture_output=True)

    def use_up_inodes(self):
        used = os.statvfs(self.work).f_files - os.statvfs(self.work).f_ffree
        subprocess.run(["mount", "-o", "remount,nr_inodes=%d" % used, self.work], check=True)

    @staticmethod
    def serve_fifo(path, fifo, process, reads):
        """Feeds a FIFO the program reads, or reads each opening of one it
        writes, until the program ends."""
        if fifo.feed is not None:
            with open(path, "wb", buffering=0) as f:
                f.write(fifo.feed)
                process.wait()
            return
        data = b""
        while process.poll() is None:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
            try:
                while True:
                    try:
                        chunk = os.read(fd, 65536)
                    except BlockingIOError:
                        if process.poll() is not None:
                            break
                        time.sleep(0.01)
                        continue
                    if not chunk:
                        # No writer: either none came yet, or this one closed.
                        if process.poll() is not None:
                            break
                        time.sleep(0.01)
                        continue
                    data += chunk
            finally:
                os.close(fd)
        reads[path] = data

    def wait_for_new_file(self, process):
        deadline = time.time() + 30
        while time.time() < deadline and process.poll() is None:
            if any(name.startswith(".GPS.TLE.") for name in os.listdir(self.work)):
                time.sleep(0.1)
                return
            time.sleep(0.02)
        self.fail("the run never made its new GPS.TLE")

    def test_cases(self):
        for number, case in enumerate(CASES):
            with self.subTest(case.name):
                self.start_case(number)
                status, out, err, left = self.run_case(case)
                self.assertEqual(status, case.status, err)
                self.assertEqual(left, case.left)
                self.assertIn(case.stderr, err)
                self.assertIn(case.output, out)
                for name, bits in case.modes.items():
                    self.assertEqual(stat.S_IMODE(os.lstat(os.path.join(self.work, name)).st_mode), bits)


class FifoTargets(harness.ScratchTest):
    """An output that is a FIFO: a reader that opens it once gets the whole
    output and its end, and the run does not hang."""

    CASES = [
        # program, its input, the FIFO, what the reader must get, status
        ("kelbrin", ["261"], {"YUMA261.TXT": EXAMPLE}, "GPS.TLE", NEW_TLE, 0),
        ("wimbrell", [], {"nmea.txt": NMEA}, "YUMA135.TXT", ws.WORKED_EXAMPLE_RECORD, 255),
    ]

    def test_one_open_reader_gets_the_whole_output(self):
        for number, (name, args, files, fifo, expected, status) in enumerate(self.CASES):
            with self.subTest(name):
                folder = self.path("case%d" % number)
                os.makedirs(folder)
                for file_name, content in files.items():
                    with open(os.path.join(folder, file_name), "wb") as f:
                        f.write(content)
                os.mkfifo(os.path.join(folder, fifo))
                # The program alone: wimbrell finds no converter to hand over to.
                alone = os.path.join(self.path("bin%d" % number), name)
                os.makedirs(os.path.dirname(alone))
                shutil.copy(harness.program(name), alone)
                reader = subprocess.Popen(["cat", fifo], cwd=folder, stdout=subprocess.PIPE)
                run = harness.run([alone] + args, folder, clock=ks.CLOCK_2024, timeout=30)
                got, _ = reader.communicate(timeout=10)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(got, expected)
                self.assertEqual(reader.returncode, 0)


if __name__ == "__main__":
    unittest.main()
