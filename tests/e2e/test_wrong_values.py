"""Values that must never become a wrong element set with status 0: junk
after a number, sets that SGP4/SDP4 refuses, epochs at a leap second and at
New Year, side files that are not regular files."""

import os
import unittest

import harness
import kelbrin_support as ks
from test_kelbrin import KelbrinTest

OLD_TLE = b"GPS PRN=01\r\nthe sets of an earlier run\r\n"


class WrongValues(KelbrinTest):

    def test_each_wrong_value_refuses_its_record_and_keeps_the_old_file(self):
        cases = [
            ("decimal comma", ks.example_with(Orbital_Incl="   0,9612345678"), (),
             "BAD < Orbital Incl > value 0,9612345678 for PRN 7 ..."),
            ("junk after a number", ks.example_with(Eccentricity="  0.5123456789E-002x"), (),
             "BAD < Eccentricity: > value 0.5123456789E-002x for PRN 7 ..."),
            ("a second number", ks.example_with(SQRT="  5153.6543 00"), (),
             "BAD < SQRT(A) > value 5153.6543 00 for PRN 7 ..."),
            ("a unit after the week", ks.example_with(week="  261 weeks"), (),
             "BAD < week > value 261 weeks for PRN 7 ..."),
            ("a PRN with a letter", ks.WORKED_EXAMPLE.replace("ID:                         07",
                                                             "ID:                         07x"), (),
             "BAD < ID: > value 07x for PRN 7 ..."),
            ("eccentricity 0.9999999", ks.example_with(Eccentricity="  0.9999999"), (),
             "BAD element set for PRN 7: SGP4/SDP4 refuses it (perturbed eccentricity out of range) ..."),
            ("eccentricity 0.99, refused a day after the epoch", ks.example_with(Eccentricity="  0.99"), (),
             "BAD element set for PRN 7: SGP4/SDP4 refuses it (semi-latus rectum negative at epoch +1 d) ..."),
            ("perigee inside the Earth at the epoch",
             ks.example_with(SQRT="  2526.0", Eccentricity="  0.1", Mean_Anom="  0.0"), (),
             "BAD element set for PRN 7: SGP4/SDP4 refuses it (satellite decayed) ..."),
            # Whole days miss its perigee; the check of every set follows a
            # low perigee minute by minute, so the record is refused before
            # any fit.
            ("--fit on a set refused between whole days",
             ks.example_with(SQRT="  2526.0", Eccentricity="  0.01"), ("--fit",),
             "BAD element set for PRN 7: SGP4/SDP4 refuses it (satellite decayed at epoch -2.984 d) ..."),
        ]
        for what, record, options, message in cases:
            with self.subTest(what):
                self.put("YUMA261.TXT", record)
                self.put("GPS.TLE", OLD_TLE)
                result = self.run_kelbrin(args=options + ("261",))
                # The refusal is a failure line on standard error; the summary
                # and the fit's report stay on standard output.
                console = result.stdout.decode("latin-1")
                failures = result.stderr.decode("latin-1")
                self.assertEqual(result.returncode, 1, console + failures)
                self.assertIn(message, failures.splitlines())
                self.assertIn("End of ALMANAC file reached - Output file = GPS.TLE with 0 satellite(s).\n", console)
                self.assertEqual(self.read("GPS.TLE"), OLD_TLE)
                self.assertEqual(sorted(os.listdir(self.dir)), ["GPS.TLE", "YUMA261.TXT"])

    def test_a_wrong_record_among_good_ones_is_the_only_one_left_out(self):
        bad = ks.example_with(Orbital_Incl="   0,9612345678")
        self.put("YUMA261.TXT", ks.record_for_prn(5) + bad + ks.record_for_prn(20))
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([s[0] for s in self.assert_sound_tle(self.read("GPS.TLE"))], ["GPS PRN=05", "GPS PRN=20"])

    def test_negative_zero_is_zero(self):
        zero = " -0.0000000000E+000"
        self.put("YUMA261.TXT", ks.example_with(Orbital_Incl=zero, Eccentricity=zero, Argument_of_Perig=zero,
                                                Mean_Anom=zero))
        result = self.run_kelbrin()
        self.assertEqual(result.returncode, 0, result.stderr)
        (name, line1, line2), = self.assert_sound_tle(self.read("GPS.TLE"))
        self.assertEqual((line2[8:16], line2[26:33], line2[34:42], line2[43:51]),
                         ("  0.0000", "0000000", "  0.0000", "  0.0000"))
        self.assertNotIn("-", line2)

    def test_epochs_at_a_leap_second_and_at_new_year(self):
        # Week as read, time of applicability, clock, GPS-UTC.OFF (None: the
        # system's leap-second list), line 1's epoch.
        cases = [
            (906, "0.0", "2017-01-05 12:00:00", None, "16366.99980324"),  # GPS 2017-01-01 00:00:00
            (906, "18.0", "2017-01-05 12:00:00", None, "17001.00000000"),
            (195, "0.0", "2023-01-05 12:00:00", None, "22365.99979167"),  # GPS 2023-01-01 00:00:00
            (194, "604790.0", "2023-01-05 12:00:00", b"-20\r\n", "23001.00011574"),
        ]
        for week, toa, clock, offset_file, epoch in cases:
            with self.subTest(week=week, toa=toa):
                self.put("YUMA%d.TXT" % week, ks.example_with(Time_of_App="  " + toa, week="  %d" % week))
                if offset_file is None:
                    if os.path.exists(self.path("GPS-UTC.OFF")):
                        os.remove(self.path("GPS-UTC.OFF"))
                else:
                    self.put("GPS-UTC.OFF", offset_file)
                result = self.run_kelbrin(args=(str(week),), clock=clock)
                self.assertEqual(result.returncode, 0, result.stderr)
                (name, line1, line2), = self.assert_sound_tle(self.read("GPS.TLE"))
                self.assertEqual(line1[18:32], epoch)
                self.assertIn(("TLE REF = %s\n" % epoch).encode(), result.stdout)


class SideFiles(KelbrinTest):

    def test_side_files_that_are_not_regular_files_are_ignored_without_waiting(self):
        kinds = {
            "a FIFO": lambda path: os.mkfifo(path),
            "/dev/zero": lambda path: os.symlink("/dev/zero", path),
            "a directory": lambda path: os.mkdir(path),
        }
        for side_file in ("GPS-UTC.OFF", "KELBRIN.XRF"):
            for kind, make in kinds.items():
                with self.subTest(side_file=side_file, kind=kind):
                    for name in os.listdir(self.dir):
                        path = self.path(name)
                        os.rmdir(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
                    self.put("YUMA261.TXT", ks.WORKED_EXAMPLE)
                    make(self.path(side_file))
                    result = ks.run_kelbrin(self.dir, ("261",), timeout=20)
                    console = result.stdout.decode("latin-1")
                    self.assertEqual((result.returncode, result.stderr), (0, b""), console)
                    self.assertEqual(console.count("%s is not a regular file: it is ignored\n" % side_file), 1)
                    self.assertEqual(self.read("GPS.TLE"), ks.WORKED_EXAMPLE_TLE)


if __name__ == "__main__":
    unittest.main()
