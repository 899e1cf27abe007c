"""kelbrin --fit: fitted element sets judged with sgp4 against the almanac's
own orbit over its time of applicability plus and minus three days, and the
records that keep their plain sets."""

import math
import re
import unittest

import harness
import kelbrin_support as ks
from test_kelbrin import KelbrinTest

# The ED-259 almanac's epoch is New Year's Eve in UTC and New Year's Day on
# the GPS scale: its track is timed across the turn of the year.
FIT_ALMANACS = [entry for entry in ks.REAL_ALMANACS
                if entry[0] in ("almanac.yuma.week0098.503808.txt", "almanac.yuma.week0149.405504.txt",
                                "maast_alm_gps_ed259_variant.txt")]

SUMMARY = re.compile(r"Fitted (\d+) of (\d+) sets: rms (\d+\.\d\d) km over \+-3 days, worst PRN (\d\d) (\d+\.\d\d) km")


class FittedSets(KelbrinTest):

    def convert(self, almanac_text, entry, fit_args):
        """GPS.TLE's sets and the log of a run on the almanac (its standard
        output: the fit's report holds no failure)."""
        name, week, full_week, clock, offset = entry
        self.put("YUMA%d.TXT" % week, almanac_text)
        result = self.run_kelbrin(args=fit_args, clock=clock)
        self.assertEqual(result.returncode, 0, result.stderr.decode("latin-1"))
        self.assertEqual(result.stderr, b"")
        return self.assert_sound_tle(self.read("GPS.TLE")), result.stdout.decode("latin-1")

    def test_fitted_sets_follow_the_almanac_orbit(self):
        # The option goes before the week for one almanac, after it for the other.
        for entry, fit_args in zip(FIT_ALMANACS, (("--fit", "%d"), ("%d", "--fit"), ("--fit", "%d"))):
            name, week, full_week, clock, offset = entry
            with self.subTest(name):
                with open(harness.data("yuma", name), "rb") as f:
                    text = f.read()
                plain, _ = self.convert(text, entry, (str(week),))
                fitted, console = self.convert(text, entry, tuple(a.replace("%d", str(week)) for a in fit_args))
                records = ks.read_almanac(harness.data("yuma", name))
                self.assertEqual(len(fitted), len(records))
                # Fitted sets are in the standard frame: TEME turned by UT1.
                _, toa_jd = ks.almanac_position_teme(records[0], full_week, offset)
                ut1_utc = ks.ut1_utc_at(sum(toa_jd))
                sum_of_squares, count, worst = 0.0, 0, (0.0, 0)
                for record, plain_set, fitted_set in zip(records, plain, fitted):
                    prn = record["prn"]
                    # Name line and line 1 as in the plain run.
                    self.assertEqual(fitted_set[:2], plain_set[:2])
                    line2 = fitted_set[2]
                    for field in (line2[8:16], line2[17:25], line2[34:42], line2[43:51]):
                        self.assertTrue(0 <= float(field) < 360, line2)
                    got = ks.accuracy_against_almanac(*fitted_set[1:], record, full_week, offset, ut1_utc=ut1_utc)
                    before = ks.accuracy_against_almanac(*plain_set[1:], record, full_week, offset, ut1_utc=ut1_utc)
                    self.assertEqual(got["error"], 0, line2)
                    self.assertLessEqual(got["at_toa"], 3.0, "PRN %02d\n%s" % (prn, line2))
                    self.assertLessEqual(got["rms"], 3.0, "PRN %02d\n%s" % (prn, line2))
                    self.assertLess(got["rms"], before["rms"], "PRN %02d" % prn)
                    sum_of_squares += got["sum_of_squares"]
                    count += got["count"]
                    worst = max(worst, (got["rms"], prn))
                # The summary's figures are those of the lines as written.
                summary = SUMMARY.search(console)
                self.assertIsNotNone(summary, console)
                self.assertEqual(summary.group(1, 2), (str(len(records)),) * 2)
                self.assertAlmostEqual(float(summary.group(3)), math.sqrt(sum_of_squares / count), delta=0.006)
                self.assertEqual(int(summary.group(4)), worst[1])
                self.assertAlmostEqual(float(summary.group(5)), worst[0], delta=0.006)
                self.assertNotIn("keeps its plain set", console)

    def test_a_record_without_a_numeric_rate_keeps_its_plain_set(self):
        entry = FIT_ALMANACS[0]
        name, week = entry[0], entry[1]
        with open(harness.data("yuma", name), "rb") as f:
            text = f.read().decode("latin-1")
        records = text.split("\n\n")
        # PRN 05 without its rate line, PRN 07 with words for the number.
        records[4] = re.sub(r"Rate of Right Ascen[^\n]*\n", "", records[4])
        records[6] = re.sub(r"(Rate of Right Ascen[^:]*:)[^\n]*", r"\1  not known", records[6])
        self.assertIn("ID:                         05", records[4])
        self.assertIn("ID:                         07", records[6])
        damaged = "\n\n".join(records).encode("latin-1")

        plain_original, _ = self.convert(text.encode("latin-1"), entry, (str(week),))
        plain, _ = self.convert(damaged, entry, (str(week),))
        self.assertEqual(plain, plain_original)
        fitted, console = self.convert(damaged, entry, ("--fit", str(week)))
        kept = [s[0] for s, p in zip(fitted, plain) if s == p]
        self.assertEqual(kept, ["GPS PRN=05", "GPS PRN=07"])
        self.assertIn("Fitted 29 of 31 sets", console)
        self.assertEqual(re.findall(r"PRN (\d\d) keeps its plain set: ([^\r\n]*)", console),
                         [("05", "no Rate of Right Ascen value"), ("07", "no Rate of Right Ascen value")])

    def test_equatorial_records_are_fitted_at_0_and_180_degrees(self):
        # The worked example made geostationary-like (e = 0, i = 0, a
        # 24-hour SQRT(A)) and retrograde equatorial (e = 0, i = 180
        # degrees): each is written as its fitted set, within 2 km rms of
        # its almanac's orbit as python3-sgp4 propagates the lines.
        entry = ("constructed", 261, 2309, ks.CLOCK_2024, 18)
        records = {
            "geostationary-like": ks.example_with(Eccentricity="  0.0", Orbital_Inclination="  0.0",
                                                  Rate_of_Right_Ascen="  0.0", SQRT="  6493.4"),
            "retrograde equatorial": ks.example_with(Eccentricity="  0.0", Orbital_Inclination="  3.14159265358979",
                                                     Rate_of_Right_Ascen="  0.0"),
        }
        for name, text in records.items():
            with self.subTest(name):
                plain, _ = self.convert(text.encode("ascii"), entry, ("261",))
                fitted, console = self.convert(text.encode("ascii"), entry, ("--fit", "261"))
                self.assertIn("Fitted 1 of 1 sets", console)
                self.assertNotIn("keeps its plain set", console)
                record = ks.read_almanac(self.path("YUMA261.TXT"))[0]
                before = ks.accuracy_against_almanac(*plain[0][1:], record, 2309, 18)
                after = ks.accuracy_against_almanac(*fitted[0][1:], record, 2309, 18)
                self.assertEqual(after["error"], 0, fitted[0][2])
                self.assertGreater(before["rms"], 10.0)
                self.assertLess(after["rms"], 2.0, "%s\n%s" % fitted[0][1:])


if __name__ == "__main__":
    unittest.main()
