"""What a user meets first on the receiver link and at kelbrin's start: a
receiver unplugged, outputs onto the download's own files, a folder that
takes no file, signals, a silent receiver, a refused put-back, message
names, a GLONASS-only receiver, the values of the RINEX file dostrup --ubx
writes, kelbrin's banner per form, --help and the installed examples. The
real programs in scratch directories; the receiver is ubx_sim replaying a
log on a pseudo-terminal."""

import os
import re
import signal
import subprocess
import time
import unittest

import harness
from harness import ScratchTest, data
import dostrup_support as ds
from test_dostrup import YUMA_149, in_parallel, install, read_file
from test_dostrup_ubx import CLOCK_2020, GLONASS_LOG, M8T_LOG, Run, frames, leftovers, sfrbx_rates

F9P_LOG = data("ubx", "gpsd_ublox-zed-f9p-sfrbx.log")
RINEX = data("rinex", "gnsslibpy_brdc1370.20n")
SP3 = data("sp3", "nga_2015200_cut.sp3")
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
NOBODY = 65534


def rinex_header_date_masked(content):
    """A RINEX file with its PGM / RUN BY / DATE line's date blanked: the
    date is the instant the file was written."""
    masked = re.sub(rb"(?m)^(.{40}).{20}(PGM / RUN BY / DATE *)$", rb"\1" + b"-" * 20 + rb"\2", content)
    assert masked != content
    return masked


def rinex_records(text):
    """{"G03": [values of the record's broadcast orbit lines], ...} of a
    RINEX 4 file: four a line, so that the sixth line's first value (the SV
    accuracy) is [20] and the fifth line's second (Galileo's data sources)
    [17]."""
    records = {}
    for record in text.split("> EPH ")[1:]:
        lines = record.splitlines()
        values = []
        for line in lines[2:]:
            values += [float(line[i:i + 19].replace("D", "E")) if line[i:i + 19].strip() else None
                       for i in range(4, len(line), 19)]
        records[lines[0][:3]] = values
    return records


class NothingLostTest(ScratchTest):
    def test_unplugged_receiver_keeps_what_came(self):
        # The receiver goes away: an M9 after 30 subframes (its almanac is
        # not complete yet), an M8 after 2 (its AID-ALM answers gave the
        # whole almanac, no ephemeris is complete yet). Beside them the same
        # download run to its end, whose files the kept ones must equal.
        def m9_unplugged():
            return Run(self.path("m9"), ["--protocol", "32.01", "--hang-up-after", "30"], args=["--almanac"],
                       converter=False)

        def m8_unplugged():
            return Run(self.path("m8"), ["--hang-up-after", "2"], args=["--almanac"], converter=False)

        def whole():
            return Run(self.path("whole"), [], args=["--almanac"], converter=False)

        m9, m8, full = in_parallel([m9_unplugged, m8_unplugged, whole])
        self.assertEqual(full.status, 255, full.stderr)  # no converter beside it
        for run, count in ((m9, 30), (m8, 2)):
            with self.subTest(subframes=count):
                self.assertIn("hang-up after %d subframes" % count, run.log)
                (capture,) = run.names("UBX*.UBX")
                kept = [capture] + run.names("NAV*.RNX") + run.names("YUMA*")
                self.assertEqual(run.status, 1)
                self.assertEqual(run.stderr.decode(), "dostrup: %s hung up (the device was disconnected); kept "
                                                      "%s\n" % (run.receiver.path, ", ".join(kept)))
                self.assertIn("Wrote %s (" % capture, run.stdout.decode())
                self.assertEqual(leftovers(run.dir), [])
                # The capture holds the subframes sent, whole, in the log's order.
                captured, was_cut = frames(run.file(capture))
                self.assertFalse(was_cut)
                subframes = [p for c, i, p in captured if (c, i) == (2, 0x13)]
                logged = [p for c, i, p in frames(read_file(M8T_LOG))[0] if (c, i) == (2, 0x13)]
                self.assertEqual(len(subframes), count)
                start = logged.index(subframes[0])
                self.assertEqual(subframes, logged[start:start + count])
        # The M9's ephemeris and the M8's almanac are those of the whole download.
        (nav,) = m9.names("NAV*.RNX")
        self.assertIn("Wrote %s (1 ephemerides: G 1)\n" % nav, m9.stdout.decode())
        self.assertIn("The GPS almanac is not complete (", m9.stdout.decode())
        self.assertEqual(m9.names("YUMA*"), [])
        self.assertEqual(rinex_header_date_masked(m9.file(nav)),
                         rinex_header_date_masked(full.file(full.names("NAV*.RNX")[0])))
        self.assertIn("No complete ephemeris: no RINEX file.\n", m8.stdout.decode())
        self.assertEqual(m8.names("YUMA*"), ["YUMA69.TXT"])
        self.assertEqual(m8.file("YUMA69.TXT"), full.file("YUMA69.TXT"))

    def test_outputs_onto_the_downloads_files_are_refused_before_anything_is_sent(self):
        cases = [
            (["--almanac", "-o", "YUMA69.TXT"],
             "the output YUMA69.TXT may be the almanac the download writes (YUMA<week>.TXT)"),
            (["--omm", "./YUMA1023.TXT"],
             "the output ./YUMA1023.TXT may be the almanac the download writes (YUMA<week>.TXT)"),
        ]
        for index, (args, message) in enumerate(cases):
            with self.subTest(args=args):
                directory = self.path("case%d" % index)
                run = Run(directory, [], args=args, converter=False, wait=False)
                try:
                    result = harness.run(run.command, cwd=directory, clock=CLOCK_2020)
                    time.sleep(0.3)
                finally:
                    run.receiver.stop()
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, b"", ("dostrup: %s (see dostrup --help)\n" % message).encode()))
                self.assertNotIn(" rx ", run.receiver.log())  # nothing reached the receiver
                self.assertEqual(sorted(os.listdir(directory)), ["dostrup", "sim.err", "sim.log", "sim.path"])
        # Another name is no clash: the download runs.
        run = Run(self.path("other"), [], args=["--almanac", "-o", "YUMA69.TLE"], converter=False)
        self.assertEqual(run.status, 255, run.stderr)
        self.assertEqual(run.names("YUMA*"), ["YUMA69.TXT"])

    def test_a_folder_that_takes_no_file_is_found_before_the_receiver_is_touched(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run as nobody")
        work = self.path("work")
        run = Run(work, [], args=["--almanac"], converter=False, wait=False)
        try:
            os.chmod(self.dir, 0o755)
            os.chmod(run.receiver.path, 0o666)
            for name in os.listdir(work):
                os.lchown(os.path.join(work, name), NOBODY, NOBODY)
            os.chmod(work, 0o555)
            as_nobody = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
            result = harness.run(as_nobody + run.command, cwd=work, clock=CLOCK_2020)
            time.sleep(0.3)
        finally:
            run.receiver.stop()
            os.chmod(work, 0o755)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (1, b"", ("dostrup: cannot make files in the current folder %s: Permission denied\n"
                                   % work).encode()))
        self.assertNotIn(" rx ", run.receiver.log())
        self.assertEqual(sorted(os.listdir(work)), ["dostrup", "sim.err", "sim.log", "sim.path"])


class ClearLinesTest(ScratchTest):
    def test_a_signal_ends_the_run_with_one_line(self):
        def interrupted(index, signal_number):
            directory = self.path("signal%d" % index)
            run = Run(directory, ["--speed", "6", "--protocol", "32.01"], args=["--almanac"], converter=False,
                      wait=False)
            try:
                process = subprocess.Popen(run.command, cwd=directory, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
                deadline = time.time() + 30
                while run.receiver.log().count("send RXM-SFRBX") < 5 and time.time() < deadline:
                    time.sleep(0.02)
                process.send_signal(signal_number)
                out, err = process.communicate(timeout=30)
                time.sleep(0.3)
                return process.returncode, out, err, run
            finally:
                run.receiver.stop()

        signals = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
        results = in_parallel([lambda i=i, s=s: interrupted(i, s) for i, s in enumerate(signals)])
        for signal_number, (status, out, err, run) in zip(signals, results):
            with self.subTest(signal=signal_number):
                self.assertEqual(status, -signal_number, err)
                kept = run.names("UBX*.UBX") + run.names("NAV*.RNX")
                self.assertEqual(len(kept), 2, os.listdir(run.dir))
                self.assertEqual(run.names("YUMA*"), [])  # the almanac's pages were not all in
                self.assertEqual(err.decode(), "Ended by %s: kept %s\n" % (signal.Signals(signal_number).name,
                                                                           ", ".join(kept)))
                self.assertIn(b"The receiver's output rate is back as it was.", out)
                rates = sfrbx_rates(run.receiver.log())
                self.assertEqual(rates[-1], rates[0])

    def test_a_signal_ends_an_oncore_download_with_one_line(self):
        def interrupted(signal_number):
            directory = self.path("oncore%d" % signal_number)
            install(directory, converter=False)
            receiver = ds.Receiver(directory, "--pause", "5:60", YUMA_149)
            try:
                process = subprocess.Popen([os.path.join(directory, "dostrup")], cwd=directory,
                                           env=receiver.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, start_new_session=True)
                deadline = time.time() + 30
                while "send page 4" not in receiver.log() and time.time() < deadline:
                    time.sleep(0.05)
                time.sleep(0.2)  # the download now waits for page 5
                process.send_signal(signal_number)
                _, err = process.communicate(timeout=30)
                return process.returncode, err, directory
            finally:
                receiver.stop()

        signals = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
        for signal_number, (status, err, directory) in zip(signals, in_parallel(
                [lambda s=s: interrupted(s) for s in signals])):
            with self.subTest(signal=signal_number):
                self.assertEqual(status, -signal_number)
                self.assertEqual(err.decode(), "Ended by %s: no almanac written\n" % signal.Signals(signal_number).name)
                self.assertEqual([name for name in os.listdir(directory) if name.upper().startswith("YUMA")], [])

    def test_silent_receiver_and_refused_put_back(self):
        def silent():
            return Run(self.path("silent"), ["--protocol", "32.01", "--silent-after", "10"], args=["--almanac"],
                       converter=False)

        def refusing():
            return Run(self.path("refusing"), ["--refuse-put-back"], converter=False)

        quiet, refused = in_parallel([silent, refusing])
        # Silent: the wait ends 20 s after the last byte, what came is kept,
        # and the put-back goes unanswered.
        self.assertEqual(quiet.status, 1, quiet.stdout)
        kept = quiet.names("UBX*.UBX") + quiet.names("NAV*.RNX")
        self.assertEqual(len(kept), 2, os.listdir(quiet.dir))
        self.assertEqual(quiet.stderr.decode(),
                         "dostrup: nothing came from the receiver on %s for 20 s; kept %s; the receiver did not "
                         "acknowledge the command that puts its output rate back\n"
                         % (quiet.receiver.path, ", ".join(kept)))
        captured, _ = frames(quiet.file(kept[0]))
        self.assertEqual(sum(1 for c, i, p in captured if (c, i) == (2, 0x13)), 10)
        # ACK-NAK on the put-back says so; the download's files stay.
        self.assertEqual(refused.status, 1, refused.stdout)
        self.assertEqual(refused.stderr.decode(), "dostrup: the receiver refused (ACK-NAK) the command that puts "
                                                  "its output rate back\n")
        self.assertIn("recv CFG-MSG", refused.log)
        self.assertEqual(len(refused.names("UBX*.UBX")), 1)
        self.assertNotIn(b"The receiver's output rate is back as it was.", refused.stdout)

    def test_message_names_in_what_came_back(self):
        # An F9P's log without its subframes: the navigation messages by name.
        run = Run(self.path("f9p"), ["--no-subframes", "--protocol", "27.11"], converter=False, log=F9P_LOG,
                  clock="2019-04-04 12:00:00")
        self.assertEqual(run.status, 1)
        message = run.stderr.decode()
        self.assertRegex(message, r"^dostrup: no RXM-SFRBX from the receiver within 20 s after CFG-VALSET setting "
                                  r"the rate of RXM-SFRBX to 1 on UART1 and UART2 \(RAM layer\) \(ACK-ACK\); what "
                                  r"came back: UBX NAV-DOP \(\d+\), NAV-POSECEF \(\d+\), NAV-PVT \(\d+\), "
                                  r"(NAV-SAT \(\d+\), )?NAV-TIMEGPS \(\d+\), NAV-VELECEF \(\d+\)\n$")
        self.assertNotIn("0x", message)
        self.assertNotIn("UBX UBX", message)

    def test_glonass_only_receiver_counts_and_waits_for_the_glonass_almanac(self):
        # An M10 (no AID-ALM) in Moscow. The log ends with a fifth slot's
        # ephemeris incomplete: the wait ends by --minutes.
        run = Run(self.path("glo"), ["--protocol", "32.01", "--speed", "600"],
                  args=["--almanac", "--baud", "115200", "--minutes", "0.5"], clock="2023-06-28 15:00:00",
                  converter=False, log=GLONASS_LOG)
        self.assertEqual(run.status, 255, run.stderr)  # no converter beside it
        stdout = run.stdout.decode()
        progress = [line for line in stdout.splitlines() if line.startswith("Ephemerides")]
        # Before anything is heard the GPS pages; from the first GLONASS
        # string on, the GLONASS almanac's strings only.
        self.assertTrue(progress[0].startswith("Ephemerides none yet  Almanac 0/34 pages"), progress)
        counts = [int(n) for n in re.findall(r"Almanac (\d+)/48 GLONASS strings", stdout)]
        self.assertGreater(len(counts), 20, stdout)
        self.assertEqual(counts, sorted(counts))
        self.assertEqual(sum(1 for line in progress if "pages" in line), 1, progress)
        self.assertRegex(progress[-1], r"^Ephemerides R 4/5  GLONASS almanac complete  0:\d\d$")
        self.assertIn("Stopped after 0.5 minutes, with what is complete.\n", stdout)
        (capture,) = run.names("UBX*.UBX")
        # The capture holds the strings 6-15 of all 24 slots.
        slots = set()
        for c, i, p in frames(run.file(capture))[0]:
            if (c, i) == (2, 0x13) and p[0] == 6:
                words = [int.from_bytes(p[8 + 4 * k:12 + 4 * k], "little") for k in range(4)]
                string = (words[0] << 53) | (words[1] << 21) | (words[2] >> 11)
                number = (string >> 80) & 0xF
                if 6 <= number <= 15 and number % 2 == 0:
                    slots.add((string >> 72) & 0x1F)
        self.assertEqual(slots, set(range(1, 25)))


def lnav_data(words):
    """The 24 data bits of the ten words of an RXM-SFRBX GPS subframe: each
    32-bit word holds the 30 bits of the broadcast word below the D29 and
    D30 of the word before it; D30 set means the data bits go out inverted
    (IS-GPS-200, 20.3.5.2)."""
    return [((word >> 6) & 0xFFFFFF) ^ (0xFFFFFF if (word >> 30) & 1 else 0) for word in words]


class RinexValuesTest(ScratchTest):
    NOMINAL_URA_M = [2.0, 2.8, 4.0, 5.7, 8.0, 11.3, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192]

    def test_accuracy_and_data_sources_of_the_rinex_file(self):
        # GPS from the NED-M8T's log; Galileo from the F9P's, whose short log
        # leaves the other systems' ephemerides incomplete: its wait ends by
        # --minutes, after the whole log.
        def gps():
            return Run(self.path("m8"), [], converter=False)

        def galileo():
            return Run(self.path("f9p"), ["--protocol", "27.11"], args=["--minutes", "0.25"],
                       clock="2019-04-04 12:00:00", converter=False, log=F9P_LOG)

        m8, f9p = in_parallel([gps, galileo])
        for run in (m8, f9p):
            self.assertEqual(run.status, 255, run.stderr)  # no converter beside it
        # GPS: the nominal URA of the index subframe 1 carries.
        records = rinex_records(m8.file(m8.names("NAV*.RNX")[0]).decode())
        self.assertEqual(sorted(records), ["G03"])
        indices = set()
        for c, i, p in frames(m8.file(m8.names("UBX*.UBX")[0]))[0]:
            if (c, i) == (2, 0x13) and p[0] == 0 and p[1] == 3:
                data = lnav_data([int.from_bytes(p[8 + 4 * k:12 + 4 * k], "little") for k in range(10)])
                if (data[1] >> 2) & 7 == 1:  # subframe 1
                    indices.add((data[2] >> 8) & 0xF)
        self.assertEqual(len(indices), 1)
        self.assertEqual(records["G03"][20], self.NOMINAL_URA_M[indices.pop()])
        # Galileo: the data sources of the pages its words came on, E5b-I
        # (sigId 5) or E1-B (sigId 1).
        records = rinex_records(f9p.file(f9p.names("NAV*.RNX")[0]).decode())
        self.assertEqual(sorted(records), ["E21"])
        signals = set()
        for c, i, p in frames(f9p.file(f9p.names("UBX*.UBX")[0]))[0]:
            if (c, i) == (2, 0x13) and p[0] == 2 and p[1] == 21:
                signals.add(p[2])
        self.assertEqual(records["E21"][17], 517.0 if 5 in signals else 513.0, signals)


class KelbrinOpeningTest(ScratchTest):
    TITLE = "\t\tkelbrin - converts GPS YUMA almanac to TLE file\n"  # without a terminal: no blank lines

    def banner(self, form):
        return ("  Turns %s into NORAD two-line\n"
                "  element sets in GPS.TLE, one set per satellite, for tracking programs.\n" % form)

    def test_every_form_opens_with_its_banner(self):
        self.install_programs("kelbrin")
        kelbrin = self.path("kelbrin")
        cases = [
            ("a SEM almanac", data("sem", "orekit_current_w862.al3")),
            ("a RINEX navigation file", RINEX),
            ("an SP3 precise orbit file", SP3),
            ("a u-blox log", M8T_LOG),
        ]
        for form, source in cases:
            with self.subTest(form=form):
                result = harness.run([kelbrin, source], cwd=self.dir, clock=CLOCK_2020)
                stdout = result.stdout.decode()
                self.assertTrue(stdout.startswith(self.TITLE + self.banner(form)), stdout[:400])
                self.assertNotIn("YUMA<week>.TXT", stdout)

    def test_yuma_banner_is_unchanged(self):
        self.install_programs("kelbrin")
        self.copy_in(os.path.join(SOURCE_DIR, "samples", "YUMA147.TXT"), "YUMA147.TXT")
        result = harness.run([self.path("kelbrin"), "147"], cwd=self.dir, clock="2022-02-06 12:00:00")
        self.assertTrue(result.stdout.decode().startswith(
            self.TITLE +
            "  Turns a GPS almanac in YUMA format, YUMA<week>.TXT, into NORAD two-line\n"
            "  element sets in GPS.TLE, one set per satellite, for tracking programs.\n"
            "  Optional files: KELBRIN.XRF gives catalogue numbers and designators by\n"
            "  PRN; GPS-UTC.OFF gives GPS time minus UTC in whole seconds, e.g. 18.\n"), result.stdout[:500])

    def test_fit_and_identify_that_change_nothing_are_said_once(self):
        self.install_programs("kelbrin")
        kelbrin = self.path("kelbrin")
        rinex = RINEX
        cases = [
            (rinex, ["--fit", "--identify"],
             "--fit and --identify change nothing for a RINEX navigation file: its sets are always fitted and "
             "identified\n"),
            (rinex, ["--fit"], "--fit changes nothing for a RINEX navigation file: its sets are always fitted\n"),
            (M8T_LOG, ["--identify"],
             "--identify changes nothing for a u-blox log: its sets are always identified\n"),
            (M8T_LOG, ["--fit"], None),  # its almanac is fitted only with --fit
        ]
        for source, options, line in cases:
            with self.subTest(source=os.path.basename(source), options=options):
                result = harness.run([kelbrin] + options + [source], cwd=self.dir, clock=CLOCK_2020)
                plain = harness.run([kelbrin, source], cwd=self.dir, clock=CLOCK_2020)
                said = [text for text in result.stdout.decode().splitlines(True) if "changes nothing" in text
                        or "change nothing" in text]
                self.assertEqual(said, [line] if line else [])
                self.assertEqual(result.returncode, plain.returncode)

    def test_help_and_manual_name_every_form(self):
        result = harness.run([harness.program("kelbrin"), "--help"], cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        text = " ".join(result.stdout.decode().split())
        for form in ["YUMA or SEM", "RINEX navigation file (GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC)",
                     "u-blox receiver log", "SP3 precise orbit file"]:
            self.assertIn(form, text)
        with open(os.path.join(SOURCE_DIR, "man", "kelbrin.1")) as f:
            page = f.read()
        name_line = page.split(".SH NAME\n")[1].split("\n")[0].replace("\\-", "-")
        self.assertEqual(name_line, "kelbrin - convert GPS YUMA and SEM almanacs, RINEX navigation files (GPS, "
                                    "GLONASS, Galileo, BeiDou, QZSS, NavIC), u-blox logs and SP3 precise orbit "
                                    "files into NORAD two-line element sets")


class InstalledExamplesTest(ScratchTest):
    def test_manual_examples_name_installed_files(self):
        # Every example file a manual page names under the package's
        # examples folder is one the installation puts there, and the
        # copyright file names it.
        with open(os.path.join(SOURCE_DIR, "install.cmake")) as f:
            install = f.read()
        installed = re.search(r"install\(FILES ([^)]*)DESTINATION \$\{package_doc_dir\}/examples\)", install)
        installed = {os.path.basename(name) for name in installed.group(1).split()}
        with open(os.path.join(SOURCE_DIR, "packaging", "copyright")) as f:
            copyright_text = f.read()
        named = set()
        for page in ("kelbrin", "wimbrell", "dostrup", "oncore_sim", "ubx_sim"):
            with open(os.path.join(SOURCE_DIR, "man", page + ".1")) as f:
                examples = f.read().split(".SH EXAMPLES")[1].split(".SH ")[0].replace("\\-", "-")
            named |= set(re.findall(r"/usr/share/doc/gps-almanac-tle/examples/(\S+)", examples))
            # No example names a bare sample as though it lay in the folder.
            self.assertNotRegex(examples, r"(?<![/\w])(YUMA147\.TXT|gpsd_ublox-ned-m8t-sbfrx3\.log)", page)
        self.assertEqual(named, {"YUMA147.TXT", "nmea.txt", "gpsd_ublox-ned-m8t-sbfrx3.log"})
        self.assertLessEqual(named, installed)
        for name in named:
            self.assertIn("usr/share/doc/gps-almanac-tle/examples/" + name, copyright_text)


if __name__ == "__main__":
    unittest.main()
