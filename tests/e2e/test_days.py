"""--days N as a user meets it: sets made for a week follow the broadcast
orbit of four days later closer than a day's sets do, the summary and the
OMM file say for how many days, --days 1 is the run without the option,
and a wrong N is a wrong command line."""

import os
import shutil
import unittest

import harness
import rinex_support as rs

DAY = harness.data("rinex", "brdc1110_prn02_05_13.17n")        # 2017-04-21
FOUR_DAYS_ON = harness.data("rinex", "brdc1150_prn02_05_13.17n")  # 2017-04-25 to 14:00
GPS_UTC_2017 = 18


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
