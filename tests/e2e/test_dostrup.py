"""The downloader end to end: the real dostrup against the receiver simulator
on a pseudo-terminal, in scratch directories, with the PC clock set by
faketime and the screen read from tmux."""

import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import time
import unittest

import harness
from harness import ScratchTest, Tmux, data
import dostrup_support as ds

CLOCK_2022 = "2022-02-10 12:00:00"
YUMA_149 = data("yuma", "almanac.yuma.week0149.147456.txt")
MOTO_1 = data("oncore", "halsampson_Moto.1.alm")
MOTO = data("oncore", "halsampson_Moto.alm")


def fatal_text(message):
    """Standard error of a run that ended through the fatal-error routine:
    its lines and nothing else."""
    text = "Fatal Error ---> " + message + "\n\nPress any key to quit"
    return "".join(line + "\n" for line in text.split("\n") if line.strip()).encode()


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def install(directory, converter=True):
    os.makedirs(directory, exist_ok=True)
    for name in ("dostrup", "kelbrin") if converter else ("dostrup",):
        shutil.copyfile(harness.program(name), os.path.join(directory, name))
        os.chmod(os.path.join(directory, name), 0o755)


class Outcome:
    """One dostrup run against the simulator."""

    def __init__(self, directory, sim_args, args=("1",), clock=CLOCK_2022, converter=True, prepare=None,
                 port=1):
        self.dir = directory
        install(directory, converter)
        if prepare:
            prepare(directory)
        receiver = ds.Receiver(directory, *sim_args)
        try:
            self.settings_before = receiver.settings_before
            result = harness.run([os.path.join(directory, "dostrup")] + list(args), cwd=directory,
                                 clock=clock, env=receiver.env(port), timeout=120)
            self.settings_after = ds.device_settings(receiver.path)
        finally:
            receiver.stop()
        self.status = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr
        self.log = receiver.log()

    def file(self, name):
        return read_file(os.path.join(self.dir, name))

    def exists(self, name):
        return os.path.exists(os.path.join(self.dir, name))


def converter_run(directory, yuma_name, content, week, clock=CLOCK_2022):
    """kelbrin run by hand on the same YUMA file: its status and GPS.TLE."""
    install(directory)
    with open(os.path.join(directory, yuma_name), "wb") as f:
        f.write(content)
    result = harness.run([os.path.join(directory, "kelbrin"), str(week)], cwd=directory, clock=clock)
    return result.returncode, read_file(os.path.join(directory, "GPS.TLE"))


def in_parallel(jobs):
    """Runs the callables at once (each run mostly sleeps on its ticks) and
    returns their results in order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(jobs)) as pool:
        return [f.result() for f in [pool.submit(job) for job in jobs]]


def write_toa_mismatch_almanac(path, prn=5):
    """The week-149 almanac with one satellite's toa moved by one unit."""
    with open(YUMA_149) as f:
        lines = f.read().split("\n")
    seen = 0
    for i, line in enumerate(lines):
        if line.startswith("ID:"):
            seen = int(line.split(":")[1])
        if seen == prn and line.startswith("Time of Applicability"):
            lines[i] = "Time of Applicability(s):  151552.0000"
    with open(path, "w") as f:
        f.write("\n".join(lines))


class CommandLineAndClockTest(ScratchTest):
    """Runs that end before any byte reaches the receiver."""

    def setUp(self):
        super().setUp()
        install(self.dir, converter=False)
        self.dostrup = os.path.join(self.dir, "dostrup")

    def run_dostrup(self, args, clock=CLOCK_2022, env=None):
        run_env = dict(os.environ)
        run_env["DOSTRUP_COM1"] = "/nonexistent/ttyUSB9"
        run_env["DOSTRUP_COM2"] = "/nonexistent/ttyUSB8"
        run_env.update(env or {})
        return harness.run([self.dostrup] + args, cwd=self.dir, clock=clock, env=run_env)

    def test_arguments_out_of_bounds(self):
        cases = [
            (["3"], "Comport nos out of bounds, must be 1 or 2"),
            (["x"], "Comport nos out of bounds, must be 1 or 2"),
            (["0", "0"], "Comport nos out of bounds, must be 1 or 2"),
            (["1", "2"], "Quit Mode nos out of bounds, must be 0 or 1"),
            (["2", "-1"], "Quit Mode nos out of bounds, must be 0 or 1"),
            ([" +1", "1", "junk"], "more arguments than dostrup takes: [PORT [QUIT-MODE]]"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_dostrup(args)
                # A wrong command line: one line, status 2, before anything else.
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, b"", ("dostrup: %s (see dostrup --help)\n" % message).encode()))

    def test_no_receiver_device(self):
        # Ports by number, blanks and sign allowed.
        cases = [([], "/nonexistent/ttyUSB9"), (["2"], "/nonexistent/ttyUSB8"),
                 ([" +1", "1"], "/nonexistent/ttyUSB9")]
        for args, device in cases:
            with self.subTest(args=args):
                result = self.run_dostrup(args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, fatal_text("Cannot open COM%s (%s): No such file or directory"
                                                           % (device[-1] == "8" and "2" or "1", device)))

    def test_clock_year_range(self):
        for year in ("1998", "2037"):
            with self.subTest(year=year):
                result = self.run_dostrup([], clock=year + "-06-01 12:00:00")
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 b"PC Yr has been found to be out of the range the program works.\n"
                                 b"Program only works when PC Yr > 1998 and < 2037.\n"
                                 b"Maybe your PC clock is wrong, or its time to RETIRE this Program.\n")
                self.assertEqual(result.stdout, b"")
        # The first and last accepted years go on to the port.
        for clock in ("1999-01-01 12:30:00", "2036-12-31 10:00:00"):
            with self.subTest(clock=clock):
                result = self.run_dostrup([], clock=clock)
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"/nonexistent/ttyUSB9", result.stderr)


class DownloadTest(ScratchTest):
    """Complete downloads, handed over to the converter."""

    def test_almanac_from_yuma_file_with_quit_mode(self):
        clock = "2022-02-15 08:00:00"
        run = Outcome(self.path("run"), [YUMA_149], args=("1", "1"), clock=clock)

        # The bytes on the wire: the NMEA command at 4800, the frames at 9600,
        # and the port back at 4800 for NMEA.
        self.assertEqual(ds.wire_bytes(run.log), [
            (4800, b"$PMOTG,FOR,0\r\n"),
            (9600, b"@@Cj\x29\r\n" b"@@Be\x00\x27\r\n" b"@@Ci\x01\x2b\r\n"),
        ])
        self.assertEqual([line.split(" ", 1)[1] for line in run.log.splitlines() if " baud " in line],
                         ["baud 4800 -> 9600", "baud 9600 -> 4800"])

        expected = ds.ExpectedFile(ds.yuma_pages(YUMA_149), 2022)
        self.assertEqual(expected.name, "YUMA149.TXT")
        self.assertEqual(run.file("YUMA149.TXT"), expected.content())

        status, tle = converter_run(self.path("by_hand"), "YUMA149.TXT", expected.content(), 149, clock)
        self.assertEqual(run.status, status)
        self.assertEqual(run.status, 0)
        self.assertEqual(run.file("GPS.TLE"), tle)
        self.assertEqual(run.settings_after, run.settings_before)

    def test_real_download_halsampson_moto_1(self):
        run = Outcome(self.path("run"), ["--replay", MOTO_1], args=())
        pages = ds.split_pages(read_file(MOTO_1))
        self.assertEqual(len(pages), 34)
        expected = ds.ExpectedFile(pages, 2022)
        self.assertEqual(expected.name, "YUMA148.TXT")
        content = run.file("YUMA148.TXT")
        self.assertEqual(content, expected.content())
        self.assertEqual(content.count(b"ID:"), 32)
        self.assertIn(b"Active NAVSTAR Space Vehicles = 32\r\n\r\n"
                      b"Satellite(s) with NON Zero Health Status\r\n"
                      b"PRN = 11  Health = 255\r\n"
                      b"PRN = 28  Health = 255\r\n", content)

        # Quit mode 0: no "Ci" frame, the receiver stays binary.
        self.assertNotIn(b"@@Ci", b"".join(data for _, data in ds.wire_bytes(run.log)))

        tle = run.file("GPS.TLE").decode().splitlines()
        epochs = [line[18:32] for line in tle if line.startswith("1 ")]
        self.assertEqual(len(epochs), 32)
        for epoch in epochs:
            self.assertTrue(epoch.startswith("22040."), epoch)  # 2022-02-09
        status, by_hand = converter_run(self.path("by_hand"), "YUMA148.TXT", content, 148)
        self.assertEqual(run.status, status)
        self.assertEqual(run.file("GPS.TLE"), by_hand)

    def test_real_download_with_stale_pages(self):
        # The pages of absent satellites carry other satellite IDs: only the
        # 25 pages that carry their own PRN become records. Argument 2 "x"
        # reads as quit mode 0.
        run = Outcome(self.path("run"), ["--replay", MOTO], args=("1", "x"))
        pages = ds.split_pages(read_file(MOTO))
        expected = ds.ExpectedFile(pages, 2022)
        self.assertEqual(expected.name, "YUMA348.TXT")  # 8-bit week 92 in 2022
        self.assertEqual([prn for prn in range(1, 33) if prn - 1 in expected.active],
                         [1, 2, 3, 4, 5, 6, 7, 9] + list(range(14, 30)) + [31])
        self.assertEqual(expected.toa_mismatch, [])
        content = run.file("YUMA348.TXT")
        self.assertEqual(content, expected.content())
        self.assertIn(b"Active NAVSTAR Space Vehicles = 25\r\n\r\n"
                      b"Satellite(s) with NON Zero Health Status\r\n"
                      b"PRN = 20  Health = 220\r\n\r\n", content)
        self.assertNotIn(b"@@Ci", b"".join(data for _, data in ds.wire_bytes(run.log)))
        status, by_hand = converter_run(self.path("by_hand"), "YUMA348.TXT", content, 348)
        self.assertEqual(run.status, status)
        self.assertEqual(run.file("GPS.TLE"), by_hand)

    def test_second_port_and_converter_missing(self):
        run = Outcome(self.path("run"), ["--replay", MOTO_1], args=("2",), converter=False, port=2)
        self.assertEqual(run.status, 255)
        expected = ds.ExpectedFile(ds.split_pages(read_file(MOTO_1)), 2022)
        self.assertEqual(run.file("YUMA148.TXT"), expected.content())
        # Everything the downloader writes to standard output, in order.
        summary = "".join(line + "\n" for line in expected.summary.split("\n") if line.strip())
        self.assertEqual(run.stdout, ("Changing GPS Unit to Binary Mode....  \n"
                                      "\tDownload MOTOROLA Almanac and convert to a YUMA File - Com # 2\n"
                                      + ":" * 34 + "\n" + summary).encode())
        self.assertIn(b"kelbrin", run.stderr)
        self.assertIn(b"No such file or directory", run.stderr)


class FaultTest(ScratchTest):
    """Every way a receiver can fail, each run against its own simulator."""

    def test_receiver_faults(self):
        rng = random.Random(20220210)
        noise = bytes(rng.randrange(256) for _ in range(20000)).replace(b"@@Cb", b"@@cb")
        recording = read_file(MOTO_1)
        broken = b"".join(m[:33] for m in [
            b"@@Cc" + recording[4:33], b"@@@Cb" + recording[37:65], b"@Cb" + recording[70:99],
            b"@@CB" + recording[103:132], b"@ @Cb" + recording[136:164]] * 8)
        replay_dir = self.path("replays")
        os.makedirs(replay_dir)
        files = {"noise": noise, "broken": broken, "mid_page": recording[:10 * 33 + 15]}
        for name, content in files.items():
            with open(os.path.join(replay_dir, name), "wb") as f:
                f.write(content)
        toa_almanac = os.path.join(replay_dir, "toa.txt")
        write_toa_mismatch_almanac(toa_almanac)

        no_data = "No ALMANAC data received, ONCORE attached ??"
        cases = {
            "bad checksum": (["--bad-checksum", "7", YUMA_149], "CRC failure in RCVD Data, please try again !"),
            "pause": (["--pause", "12:7", YUMA_149], no_data),
            "early end page": (["--end-after", "20", YUMA_149], "Did not receive 34 Lines of the Almanac"),
            "extra page": (["--extra-page", YUMA_149], "Too many lines received !!"),
            "no almanac": (["--no-almanac"],
                           "\nNo valid ALMANAC ready yet from RCVR, try again in 1/4 of an hour !!!\n"),
            "silent": (["--silent"], "NO Data detected on COMPORT, GPS Connected ???"),
            "random bytes": (["--replay", os.path.join(replay_dir, "noise")], no_data),
            "broken headers": (["--replay", os.path.join(replay_dir, "broken")], no_data),
            "stops mid-page": (["--replay", os.path.join(replay_dir, "mid_page")],
                               "RS232 Time out - no data - expecting a block !!!"),
            "toa differs": ([toa_almanac], "PRN 5 Toa not equal to week TOA, Almanac not VALID\n"),
            "hang-up": (["--hangup-after", "5", YUMA_149], None),
            "noise between pages": (["--noise", YUMA_149], None),
            "file cannot be created": (["--replay", MOTO_1], None),
        }
        # A folder stands where the YUMA file should go.
        prepare = {"file cannot be created": lambda d: os.mkdir(os.path.join(d, "YUMA148.TXT"))}
        names = list(cases)
        outcomes = in_parallel([
            (lambda n=n: Outcome(self.path(n.replace(" ", "_")), cases[n][0], prepare=prepare.get(n)))
            for n in names])

        for name, run in zip(names, outcomes):
            message = cases[name][1]
            with self.subTest(name):
                if name == "noise between pages":
                    self.assertEqual(run.file("YUMA149.TXT"),
                                     ds.ExpectedFile(ds.yuma_pages(YUMA_149), 2022).content())
                    self.assertEqual(run.status, 0)
                    continue
                self.assertEqual(run.status, 1, run.stdout)
                self.assertFalse(run.exists("GPS.TLE"), "the converter was started")
                if name == "file cannot be created":
                    self.assertEqual(run.stderr, b"Could not write YUMA148.TXT: Is a directory\n")
                    self.assertEqual(run.settings_after, run.settings_before)
                    continue
                if name == "hang-up":
                    self.assertRegex(run.stderr, rb"^Fatal Error ---> COM1 \(/dev/pts/\d+\) hung up")
                    continue
                self.assertEqual(run.stderr, fatal_text(message))
                self.assertEqual(run.settings_after, run.settings_before)
                if name == "toa differs":
                    self.assertEqual(sorted(os.listdir(run.dir)), ["dostrup", "kelbrin", "sim.err", "sim.log",
                                                                   "sim.path"])  # no partial file
                if name in ("pause", "bad checksum"):
                    self.assertGreater(run.stdout.count(b":"), 5)  # pages came before


    def test_signals_restore_the_serial_port(self):
        def interrupted(signal_number):
            directory = self.path("signal%d" % signal_number)
            install(directory, converter=False)
            receiver = ds.Receiver(directory, "--pause", "5:60", YUMA_149)
            try:
                process = subprocess.Popen([os.path.join(directory, "dostrup")], cwd=directory,
                                           env=receiver.env(), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True)
                deadline = time.time() + 30
                while "send page 4" not in receiver.log() and time.time() < deadline:
                    time.sleep(0.05)
                time.sleep(0.2)  # the download now waits for page 5
                process.send_signal(signal_number)
                status = process.wait(timeout=30)
                return status, receiver.settings_before, ds.device_settings(receiver.path)
            finally:
                receiver.stop()

        signals = harness.ENDING_SIGNALS
        for signal_number, (status, before, after) in zip(signals, in_parallel(
                [lambda s=s: interrupted(s) for s in signals])):
            with self.subTest(signal=signal_number):
                self.assertEqual(status, -signal_number)
                self.assertEqual(after, before)


class ScreenTest(ScratchTest):
    """The screen a user sees, in an 80x25 terminal."""

    def start(self, sim_args, args=("1",), clock=CLOCK_2022):
        install(self.dir, converter=False)
        self.receiver = ds.Receiver(self.dir, *sim_args)
        self.addCleanup(self.receiver.stop)
        self.tmux = Tmux([os.path.join(self.dir, "dostrup")] + list(args), cwd=self.dir, clock=clock,
                         env=self.receiver.env())
        self.addCleanup(self.tmux.close)
        return self.tmux

    def test_screen_of_a_download(self):
        tmux = self.start(["--replay", MOTO_1])
        self.assertEqual(tmux.exit_status(timeout=60), 255)  # no converter beside it
        lines = tmux.lines()
        self.assertEqual(lines[1], "        Download MOTOROLA Almanac and convert to a YUMA File - Com # 1")
        self.assertEqual(lines[3], ":" * 34)
        self.assertEqual(lines[5:14], [
            "GPS Almanac Week 148 (8bit) translates in <2022> to Week 148 (10bit)", "",
            "ToA    319488 (secs)        78 (units)", "",
            "Active NAVSTAR Space Vehicles = 32", "",
            "Satellite(s) with NON Zero Health Status",
            "PRN = 11  Health = 255",
            "PRN = 28  Health = 255"])

    def test_fatal_error_screen(self):
        almanac = self.path("toa.txt")
        write_toa_mismatch_almanac(almanac)
        tmux = self.start([almanac])
        tmux.wait_for("Press any key to quit", timeout=60)
        time.sleep(0.5)
        self.assertFalse(os.path.exists(tmux.status_file), "ended without a key")
        lines = tmux.lines()
        self.assertEqual(lines[3], ":" * 34)
        self.assertEqual(lines[5], "")  # the week line was there
        self.assertEqual(lines[7], "ToA    147456 (secs)        36 (units)")
        self.assertEqual(lines[11], "Fatal Error ---> PRN 5 Toa not equal to week TOA, Almanac not VALID")
        self.assertEqual(lines[14], "Press any key to quit")
        tmux.send("q")
        self.assertEqual(tmux.exit_status(), 1)
        self.assertEqual(tmux.cursor(), (1, 16))  # a fresh line below the last text

    def test_key_during_wait_for_data(self):
        tmux = self.start(["--silent"])
        tmux.wait_for("Download MOTOROLA", timeout=30)
        tmux.send("a")
        screen = tmux.wait_for("Press any key to quit")
        self.assertIn("Fatal Error ---> Operator pressed the KEYBOARD, now quitting", screen)
        tmux.send("b")
        self.assertEqual(tmux.exit_status(), 1)

    def test_key_during_download_keeps_pages_so_far(self):
        almanac = data("yuma", "maast_alm_gps_ed259_variant.txt")  # toa 0
        tmux = self.start(["--pause", "10:8", almanac])
        tmux.wait_for(":" * 9, timeout=30)
        tmux.send("k")
        self.assertEqual(tmux.exit_status(timeout=30), 255)
        # The reference page never came: 8-bit week 0, toa 0, and the nine
        # satellites received.
        expected = ds.ExpectedFile(ds.yuma_pages(almanac)[:9], 2022)
        self.assertEqual(expected.name, "YUMA256.TXT")
        self.assertEqual(len(expected.active), 9)
        self.assertEqual(read_file(self.path("YUMA256.TXT")), expected.content())

    def test_clock_year_in_red(self):
        install(self.dir, converter=False)
        tmux = Tmux([os.path.join(self.dir, "dostrup")], cwd=self.dir, clock="2037-01-01 12:00:00")
        self.addCleanup(tmux.close)
        self.assertEqual(tmux.exit_status(), 1)
        screen = tmux.screen(colours=True)
        self.assertIn("\x1b[31mPC Yr has been found to be out of the range the program works.", screen)
        lines = tmux.lines()
        self.assertEqual(lines[2], "Program only works when PC Yr > 1998 and < 2037.")
        self.assertEqual(lines[4], "Maybe your PC clock is wrong, or its time to RETIRE this Program.")


if __name__ == "__main__":
    unittest.main()
