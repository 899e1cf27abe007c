"""dostrup --ubx end to end: the real dostrup against the u-blox simulator
(ubx_sim) replaying a receiver's log on a pseudo-terminal, in scratch
directories."""

import glob
import os
import re
import signal
import struct
import subprocess
import time
import unittest

import harness
from harness import ScratchTest, data
import dostrup_support as ds
import ubx_support as ux
from test_dostrup import install, in_parallel, read_file
from test_ubx_log import glonass_field

M8T_LOG = data("ubx", "gpsd_ublox-ned-m8t-sbfrx3.log")
GLONASS_LOG = data("ubx", "gpsd_ublox-glo.log")  # an M10 in Moscow, 2023-06-28
CLOCK_2020 = "2020-08-07 12:00:00"
# Fast enough for a test, slow enough that the line (9600 baud) keeps up.
SPEED = "60"


def frames(content):
    """(class, id, payload) of the UBX frames of a byte stream with right
    checksums, and whether the stream ends inside a frame."""
    found, i, cut = [], 0, False
    while True:
        i = content.find(b"\xb5\x62", i)
        if i < 0 or i + 6 > len(content):
            return found, cut or (i >= 0 and i + 6 > len(content))
        length = content[i + 4] | content[i + 5] << 8
        end = i + 8 + length
        if end > len(content):
            return found, True
        a = b = 0
        for byte in content[i + 2:end - 2]:
            a = (a + byte) & 0xFF
            b = (b + a) & 0xFF
        if bytes([a, b]) == content[end - 2:end]:
            found.append((content[i + 2], content[i + 3], content[i + 6:end - 2]))
            i = end
        else:
            i += 1


def sfrbx_rates(log):
    """The six port rates of RXM-SFRBX after each change the simulator logged."""
    return [tuple(int(x) for x in line.split()[3:9]) for line in log.splitlines()
            if " rates RXM-SFRBX " in line]


def leftovers(directory):
    """Files that a run cut short would leave: the new files that replace
    their target whole are hidden ones beside it."""
    return [name for name in os.listdir(directory) if name.startswith(".")]


class Run:
    """One dostrup --ubx run against the simulator, or a started one."""

    def __init__(self, directory, sim_args, args=(), clock=CLOCK_2020, converter=True, wait=True, log=M8T_LOG):
        self.dir = directory
        install(directory, converter)
        self.receiver = ds.Receiver(directory, "--speed", SPEED, *sim_args, log, program="ubx_sim")
        self.command = [os.path.join(directory, "dostrup"), "--ubx", "--device", self.receiver.path] + list(args)
        if wait:
            try:
                result = harness.run(self.command, cwd=directory, clock=clock, timeout=120)
                time.sleep(0.3)  # the simulator logs what it took last
            finally:
                self.receiver.stop()
            self.status, self.stdout, self.stderr = result.returncode, result.stdout, result.stderr
            self.log = self.receiver.log()

    def names(self, pattern):
        return sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.dir, pattern)))

    def file(self, name):
        return read_file(os.path.join(self.dir, name))


class DownloadTest(ScratchTest):
    def check_capture(self, run):
        captures = run.names("UBX*.UBX")
        self.assertEqual(len(captures), 1, os.listdir(run.dir))
        self.assertRegex(captures[0], r"^UBX20200807_1200\d\d\.UBX$")
        captured, cut = frames(run.file(captures[0]))
        self.assertFalse(cut)
        # Every subframe captured is one of the log's, in the log's order.
        logged, _ = frames(read_file(M8T_LOG))
        logged_subframes = [p for c, i, p in logged if (c, i) == (2, 0x13)]
        captured_subframes = [p for c, i, p in captured if (c, i) == (2, 0x13)]
        self.assertGreater(len(captured_subframes), 0)
        start = logged_subframes.index(captured_subframes[0])
        self.assertEqual(captured_subframes, logged_subframes[start:start + len(captured_subframes)])
        return captures[0], captured

    def test_almanac_download_by_cfg_msg(self):
        # An M8 (protocol 18): CFG-MSG, AID-ALM polled, which gives the whole
        # GPS almanac at once; --almanac waits for it.
        run = Run(self.path("m8"), [], args=["--almanac"])
        self.assertEqual(run.stderr, b"", run.stdout)
        capture, captured = self.check_capture(run)
        stdout = run.stdout.decode()
        self.assertIn("Asked for RXM-SFRBX: CFG-MSG setting the rate of RXM-SFRBX to 1 on the current port "
                      "(ACK-ACK)", stdout)
        self.assertIn("The receiver's output rate is back as it was.", stdout)
        self.assertIn("Wrote YUMA69.TXT (", stdout)
        # The rate: off at the start, on for the download on UART1, off again.
        rates = sfrbx_rates(run.log)
        self.assertEqual(rates, [(0, 0, 0, 0, 0, 0), (0, 1, 0, 0, 0, 0), (0, 0, 0, 0, 0, 0)])
        self.assertIn("recv AID-ALM \n", run.log + "\n")
        self.assertEqual(sum(1 for c, i, p in captured if (c, i) == (0x0B, 0x30)), 32)
        # Progress lines in the log of a run without a terminal.
        self.assertIn("\nEphemerides none yet  Almanac 0/34 pages  0:00\n", stdout)
        self.assertRegex(stdout, r"\nEphemerides G 1/1  Almanac complete  0:\d\d\n")

        navs = run.names("NAV*.RNX")
        self.assertEqual(navs, ["NAV" + capture[3:-4] + ".RNX"])
        nav = run.file(navs[0]).decode()
        self.assertTrue(nav.startswith("     4.00           NAVIGATION DATA     G                   "
                                       "RINEX VERSION / TYPE\n"), nav[:200])
        self.assertIn("> EPH G03 LNAV\n", nav)

        yuma = run.file("YUMA69.TXT")
        self.assertEqual(yuma.count(b"\r\nID:"), yuma.count(b"**dostrup** Week 69 almanac"))
        self.assertEqual(yuma.count(b"\r\nID:"), 31)
        # The same almanac as the one collected from the broadcast pages by
        # a receiver that has no AID-ALM (an M9 on).
        pages = Run(self.path("m9"), ["--protocol", "32.01"], args=["--almanac"], converter=False)
        self.assertEqual(pages.status, 255, pages.stderr)
        self.assertNotIn("recv AID-ALM", pages.log)
        self.assertIn(b"Almanac 33/34 pages", pages.stdout)
        self.assertEqual(pages.file("YUMA69.TXT"), yuma)
        # The hand-over: kelbrin took the capture and wrote GPS.TLE.
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertGreater(len(run.file("GPS.TLE")), 0)
        self.assertEqual(leftovers(run.dir), [])

    def test_ephemeris_download_by_items(self):
        # An M9 or newer (protocol 27 on): items in the RAM layer only.
        run = Run(self.path("m9"), ["--protocol", "32.01"], converter=False)
        self.assertEqual(run.status, 255, run.stderr)  # no converter beside it
        self.check_capture(run)
        self.assertIn(b"Could not start the converter", run.stderr)
        layers = re.findall(r"layers (0x[0-9a-f]+)", run.log)
        self.assertEqual(layers, ["0x01", "0x01"])  # set, then put back: RAM only
        self.assertEqual(sfrbx_rates(run.log), [(0, 0, 0, 0, 0, 0), (0, 1, 1, 0, 0, 0), (0, 0, 0, 0, 0, 0)])
        self.assertNotIn("recv AID-ALM", run.log)
        self.assertEqual(len(run.names("NAV*.RNX")), 1)
        self.assertEqual(run.names("YUMA*"), [])  # no --almanac: not waited for

    def test_glonass_ephemerides_in_the_rinex_file(self):
        # The download ends as the last slot's string 4 comes: the four
        # slots' ephemerides are dated by the week (no string 5 yet).
        run = Run(self.path("glo"), [], clock="2023-06-28 15:00:00", converter=False, log=GLONASS_LOG)
        self.assertEqual(run.status, 255, run.stderr)  # no converter beside it
        (nav,) = run.names("NAV*.RNX")
        self.assertIn("Wrote %s (4 ephemerides: R 4)" % nav, run.stdout.decode())
        text = run.file(nav).decode()
        self.assertTrue(text.startswith("     4.00           NAVIGATION DATA     R "), text[:80])
        records = {}
        for record in text.split("> EPH ")[1:]:
            lines = record.splitlines()
            self.assertRegex(lines[0], r"^R\d\d FDMA$")
            values = [float(line[i:i + 19]) for line in lines[1:] for i in range(23 if line[0] == "R" else 4,
                                                                                  len(line), 19)]
            records[int(lines[0][1:3])] = (lines[1][4:23], values)
        self.assertEqual(sorted(records), [2, 3, 11, 12])
        # Each record against the strings 1-4 of the capture, decoded here
        # from the ICD's table (GLONASS ICD 5.1, section 4.4).
        strings = {}
        for _, cls, mid, payload in ux.frames(run.file("UBX" + nav[3:-4] + ".UBX")):
            if (cls, mid) == (0x02, 0x13) and payload[0] == 6:
                w = struct.unpack_from("<4I", payload, 8)
                string = (w[0] << 53) | (w[1] << 21) | (w[2] >> 11)
                strings.setdefault((payload[1], w[3]), {})[glonass_field(string, 84, 81)] = string
        checked = 0
        for frame in strings.values():
            if not all(n in frame for n in (1, 2, 3, 4)):
                continue
            s1, s2, s3, s4 = (frame[n] for n in (1, 2, 3, 4))
            epoch, v = records[glonass_field(s4, 15, 11)]
            tb = glonass_field(s2, 76, 70) * 15 - 180  # minutes of the UTC day
            self.assertEqual(epoch, "2023 06 28 %02d %02d 00" % divmod(tb, 60))
            tk = glonass_field(s1, 76, 72) * 3600 + glonass_field(s1, 71, 66) * 60 + glonass_field(s1, 65, 65) * 30
            expected = [-glonass_field(s4, 80, 59, True) * 2.0 ** -30, glonass_field(s3, 79, 69, True) * 2.0 ** -40,
                        3 * 86400 + tk - 3 * 3600]  # a Wednesday
            for s in (s1, s2, s3):
                expected += [glonass_field(s, 35, 9, True) * 2.0 ** -11, glonass_field(s, 64, 41, True) * 2.0 ** -20,
                             glonass_field(s, 40, 36, True) * 2.0 ** -30, None]
            p, p1, p2, p3 = (glonass_field(s3, 67, 66), glonass_field(s1, 78, 77), glonass_field(s2, 77, 77),
                             glonass_field(s3, 80, 80))
            status = p | p1 << 2 | p2 << 4 | p3 << 5 | glonass_field(s4, 34, 34) << 6 | glonass_field(s4, 10, 9) << 7
            expected += [status, glonass_field(s4, 58, 54, True) * 2.0 ** -30, glonass_field(s4, 33, 30),
                         glonass_field(s3, 65, 65) << 2]
            self.assertEqual(len(v), len(expected))
            for got, want in zip(v, expected):
                if want is not None:
                    self.assertAlmostEqual(got, want, delta=abs(want) * 1e-12)
            checked += 1
        self.assertEqual(checked, 4)
        # kelbrin reads the file's GLONASS records; an hour of them (one tb
        # each) is too short a span for a set.
        install(run.dir, True)
        result = harness.run([os.path.join(run.dir, "kelbrin"), nav], cwd=run.dir, clock="2023-06-28 15:00:00")
        out = result.stdout.decode()
        self.assertIn("ephemerides read: GLONASS FDMA 4", out)
        self.assertIn("GLO PRN=03 left out: its ephemerides cover 1.0 h, less than 2 h", out)

    def test_rate_found_on_is_put_back(self):
        # A receiver that already sent the subframes keeps sending them.
        run = Run(self.path("on"), ["--sfrbx-rate", "3"], converter=False)
        self.assertEqual(sfrbx_rates(run.log)[0], (0, 3, 0, 0, 0, 0))
        self.assertEqual(sfrbx_rates(run.log)[-1], (0, 3, 0, 0, 0, 0))


class ScreenTest(ScratchTest):
    def test_progress_line_is_rewritten_in_place(self):
        # An M9 on (no AID-ALM): the almanac comes page by page.
        run = Run(self.dir, ["--speed", "20", "--protocol", "32.01"], args=["--almanac"], converter=False, wait=False)
        self.addCleanup(run.receiver.stop)
        settings_before = ds.device_settings(run.receiver.path)
        tmux = harness.Tmux(run.command, cwd=self.dir, clock=CLOCK_2020)
        self.addCleanup(tmux.close)
        tmux.wait_for("Almanac 10/34 pages", timeout=60)
        self.assertEqual(sum(1 for line in tmux.lines() if line.startswith("Ephemerides")), 1)
        self.assertEqual(tmux.exit_status(timeout=90), 255)  # no converter beside it
        lines = [line for line in tmux.lines() if line]
        progress = [line for line in lines if line.startswith("Ephemerides")]
        self.assertEqual(len(progress), 1, lines)
        self.assertRegex(progress[0], r"^Ephemerides G 1/1  Almanac complete  0:\d\d$")
        # The line after it starts on a row of its own.
        self.assertEqual(lines[lines.index(progress[0]) + 1], "The receiver's output rate is back as it was.")
        self.assertEqual(ds.device_settings(run.receiver.path), settings_before)


    def test_key_ends_the_wait_with_what_is_complete(self):
        run = Run(self.dir, ["--speed", "6", "--protocol", "32.01"], args=["--almanac"], converter=False, wait=False)
        self.addCleanup(run.receiver.stop)
        tmux = harness.Tmux(run.command, cwd=self.dir, clock=CLOCK_2020)
        self.addCleanup(tmux.close)
        tmux.wait_for("Almanac 3/34 pages", timeout=60)
        tmux.send("x")
        self.assertEqual(tmux.exit_status(timeout=30), 255)
        screen = tmux.screen()
        self.assertIn("Stopped by a key, with what is complete.", screen)
        self.assertIn("The receiver's output rate is back as it was.", screen)
        self.assertEqual(len(run.names("NAV*.RNX")), 1)
        self.assertEqual(run.names("YUMA*"), [])  # the almanac was not complete
        rates = sfrbx_rates(run.receiver.log())
        self.assertEqual(rates[-1], rates[0])


class FaultTest(ScratchTest):
    def test_receiver_faults(self):
        cases = [
            (["--no-ack"], "dostrup: no answer from the u-blox receiver on %s to MON-VER (3 tries, 2 s each); "
                           "what came back: nothing\n"),
            (["--no-subframes"], "dostrup: no RXM-SFRBX from the receiver within 20 s after CFG-MSG setting the "
                                 "rate of RXM-SFRBX to 1 on the current port (ACK-ACK); what came back: UBX "
                                 "AID-ALM (32)\n"),
        ]

        def one(index, sim_args):
            return Run(self.path("fault%d" % index), sim_args, converter=False)

        runs = in_parallel([lambda i=i, c=c: one(i, c[0]) for i, c in enumerate(cases)])
        for (sim_args, message), run in zip(cases, runs):
            with self.subTest(sim=sim_args):
                self.assertEqual(run.status, 1)
                self.assertEqual(run.stderr.decode(), message.replace("%s", run.receiver.path))
                self.assertEqual(run.names("*.UBX") + run.names("*.RNX") + run.names("YUMA*"), [])
                rates = sfrbx_rates(run.log)
                self.assertEqual(rates[-1], rates[0])

    def test_signals_keep_the_capture_and_put_the_rate_back(self):
        # (signal, simulator's options, what its log shows before the signal)
        moments = [
            (signal.SIGINT, ["--no-ack"], "recv MON-VER"),  # still asking, nothing received
            (signal.SIGTERM, [], "send RXM-SFRBX"),          # subframes coming in
            (signal.SIGHUP, [], "send RXM-SFRBX"),
            (signal.SIGUSR1, [], "send RXM-SFRBX"),
        ]

        def interrupted(index, signal_number, sim_args, moment):
            directory = self.path("signal%d" % index)
            run = Run(directory, ["--speed", "6", "--protocol", "32.01"] + sim_args, args=["--almanac"],
                      converter=False, wait=False)
            try:
                process = subprocess.Popen(run.command, cwd=directory, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
                deadline = time.time() + 30
                while moment not in run.receiver.log() and time.time() < deadline:
                    time.sleep(0.02)
                time.sleep(0.3)
                process.send_signal(signal_number)
                out, err = process.communicate(timeout=30)
                time.sleep(0.3)
                return process.returncode, out, err, run
            finally:
                run.receiver.stop()

        results = in_parallel([lambda i=i, m=m: interrupted(i, *m) for i, m in enumerate(moments)])
        for (signal_number, _, moment), (status, out, err, run) in zip(moments, results):
            with self.subTest(signal=signal_number, moment=moment):
                self.assertEqual(status, -signal_number, err)
                self.assertEqual(leftovers(run.dir), [])
                log = run.receiver.log()
                rates = sfrbx_rates(log)
                self.assertEqual(rates[-1], rates[0])
                captures = run.names("UBX*.UBX")
                if moment == "recv MON-VER":
                    self.assertEqual(captures, [])  # nothing came: nothing to keep
                    continue
                self.assertEqual(len(captures), 1)
                captured, cut = frames(run.file(captures[0]))
                self.assertFalse(cut)
                if moment == "send RXM-SFRBX":
                    self.assertIn((2, 0x13), [(c, i) for c, i, _ in captured])
                    self.assertIn(b"The receiver's output rate is back as it was.", out)


class CommandLineTest(ScratchTest):
    def test_wrong_ubx_command_lines(self):
        install(self.dir, converter=False)
        cases = [
            (["--almanac"], "--almanac goes with --ubx"),
            (["--ubx", "1"], "--ubx takes no PORT or QUIT-MODE (the receiver is --device PATH)"),
            (["--ubx", "--baud", "1234"], "--baud 1234 is not a serial rate (4800, 9600, 19200, 38400, 57600, "
                                          "115200...)"),
            (["--ubx", "--minutes", "0"], "--minutes 0 is not a number of minutes from 0 to 1440"),
            # The converter's outputs are neither the receiver nor one the other.
            (["--ubx", "--device", "dostrup", "-o", "./dostrup"],
             "the output ./dostrup is the same file as the receiver dostrup"),
            (["--ubx", "-o", "a.tle", "--omm", "./a.tle"], "the output ./a.tle is the same file as the output a.tle"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = harness.run([os.path.join(self.dir, "dostrup")] + args, cwd=self.dir)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, b"", ("dostrup: %s (see dostrup --help)\n" % message).encode()))

    def test_missing_device(self):
        install(self.dir, converter=False)
        result = harness.run([os.path.join(self.dir, "dostrup"), "--ubx", "--device", "/nonexistent/ttyACM7"],
                             cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"dostrup: Cannot open /nonexistent/ttyACM7: No such file or directory\n")
        self.assertEqual(os.listdir(self.dir), ["dostrup"])


if __name__ == "__main__":
    unittest.main()
