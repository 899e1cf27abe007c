"""The console as a Linux user meets it: key waits that cannot hang, the
producer's report still on the screen after the hand-over to kelbrin,
messages that name what the user gave, and the simulator serving an almanac
of the current week so that a download runs on today's clock."""

import datetime
import math
import os
import shutil
import time
import unittest

import dostrup_support as ds
import harness
import kelbrin_support as ks

ALMANAC_2015 = harness.data("yuma", "gpstk_week0819_2015-05.txt")  # GPS week 1843
CAPTURE_2021 = harness.data("nmea", "assembled_week0098_gpalm.txt")  # week field 98
SAMPLE_ALMANAC = os.path.join(os.path.dirname(__file__), "..", "..", "samples", "YUMA147.TXT")
GPS_EPOCH = datetime.datetime(1980, 1, 6, tzinfo=datetime.timezone.utc)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def current_gps_week(now=None):
    now = now or datetime.datetime.now(datetime.timezone.utc)
    return int((now - GPS_EPOCH).total_seconds() + 18) // 604800


def tle_epoch(line1):
    """The UTC instant of a TLE's epoch (columns 19-32 of line 1)."""
    year = 2000 + int(line1[18:20])
    day = float(line1[20:32])
    return datetime.datetime(year, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(days=day - 1)


class TerminalTest(harness.ScratchTest):

    def tmux(self, script, clock=None, env=None):
        """`script` run by sh on an 80x25 terminal, behind a short sleep."""
        screen = harness.Tmux(["sh", "-c", "sleep 0.5; " + script], cwd=self.dir, clock=clock, env=env)
        self.addCleanup(screen.close)
        return screen


class KeyWaits(TerminalTest):
    """A key wait happens only when standard input is a terminal."""

    def test_no_key_wait_without_a_terminal_on_standard_input(self):
        kelbrin = harness.shell_quote(harness.program("kelbrin"))
        wimbrell = harness.shell_quote(harness.program("wimbrell"))
        dostrup = harness.shell_quote(harness.program("dostrup"))
        cases = [
            ("kelbrin, missing almanac", kelbrin + " 149 </dev/null", "Could not open < YUMA149.TXT >"),
            ("kelbrin, TERM=dumb", "TERM=dumb " + kelbrin + " 149 </dev/null", "Could not open < YUMA149.TXT >"),
            ("kelbrin, no week typed", kelbrin + " </dev/null", "No week number: the input has ended."),
            ("wimbrell, no capture", wimbrell + " </dev/null", "Could NOT find file < NMEA.TXT >"),
            ("dostrup, no receiver", dostrup + " --device /nonexistent/tty </dev/null",
             "Fatal Error ---> Cannot open COM1 (/nonexistent/tty)"),
        ]
        for what, script, message in cases:
            with self.subTest(what):
                screen = self.tmux(script, clock=ks.CLOCK_2024)
                # Ends by itself, no key sent; the message and the prompt stay readable.
                self.assertEqual(screen.exit_status(timeout=15), 1)
                text = screen.screen()
                self.assertIn(message, text)
                # kelbrin asks for no key that cannot come; the producers keep their described prompt.
                self.assertEqual("Press any key" in text, not what.startswith("kelbrin"))
                screen.close()

    def test_a_terminal_on_standard_input_still_waits_for_a_key(self):
        screen = self.tmux(harness.shell_quote(harness.program("kelbrin")) + " 149 >out.log",
                           clock=ks.CLOCK_2024)
        # Standard output in a file, the failure on the terminal through
        # standard error; the wait reads the terminal.
        screen.wait_for("Press any key to return to operating system...")
        self.assertIn("      Could not open < YUMA149.TXT >: No such file or directory", screen.screen())
        time.sleep(0.5)
        self.assertFalse(os.path.exists(screen.status_file), "ended without waiting for a key")
        screen.send("x")
        self.assertEqual(screen.exit_status(), 1)
        out = read_file(self.path("out.log"))
        self.assertTrue(out.startswith(b"\t\tkelbrin - converts GPS YUMA almanac to TLE file\n"), out)
        self.assertNotIn(b"Could not open", out)


class HandOverScreen(TerminalTest):
    """After the hand-over kelbrin starts below the producer's text."""

    def test_wimbrell_report_stays_above_kelbrins(self):
        self.install_programs("wimbrell", "kelbrin")
        shutil.copyfile(CAPTURE_2021, self.path("nmea.txt"))
        screen = self.tmux("echo EARLIER OUTPUT; exec ./wimbrell", clock="2021-02-27 12:00:00")
        self.assertEqual(screen.exit_status(), 0)
        rows = screen.lines()
        text = "\n".join(rows)
        self.assertNotIn("EARLIER OUTPUT", text)  # wimbrell clears the screen as before
        wimbrell_row = rows.index("Orbital data for 31 Satellites found.")
        almanac_row = rows.index("Output Almanac file < YUMA98.TXT >")
        title_row = [i for i, row in enumerate(rows) if "kelbrin - converts GPS YUMA almanac" in row][0]
        summary_row = rows.index("End of ALMANAC file reached - Output file = GPS.TLE with 31 satellite(s).")
        self.assertLess(wimbrell_row, almanac_row)
        self.assertLess(almanac_row, title_row)
        self.assertLess(title_row, summary_row)
        self.assertIn("    Week in file = 98, for PC yr < 2021 > translates to week 2146", rows)

    def test_dostrup_report_stays_above_kelbrins_on_todays_clock(self):
        # The simulator moves the bundled almanac to the current week: no
        # faketime, and the download is dated today.
        self.install_programs("dostrup", "kelbrin")
        receiver = ds.Receiver(self.dir, "--this-week", SAMPLE_ALMANAC)
        self.addCleanup(receiver.stop)
        screen = self.tmux("exec ./dostrup --device " + harness.shell_quote(receiver.path))
        self.assertEqual(screen.exit_status(timeout=90), 0, screen.screen())
        rows = screen.lines()
        health_row = rows.index("PRN = 11  Health =  63")
        summary_row = rows.index("End of ALMANAC file reached - Output file = GPS.TLE with 31 satellite(s).")
        self.assertLess(health_row, summary_row)

    def test_kelbrin_typed_by_the_user_still_clears_the_screen(self):
        shutil.copyfile(ALMANAC_2015, self.path("YUMA819.TXT"))
        screen = self.tmux("echo EARLIER OUTPUT; exec " + harness.shell_quote(harness.program("kelbrin")) + " 1843")
        self.assertEqual(screen.exit_status(), 0)
        rows = screen.lines()
        self.assertNotIn("EARLIER OUTPUT", "\n".join(rows))
        self.assertEqual(rows[1], " " * 16 + "kelbrin - converts GPS YUMA almanac to TLE file")


class Messages(harness.ScratchTest):

    def test_week_line_names_where_the_era_came_from(self):
        # A full week given: the clock (2024) plays no part, and the line says so.
        shutil.copyfile(ALMANAC_2015, self.path("almanac.txt"))
        for args, line in [(["almanac.txt", "1843"],
                            b"    Week in file = 819, for full week < 1843 > given translates to week 1843\n"),
                           (["almanac.txt"], b"    Week in file = 819, for PC yr < 2024 > translates to week ")]:
            with self.subTest(args=args):
                result = ks.run_kelbrin(self.dir, args)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn(line, result.stdout)
                self.assertNotIn(b"name form of YUMAx.TXT", result.stdout)

    def test_wimbrell_hands_a_full_week_over_and_kelbrin_names_it(self):
        # A receiver that sends the full week 1843: kelbrin takes the era from
        # the week handed over, not from the clock.
        from test_command_line import with_week
        with open(CAPTURE_2021, "rb") as f:
            self.put("nmea.txt", with_week(f.read(), 1843))
        self.install_programs("wimbrell", "kelbrin")
        result = harness.run([self.path("wimbrell")], cwd=self.dir, clock=ks.CLOCK_2024)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertIn(b"    Week in file = 819, for full week < 1843 > given translates to week 1843\n", result.stdout)


class SimulatorOnTodaysClock(harness.ScratchTest):

    def test_download_of_the_moved_almanac_is_dated_today(self):
        self.install_programs("dostrup", "kelbrin")
        receiver = ds.Receiver(self.dir, "--this-week", SAMPLE_ALMANAC)
        try:
            before = datetime.datetime.now(datetime.timezone.utc)
            result = harness.run([self.path("dostrup"), "--device", receiver.path], cwd=self.dir, timeout=120)
        finally:
            receiver.stop()
        self.assertEqual((result.returncode, result.stderr), (0, b""), result.stdout)
        self.assertIn(("\tDownload MOTOROLA Almanac and convert to a YUMA File - %s\n" % receiver.path).encode(),
                      result.stdout)
        week = current_gps_week(before)
        # The week that ended a moment ago may have been the almanac's.
        names = {"YUMA%d.TXT" % (week % 1024), "YUMA%d.TXT" % ((week - 1) % 1024)}
        self.assertEqual(len(names & set(os.listdir(self.dir))), 1, os.listdir(self.dir))
        sets = ks.element_sets(read_file(self.path("GPS.TLE")))
        self.assertEqual(len(sets), 31)
        # The toa is the current time of week rounded down to 4096 s.
        epoch = tle_epoch(sets[0][1])
        self.assertLessEqual(epoch, before + datetime.timedelta(seconds=1))
        self.assertGreater(epoch, before - datetime.timedelta(seconds=4096 + 60))
        # Same orbits: every satellite keeps its inclination, eccentricity
        # and mean motion (to the page's quantisation).
        original = {int(r["prn"]): r for r in ks.read_almanac(SAMPLE_ALMANAC)}
        for title, _, line2 in sets:
            record = original[int(title[len("GPS PRN="):])]
            self.assertAlmostEqual(float(line2[8:16]), math.degrees(record["i0"]), delta=1e-3)
            self.assertAlmostEqual(int(line2[26:33]) * 1e-7, record["e"], delta=1e-6)
            self.assertAlmostEqual(float(line2[52:63]), 86400 / (2 * math.pi) * math.sqrt(ks.MU / record["sqrt_a"] ** 6),
                                   delta=1e-6)


if __name__ == "__main__":
    unittest.main()
