"""kelbrin as a user meets it: the real program in a scratch directory,
GPS.TLE byte for byte, exit statuses, real almanacs checked against sgp4,
bad input, and the screen in tmux."""

import math
import os
import random
import signal
import termios
import time
import unittest

import harness
import kelbrin_support as ks

REAL_ALMANACS = ks.REAL_ALMANACS


class KelbrinTest(harness.ScratchTest):
    # The name lines assert_sound_tle accepts.
    set_names = r"^GPS PRN="

    def run_kelbrin(self, args=("261",), clock=ks.CLOCK_2024, stdin=b""):
        result = ks.run_kelbrin(self.dir, args, clock=clock, stdin=stdin)
        for mark in ks.SANITIZER_MARKS:
            self.assertNotIn(mark, result.stderr, result.stderr.decode("latin-1"))
        return result

    def assert_sound_tle(self, tle_bytes):
        """Whole sets, checksums right, no inf or nan anywhere."""
        sets = ks.element_sets(tle_bytes)
        for name, line1, line2 in sets:
            self.assertRegex(name, self.set_names)
            for line, number in ((line1, "1"), (line2, "2")):
                self.assertEqual(line[0], number)
                self.assertEqual(int(line[-1]), ks.tle_checksum(line), line)
                self.assertNotRegex(line.lower(), r"inf|nan")
        return sets


class WorkedExample(KelbrinTest):

    def test_worked_example_byte_for_byte_with_its_report(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE)
        # Without a terminal every text is a whole line on standard output,
        # no blank line, no CR, no control code; nothing failed, so standard
        # error stays empty. The hints belong to the week prompt only.
        log = result.stdout.decode()
        self.assertTrue(log.startswith("\t\tkelbrin - converts GPS YUMA almanac to TLE file\n  Turns a GPS"), log)
        self.assertTrue(log.endswith(
            "    Week in file = 261, for PC yr < 2024 > translates to week 2309\n"
            "   GPS Ref EPOCH = Thu Apr 11 16:38:24 2024   (+18.00 secs to UTC)\n"
            "         TLE REF = 24102.69312500\n"
            "End of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s).\n"), log)
        self.assertNotRegex(log, "\r|\x1b|\x07|\n\\s*\n|USCG|name form")
        self.assertEqual(result.stderr, b"")

    def test_cross_reference_and_offset_file(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        self.put("kelbrin.xrf", "07 12345U 98765B   PRN seven\r\n")
        self.put("GPS-UTC.OFF", "18\r\n")
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE_XRF_18)
        self.assertIn(b"(+18.00 secs to UTC)", result.stdout)
        self.assertNotIn(b"leap-second list", result.stdout)

    def test_an_offset_file_that_disagrees_with_the_leap_seconds_wins_and_is_named(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE + ks.record_for_prn(8))
        self.put("GPS-UTC.OFF", "13\n")
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0)
        console = result.stdout.decode()
        self.assertIn("(+13.00 secs to UTC)\n         TLE REF = 24102.69318287\n"
                      "   GPS-UTC.OFF gives +13 secs, the leap-second list +18 secs: the file's value is used\n",
                      console)
        self.assertEqual(console.count("leap-second list"), 1)
        sets = ks.element_sets(self.read("GPS.TLE"))
        self.assertEqual([line1[18:32] for _, line1, _ in sets], ["24102.69318287"] * 2)

    def test_record_layouts_of_both_producers_read_alike(self):
        # Lower-case keywords and LF line ends; the report comes only once.
        lower = ks.WORKED_EXAMPLE.replace("\r\n", "\n").replace("ID:", "id:").replace("week:", "WEEK:")
        self.put("yuma261.txt", ks.WORKED_EXAMPLE + ks.record_for_prn(8) + lower)
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0)
        sets = self.assert_sound_tle(self.read("GPS.TLE"))
        self.assertEqual([s[0] for s in sets], ["GPS PRN=07", "GPS PRN=08", "GPS PRN=07"])
        self.assertEqual(result.stdout.count(b"TLE REF"), 1)
        self.assertIn(b"GPS.TLE with 3 satellite(s).\n", result.stdout)


class RealAlmanacs(KelbrinTest):
    """Each set must load in sgp4 and put the satellite where the almanac
    itself puts it at its time of applicability; its epoch must be that
    instant in UTC, and its elements on a plain Kepler orbit must give the
    almanac's position to the rounding of the printed digits."""

    def test_real_almanacs_agree_with_sgp4(self):
        for name, week, full_week, clock, offset in REAL_ALMANACS:
            with self.subTest(name):
                for old in os.listdir(self.dir):
                    os.unlink(self.path(old))
                self.copy_in(harness.data("yuma", name), "YUMA%d.TXT" % week)
                result = self.run_kelbrin(args=(str(week),), clock=clock)
                self.assertEqual(result.returncode, 0, result.stderr.decode("latin-1"))
                records = ks.read_almanac(harness.data("yuma", name))
                sets = self.assert_sound_tle(self.read("GPS.TLE"))
                self.assertEqual(len(sets), len(records))
                sgp4_bound = 150.0 if "qzss" in name else 50.0
                for record, (title, line1, line2) in zip(records, sets):
                    self.assertEqual(title, "GPS PRN=%02d" % record["prn"])
                    expected, jd = ks.almanac_position_teme(record, full_week, offset)
                    self.assertAlmostEqual(ks.tle_epoch_julian(line1), jd[0] + jd[1], delta=2e-8)
                    kepler = math.dist(expected, ks.kepler_position_of_tle(line2))
                    self.assertLess(kepler, 1.0, "PRN %d: %.3f km\n%s" % (record["prn"], kepler, line2))
                    error, position = ks.sgp4_position(line1, line2, jd)
                    self.assertEqual(error, 0, line2)
                    distance = math.dist(expected, position)
                    self.assertLess(distance, sgp4_bound,
                                    "PRN %d: %.1f km\n%s\n%s" % (record["prn"], distance, line1, line2))
                self.assertIn(("GPS.TLE with %d satellite(s).\n" % len(records)).encode(), result.stdout)
                # QZSS records (PRN 193..202) are named once, in yellow on a screen.
                self.assertEqual(result.stdout.count(b"are QZSS satellites"), 1 if "qzss" in name else 0)

    def test_a_wrong_offset_or_week_is_caught_by_the_check(self):
        # The check itself must be able to fail: the same file under a wrong
        # clock (other era) or a model offset far from the truth moves the
        # satellite by far more than 50 km.
        name, week, full_week, clock, offset = REAL_ALMANACS[8]
        self.copy_in(harness.data("yuma", name), "YUMA%d.TXT" % week)
        self.put("GPS-UTC.OFF", "-60\n")
        self.assertEqual(self.run_kelbrin(args=(str(week),), clock=clock).returncode, 0)
        record = ks.read_almanac(self.path("YUMA%d.TXT" % week))[0]
        title, line1, line2 = ks.element_sets(self.read("GPS.TLE"))[0]
        expected, jd = ks.almanac_position_teme(record, full_week, offset)
        self.assertGreater(math.dist(expected, ks.sgp4_position(line1, line2, jd)[1]), 200.0)


class StatusesAndFiles(KelbrinTest):

    def test_clock_years(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        self.put("GPS.TLE", b"earlier output\r\n")
        for clock in ("1998-12-30 12:00:00", "2037-01-02 12:00:00"):
            with self.subTest(clock):
                result = self.run_kelbrin(clock=clock)
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"PC Yr has been found to be out of the range the program works.", result.stderr)
                self.assertIn(b"Maybe your PC clock is wrong, or its time to RETIRE this Program.", result.stderr)
                self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")
        os.unlink(self.path("GPS.TLE"))
        self.assertEqual(self.run_kelbrin(clock="2037-01-02 12:00:00").returncode, 1)
        self.assertFalse(os.path.exists(self.path("GPS.TLE")))
        # Week 261 with these clocks: 1285 (2004) in 1999, and unchanged
        # (1985) in 2036.
        for clock, day in (("1999-01-02 12:00:00", b"04239.69"), ("2036-12-30 12:00:00", b"85010.69")):
            with self.subTest(clock):
                result = self.run_kelbrin(clock=clock)
                self.assertEqual(result.returncode, 0)
                self.assertIn(b" 00  0  0 " + day, self.read("GPS.TLE"))

    def test_missing_almanac_leaves_existing_output_untouched(self):
        self.put("GPS.TLE", b"earlier output\r\n")
        result = self.run_kelbrin(args=("62",))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"      Could not open < YUMA62.TXT >", result.stderr)
        # No key can come from a pipe: no prompt for one.
        self.assertNotIn(b"Press any key", result.stderr + result.stdout)
        self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")
        # The GPS.TLE that the start-up check makes goes again with the failed run.
        os.unlink(self.path("GPS.TLE"))
        self.assertEqual(self.run_kelbrin(args=("62",)).returncode, 1)
        self.assertFalse(os.path.lexists(self.path("GPS.TLE")))

    def test_output_that_cannot_be_written(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        os.mkdir(self.path("GPS.TLE"))
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"  Could not open GPS.TLE", result.stderr)
        self.assertNotIn(b"USCG", result.stdout + result.stderr)
        os.rmdir(self.path("GPS.TLE"))
        if os.path.exists("/dev/full"):
            os.symlink("/dev/full", self.path("GPS.TLE"))
            result = self.run_kelbrin()
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"Could not write GPS.TLE", result.stderr)

    def test_week_from_argument_or_prompt(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        prompt = b"Please enter week number (only) of Yuma file to convert > "
        cases = [
            (("261x",), b"", 0, False),
            (("4096",), b"261\n", 0, True),
            (("-5",), b" 261\n", 0, True),
            (("+5",), b"261abc\n", 0, True),
            ((" 5",), b"+261\n", 0, True),
            ((), b"261\n", 0, True),
        ]
        for args, answer, status, prompted in cases:
            with self.subTest(args=args, answer=answer):
                result = self.run_kelbrin(args=args, stdin=answer)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(prompt in result.stdout, prompted)
                # The hints come with the prompt, and only with it.
                self.assertEqual(b"File must have name form of YUMAx.TXT" in result.stdout, prompted)
                self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE)

    def test_answers_without_digits_mean_week_0_and_bad_weeks_are_refused(self):
        self.put("YUMA0.TXT", ks.record_for_prn(3, week=0))
        for answer in (b"\n", b"abc\n", b"abc"):
            with self.subTest(answer=answer):
                result = self.run_kelbrin(args=(), stdin=answer)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(ks.element_sets(self.read("GPS.TLE"))[0][0], "GPS PRN=03")
        self.put("GPS.TLE", b"earlier output\r\n")
        for answer in (b"1024\n", b"-1\n"):
            with self.subTest(answer=answer):
                result = self.run_kelbrin(args=(), stdin=answer)
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"  Week Number must >= 0 and < 1024, please try again...", result.stderr)
                self.assertNotIn(b"Press any key", result.stderr + result.stdout)
                self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")
        # End of input at the prompt is no answer: YUMA0.TXT is not converted.
        result = self.run_kelbrin(args=(), stdin=b"")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"  No week number: the input has ended.", result.stderr)
        self.assertNotIn(b"End of ALMANAC", result.stdout)
        self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")

    def test_file_without_records(self):
        self.put("YUMA261.TXT", "GPS Almanac Week 5 (8bit) translates in <2024> to Week 261 (10bit) \r\n\r\n")
        self.put("GPS.TLE", b"earlier output\r\n")
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"No < ID: > found, assume file is not valid YUMA format..\n"
                                        b"GPS.TLE has been left as it was.\n")
        self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")

    def test_incomplete_last_record(self):
        cut = ks.record_for_prn(8)
        cut = cut[:cut.index("week:")]
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE + cut)
        self.put("GPS.TLE", b"earlier output\r\n")
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        # The summary counts the sets written, not the records begun; the
        # failure lines are all that standard error holds.
        self.assertTrue(result.stdout.endswith(b"End of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s).\n"))
        self.assertEqual(result.stderr, b"NO < week > keyword found for PRN 8 ...\nOutput data INVALID !!!\n"
                                        b"GPS.TLE has been left as it was.\n")
        self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")

    def test_missing_week_line_before_another_record_is_a_corrupted_file(self):
        first = ks.WORKED_EXAMPLE
        first = first[:first.index("week:")]
        self.put("YUMA261.TXT", ks.record_for_prn(5) + first + ks.record_for_prn(8))
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"Could not find <:> with <week> in ALMANAC FILE\nPerhaps the ALMANAC File is corrupted !!",
                      result.stderr)
        self.assertFalse(os.path.lexists(self.path("GPS.TLE")))  # the file start-up made is gone

    def test_record_without_a_keyword_is_refused_alone(self):
        # Searches stay inside the record: the next satellite keeps its own
        # values and its set.
        for keyword in ("Mean Anom", "SQRT"):
            with self.subTest(keyword):
                first = ks.WORKED_EXAMPLE
                line = first.index(keyword)
                first = first[:line] + first[first.index("\r\n", line) + 2:]
                self.put("YUMA261.TXT", first + ks.record_for_prn(8) + ks.record_for_prn(9))
                result = self.run_kelbrin()
                self.assertEqual(result.returncode, 1)
                shown = "NO < SQRT(A) >" if keyword == "SQRT" else "NO < Mean Anom >"
                self.assertEqual(result.stderr, ("%s keyword found for PRN 7 ...\n" % shown).encode())
                self.assertIn(b"End of ALMANAC file reached - Output file = GPS.TLE with 2 satellite(s).\n",
                              result.stdout)
                sets = self.assert_sound_tle(self.read("GPS.TLE"))
                self.assertEqual([s[0] for s in sets], ["GPS PRN=08", "GPS PRN=09"])
                self.assertEqual(sets[0][2][7:68], ks.WORKED_EXAMPLE_TLE.split(b"\r\n")[2][7:68].decode())


class BadInput(KelbrinTest):

    def sets_written(self):
        """The sets in GPS.TLE; none when there is no file."""
        if not os.path.exists(self.path("GPS.TLE")):
            return []
        return self.assert_sound_tle(self.read("GPS.TLE"))

    def test_values_that_make_no_valid_set_refuse_their_record(self):
        # Each case: the damaged record between two good ones, and the
        # message; the good ones are written, the run ends with status 1.
        cases = [
            ("zero SQRT(A)", ks.example_with(SQRT="           0.000000"), "SQRT(A)", "0.000000"),
            ("SQRT(A) without a number", ks.example_with(SQRT=" abc"), "SQRT(A)", "abc"),
            ("SQRT(A) of 1", ks.example_with(SQRT="  1.0"), "SQRT(A)", "1.0"),
            ("negative SQRT(A)", ks.example_with(SQRT=" -5153.6"), "SQRT(A)", "-5153.6"),
            ("tiny SQRT(A)", ks.example_with(SQRT="  1.0E-120"), "SQRT(A)", "1.0E-120"),
            ("eccentricity of 1", ks.example_with(Eccentricity="  1.0"), "Eccentricity:", "1.0"),
            ("eccentricity rounding to 1", ks.example_with(Eccentricity="  0.99999996"), "Eccentricity:",
             "0.99999996"),
            ("negative eccentricity", ks.example_with(Eccentricity=" -0.5"), "Eccentricity:", "-0.5"),
            ("inclination of 1E300", ks.example_with(Orbital_Incl="  1E300"), "Orbital Incl", "1E300"),
            ("inclination of 7 rad", ks.example_with(Orbital_Incl="  7.0"), "Orbital Incl", "7.0"),
            ("overflowing exponent", ks.example_with(Orbital_Incl="  9.9E+999"), "Orbital Incl", "9.9E+999"),
            ("wide angle", ks.example_with(Mean_Anom="  123456.0"), "Mean Anom", "123456.0"),
            ("huge angle", ks.example_with(Argument_of_Perig="  5.0E+300"), "Argument of Perig", "5.0E+300"),
            ("node without a number", ks.example_with(Right_Ascen_at="  -"), "Right Ascen at", "-"),
            ("time beyond the week", ks.example_with(Time_of_App="  604800.0"), "Time of App", "604800.0"),
            ("negative time", ks.example_with(Time_of_App=" -1000"), "Time of App", "-1000"),
            ("negative week", ks.example_with(week="  -1"), "week", "-1"),
            ("huge week", ks.example_with(week="  99999999999999999999"), "week", "99999999999999999999"),
            ("epoch in 2057", ks.example_with(week="  4030"), "week", "4030"),
            ("NUL byte in a value", ks.example_with(Mean_Anom=" -0.24\x0068013579E+001"), "Mean Anom",
             "-0.24?68013579E+001"),
            ("long value text", ks.example_with(Mean_Anom="  x" + "9" * 40), "Mean Anom", "x" + "9" * 19),
        ]
        for what, record, keyword, shown in cases:
            with self.subTest(what):
                self.put("YUMA261.TXT", ks.record_for_prn(5) + record + ks.record_for_prn(20))
                result = self.run_kelbrin()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, ("BAD < %s > value %s for PRN 7 ...\n" % (keyword, shown)).encode())
                self.assertIn(b"End of ALMANAC file reached - Output file = GPS.TLE with 2 satellite(s).\n",
                              result.stdout)
                self.assertEqual([s[0] for s in self.sets_written()], ["GPS PRN=05", "GPS PRN=20"])

    def test_prn_outside_1_to_32767_and_all_records_refused(self):
        for prn in ("100000", "0", "65543"):
            with self.subTest(prn):
                self.put("YUMA261.TXT", ks.WORKED_EXAMPLE.replace("ID:                         07", "ID: " + prn))
                result = self.run_kelbrin()
                self.assertEqual(result.returncode, 1)
                self.assertIn(("BAD < ID: > value %s for PRN %s ..." % (prn, prn)).encode(), result.stderr)
                # Records there were, so the summary says how many sets: none.
                self.assertIn(b"End of ALMANAC file reached - Output file = GPS.TLE with 0 satellite(s).\n",
                              result.stdout)
                self.assertEqual(self.sets_written(), [])

    def test_values_at_their_limits_still_convert(self):
        # An eccentricity that rounds to 9999999 is read, but SGP4/SDP4
        # refuses the set (see test_wrong_values); 0.95 is the highest here.
        record = ks.example_with(SQRT="  20000.0", Eccentricity="  0.95", Orbital_Incl="  3.14159",
                                 Mean_Anom=" -6.2831", Time_of_App="  604799.0", week="  0")
        self.put("YUMA261.TXT", record)
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0, result.stderr)
        (title, line1, line2), = self.sets_written()
        self.assertEqual(line2[26:33], "9500000")
        self.assertEqual(line2[52:63], " 0.03431728")

    def test_long_lines_and_values_beyond_column_189(self):
        # A value far into its line is read whole; a line of more than 4096
        # bytes refuses its record, and is passed over in front of the first.
        far = ks.WORKED_EXAMPLE.replace("SQRT(A)  (m 1/2):           5153.654300",
                                        "SQRT(A)  (m 1/2):" + " " * 300 + "5153.654300")
        self.put("YUMA261.TXT", far)
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE)

        long_line = "x" * 5000 + "ID: 3\r\n"
        damaged = ks.record_for_prn(8).replace("Health:", long_line + "Health:")
        self.put("YUMA261.TXT", long_line + "\r\n" + ks.WORKED_EXAMPLE + damaged + ks.record_for_prn(9))
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"Line 20 is longer than 4096 bytes: no element set for PRN 8 ...\n")
        self.assertEqual([s[0] for s in self.sets_written()], ["GPS PRN=07", "GPS PRN=09"])

    def test_malformed_cross_reference_lines_are_named_and_give_no_entry(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE + ks.record_for_prn(8))
        self.put("KELBRIN.XRF", "08 23456U 99001A\r\n07 12345U 98-65B   bad designator\r\nno PRN here\r\n")
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b'KELBRIN.XRF line 2 is not of the form "05 12345U 99001A": its PRN gets no entry',
                      result.stdout)
        self.assertNotIn(b"KELBRIN.XRF line 1", result.stdout)
        self.assertNotIn(b"KELBRIN.XRF line 3", result.stdout)
        sets = self.sets_written()
        self.assertEqual(sets[0][1], ks.WORKED_EXAMPLE_TLE.split(b"\r\n")[1].decode())
        self.assertEqual(sets[1][1][:18], "1 23456U 99001A   ")

    def test_random_bytes_long_lines_and_no_line_ends(self):
        rng = random.Random(1234)
        noise = bytes(rng.randrange(256) for _ in range(20000))
        cases = {
            "random bytes": noise,
            "random bytes with keywords": noise[:3000] + ks.WORKED_EXAMPLE.encode() + noise[3000:6000]
                                          + b"ID: 9 week\n" + noise[6000:9000],
            "very long lines": (b"x" * 100000 + b"ID:" + b"y" * 50000 + b"\n") * 3 + ks.WORKED_EXAMPLE.encode(),
            "no line ends": ks.WORKED_EXAMPLE.replace("\r\n", "   ").encode(),
            "only Ctrl-Z": b"\x1a" + ks.WORKED_EXAMPLE.encode(),
            "empty": b"",
        }
        for what, content in cases.items():
            with self.subTest(what):
                self.put("YUMA261.TXT", content)
                result = self.run_kelbrin()
                self.assertIn(result.returncode, (0, 1))
                # A failed run that wrote nothing leaves no GPS.TLE of its own.
                if result.returncode == 0 or os.path.exists(self.path("GPS.TLE")):
                    self.assert_sound_tle(self.read("GPS.TLE"))


class ScreenInTmux(KelbrinTest):
    """The screen of an 80x25 terminal."""

    def start(self, args=()):
        screen = ks.Screen(self.dir, args)
        self.addCleanup(screen.close)
        return screen

    def test_prompted_run_with_type_ahead(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        screen = self.start()
        # Typed while the program is still starting: thrown away before the
        # hint lines, so it never answers the prompt.
        screen.send("99", "Enter")
        screen.wait_for("Please enter week number (only) of Yuma file to convert >")
        time.sleep(0.5)
        self.assertEqual(screen.lines()[13], "Please enter week number (only) of Yuma file to convert >")
        screen.send("261", "Enter")
        screen.wait_for("satellite(s).")
        self.assertEqual(screen.exit_status(), 0)
        self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE)
        rows = screen.lines()
        self.assertEqual(rows[1], " " * 16 + "kelbrin - converts GPS YUMA almanac to TLE file")
        self.assertTrue(rows[4].startswith("  Turns a GPS almanac in YUMA format"))
        self.assertEqual(rows[9], "USCG almanac directory     ftp://ftp.navcen.uscg.gov/GPS/almanacs/yuma/")
        self.assertEqual(rows[11], "File must have name form of YUMAx.TXT  where x is week number")
        self.assertEqual(rows[13], "Please enter week number (only) of Yuma file to convert > 261")
        self.assertEqual(rows[15:22], [
            "    Week in file = 261, for PC yr < 2024 > translates to week 2309",
            "",
            "   GPS Ref EPOCH = Thu Apr 11 16:38:24 2024   (+18.00 secs to UTC)",
            "",
            "         TLE REF = 24102.69312500",
            "",
            "End of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s)."])
        coloured = screen.screen(colours=True)
        self.assertIn("\x1b[93mkelbrin - converts", coloured)          # yellow
        self.assertIn("\x1b[96m  Turns a GPS almanac", coloured)        # light cyan
        self.assertIn("\x1b[90mUSCG almanac directory", coloured)       # dark grey
        self.assertIn("\x1b[97mPlease enter week number", coloured)     # white
        self.assertIn("\x1b[35m    Week in file = 261", coloured)       # magenta
        self.assertIn("\x1b[32mEnd of ALMANAC file reached - Output file =\x1b[97m GPS.TLE", coloured)
        # The report's console line feed goes down one row in the same
        # column (ESC D); the standard-output one returns to column 1.
        self.assertRegex(screen.raw(), rb"translates to week 2309\x1bD\r+\n   GPS Ref EPOCH")
        self.assertFalse(screen.bell_rang())

    def test_missing_almanac_in_red_with_bell_and_key_wait(self):
        self.put("GPS.TLE", b"earlier output\r\n")
        screen = self.start(["62"])
        screen.wait_for("Press any key to return to operating system...")
        self.assertIn("\x1b[31m", screen.screen(colours=True))
        self.assertIn("      Could not open < YUMA62.TXT >", screen.screen())
        self.assertTrue(screen.bell_rang())
        self.assertTrue(screen.still_running())
        screen.send("x")
        self.assertEqual(screen.exit_status(), 1)
        self.assertEqual(self.read("GPS.TLE"), b"earlier output\r\n")
        # White last, then the cursor to a fresh line below the text, then the reset.
        self.assertRegex(screen.raw(), rb"\x1b\[0;97m\x1b\[\d+;1H\x1b\[0m$")

    def test_bad_week_at_the_prompt(self):
        screen = self.start()
        screen.wait_for("Please enter week number")
        screen.send("1024", "Enter")
        screen.wait_for("Press any key to return to operating system...")
        self.assertIn("  Week Number must >= 0 and < 1024, please try again...", screen.screen())
        self.assertTrue(screen.bell_rang())
        self.assertTrue(screen.still_running())
        screen.send("Enter")
        self.assertEqual(screen.exit_status(), 1)

    def test_prompt_still_echoes_after_a_stop_and_continue(self):
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        screen = self.start()
        typing = ks.terminal_modes(screen)
        screen.wait_for("Please enter week number (only) of Yuma file to convert >")
        pid = ks.process_in(self.dir, harness.program("kelbrin"))
        os.kill(pid, signal.SIGTSTP)
        os.kill(pid, signal.SIGCONT)
        time.sleep(0.5)
        self.assertEqual(ks.terminal_modes(screen), typing)
        screen.send("261", "Enter")
        screen.wait_for("satellite(s).")
        self.assertEqual(screen.lines()[13], "Please enter week number (only) of Yuma file to convert > 261")
        self.assertEqual(screen.exit_status(), 0)

    def test_signals_restore_the_terminal(self):
        for signal_number in harness.ENDING_SIGNALS:
            with self.subTest(signal_number.name):
                # The real clock: faketime would stand between the shell and the run.
                screen = ks.Screen(self.dir, ["62"], clock=None, delay=1.5)
                before = ks.terminal_modes(screen)
                screen.wait_for("Press any key to return to operating system...")
                waiting = ks.terminal_modes(screen)
                self.assertEqual(waiting[3] & (termios.ICANON | termios.ECHO), 0)
                self.assertEqual(before[3] & (termios.ICANON | termios.ECHO), termios.ICANON | termios.ECHO)
                os.kill(ks.process_in(self.dir, harness.program("kelbrin")), signal_number)
                self.assertEqual(screen.exit_status(), 128 + signal_number)  # ended by the signal itself
                self.assertEqual(ks.terminal_modes(screen), before)
                # The colour is reset too (faketime may add its own line behind).
                self.assertIn(b"\x1b[0m", screen.raw().rpartition(b"operating system...")[2])
                screen.close()

    def test_run_in_the_background_of_a_shell_does_not_stop(self):
        # Changing the terminal's modes from the background would stop the
        # run (SIGTTOU); it leaves them alone and runs to its end.
        self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
        shell = harness.Tmux(["bash", "--norc", "--noprofile", "-i"], self.dir, env=dict(os.environ, PS1="ready> "))
        self.addCleanup(shell.close)
        shell.wait_for("ready>")
        before = ks.terminal_modes(shell)
        shell.send(harness.shell_quote(harness.program("kelbrin")) + " 261 2>/dev/null & wait $!; echo status=$?",
                   "Enter")
        shell.wait_for("status=0", timeout=20)
        self.assertEqual(ks.terminal_modes(shell), before)
        self.assertIn(b"GPS PRN=07", self.read("GPS.TLE"))


if __name__ == "__main__":
    unittest.main()
