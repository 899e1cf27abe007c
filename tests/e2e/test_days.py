"""--days N as a user meets it: sets made for a week follow the broadcast
orbit of four days later closer than a day's sets do, the summary and the
OMM file say for how many days, --days 1 is the run without the option,
and a wrong N is a wrong command line."""

import os
import shutil
import unittest

import harness
import kelbrin_support as ks
import rinex_support as rs

DAY = harness.data("rinex", "brdc1110_prn02_05_13.17n")        # 2017-04-21
FOUR_DAYS_ON = harness.data("rinex", "brdc1150_prn02_05_13.17n")  # 2017-04-25 to 14:00
GPS_UTC_2017 = 18
ALMANAC_2022 = harness.data("yuma", "almanac.yuma.week0149.405504.txt")  # GPS week 2197, toa 405504
UT1_UTC_2022_02 = -0.1023  # the IERS series around the almanac's epoch


def sets_of(tle_bytes):
    """{name: (line 1, line 2)} of an element set file."""
    lines = tle_bytes.decode().split("\r\n")
    return {lines[i]: (lines[i + 1], lines[i + 2]) for i in range(0, len(lines) - 2, 3)}


class DaysTest(harness.ScratchTest):
    def kelbrin(self, *args):
        shutil.copyfile(DAY, self.path("day.17n"))
        for name in ("GPS.TLE", "SETS.OMM"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        result = harness.run([harness.program("kelbrin"), *args, "day.17n"], self.dir, timeout=300)
        return result, self.read("GPS.TLE") if os.path.exists(self.path("GPS.TLE")) else b""

    def test_a_week_s_sets_follow_the_orbit_four_days_on_closer(self):
        result, one_day = self.kelbrin()
        self.assertEqual(result.returncode, 0, result.stdout[-800:])
        self.assertNotIn(b"Fitted sets made for", result.stdout)
        result, week = self.kelbrin("--days", "7", "--omm", "SETS.OMM")
        self.assertEqual(result.returncode, 0, result.stdout[-800:])
        self.assertIn(b"Fitted sets made for 7 days: each follows the orbit over the 7 days from its epoch",
                      result.stdout)
        omm = self.read("SETS.OMM")
        self.assertEqual(omm.count(b"COMMENT fitted sets made for 7 days"), 3)

        later = rs.gps_ephemerides(FOUR_DAYS_ON)
        day_sets, week_sets = sets_of(one_day), sets_of(week)
        self.assertEqual(sorted(day_sets), ["GPS PRN=02", "GPS PRN=05", "GPS PRN=13"])
        self.assertEqual(sorted(week_sets), sorted(day_sets))
        # The 25th, 00:00 to 12:00 GPS.
        start = min(e["toe_gps"] for e in later[2]) // 86400 * 86400
        for name, (line1, line2) in week_sets.items():
            prn = int(name[-2:])

            def truth(t, prn=prn):
                e = rs.nearest(later[prn], t)
                return None if e is None else tuple(v / 1000 for v in rs.ecef_m(e, t))

            week_km = rs.sgp4_rms_km(line1, line2, truth, start, start + 12 * 3600, 900, GPS_UTC_2017)
            day_km = rs.sgp4_rms_km(*day_sets[name], truth, start, start + 12 * 3600, 900, GPS_UTC_2017)
            # A day's sets drift a kilometre or more in four days; a week's
            # stay within the model's reach over the week.
            self.assertLess(week_km, 1.0, name)
            self.assertLess(week_km, 0.7 * day_km, name)
            # The epoch stays at the newest data.
            self.assertEqual(line1[18:32], day_sets[name][0][18:32], name)

    def test_an_almanacs_fit_follows_its_own_orbit_on(self):
        shutil.copyfile(ALMANAC_2022, self.path("YUMA149.TXT"))
        runs = {}
        for days in ("1", "3", "7"):
            result = harness.run([harness.program("kelbrin"), "--fit", "--days", days, "149"], self.dir,
                                 clock="2022-02-17 12:00:00")
            self.assertEqual(result.returncode, 0, result.stdout[-800:])
            runs[days] = (result.stdout, self.read("GPS.TLE"))
        # Its fit spans the epoch +-3 days already.
        self.assertEqual(runs["3"][1], runs["1"][1])
        self.assertIn(b"rms 1.32 km over +-3 days", runs["3"][0])
        self.assertIn(b"over -3 to +7 days", runs["7"][0])
        records = {r["prn"]: r for r in ks.read_almanac(ALMANAC_2022)}
        day_sets, week_sets = ks.element_sets(runs["1"][1]), ks.element_sets(runs["7"][1])
        self.assertEqual(len(week_sets), 31)
        for (name, d1, d2), (_, w1, w2) in zip(day_sets, week_sets):
            record = records[int(name[-2:])]
            # Days 5 to 7 after the epoch, against the almanac's own orbit.
            far = []
            for l1, l2 in ((d1, d2), (w1, w2)):
                squares = 0.0
                for k in range(5 * 72, 7 * 72 + 1):
                    expected, jd = ks.almanac_position_teme(record, 2197, 18, k * 1200.0, UT1_UTC_2022_02)
                    squares += ks.math.dist(expected, ks.sgp4_position(l1, l2, jd)[1]) ** 2
                far.append((squares / (2 * 72 + 1)) ** 0.5)
            self.assertLess(far[1], 0.7 * far[0], name)

    def test_one_day_is_the_run_without_the_option(self):
        _, plain = self.kelbrin()
        result, one = self.kelbrin("--days", "1")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(one, plain)
        self.assertNotIn(b"Fitted sets made for", result.stdout)

    def test_a_wrong_number_of_days_is_a_wrong_command_line(self):
        for value in ("0", "29", "7.5", "-3", "seven", ""):
            result, sets = self.kelbrin("--days=" + value)
            self.assertEqual(result.returncode, 2, value)
            self.assertIn(b"--days takes a whole number of days from 1 to 28", result.stderr + result.stdout, value)
            self.assertEqual(sets, b"", value)


if __name__ == "__main__":
    unittest.main()
