"""kelbrin on the RINEX records of GLONASS, NavIC and the 2.12 QZSS form:
GLONASS sets checked by sgp4 against the broadcast orbit integrated here
independently, every system of a mixed file in one run, and GLONASS
records that no satellite sends set aside with their reason."""

import gzip
import re
import statistics
import unittest

import harness
import kelbrin_support as ks
import rinex_support as rs
from test_kelbrin import KelbrinTest

GLONASS_DAY = "rtklib_brdc3050.12g"                    # RINEX 2.10 GLONASS, 2012-10-31
QZSS_212 = "rtklib_brdc3050.12q"                       # RINEX 2.12 QZSS, 2012-10-31
MIXED_DAY = "ESBC00DNK_R_20201770000_01D_MN.rnx.gz"    # RINEX 3.05 mixed, 2020-06-24/25
NAVIC = "orekit_Example_IRNSS_Rinex303.n"              # RINEX 3.03 NavIC, 2019-10-27
FAR_CLOCK = "2041-03-01 12:00:00"


def glonass_rms_km(sets, records, gps_utc):
    """For each GLO set: sgp4 against the nearest record's integrated orbit
    every 30 minutes over the records' span (+-30 min, the last 3 days at
    most); {slot: rms km}."""
    result = {}
    for name, line1, line2 in sets:
        if not name.startswith("GLO "):
            continue
        slot = int(name.split("=")[1])
        slot_records = records[slot]
        end = max(r["tb_gps"] for r in slot_records) + 1800
        start = max(min(r["tb_gps"] for r in slot_records) - 1800, end - 3 * 86400)

        def ecef_km(t):
            record = min(slot_records, key=lambda r: abs(r["tb_gps"] - t))
            return rs.glonass_ecef_km(record, t) if abs(record["tb_gps"] - t) <= 1800 else None
        result[slot] = rs.sgp4_rms_km(line1, line2, ecef_km, start, end, 1800, gps_utc)
    return result


class RinexEveryGnss(KelbrinTest):
    set_names = r"^(GPS|GLO|GAL|BDS|QZS|IRN) PRN=\d\d\d?$"

    def convert(self, name, *extra):
        result = self.run_kelbrin(args=(name,) + extra, clock=FAR_CLOCK)
        return result, result.stdout.decode("latin-1") + result.stderr.decode("latin-1")

    def test_glonass_daily_file_gives_a_set_per_slot(self):
        self.copy_in(harness.data("rinex", GLONASS_DAY), GLONASS_DAY)
        result, console = self.convert(GLONASS_DAY)
        self.assertEqual(result.returncode, 0, console)
        sets = self.assert_sound_tle(self.read("GPS.TLE"))
        self.assertEqual([s[0] for s in sets], ["GLO PRN=%02d" % slot for slot in range(1, 25)])
        # Slot 1 was held by SVN R730 (COSMOS 2456, 2009-070A) in 2012.
        self.assertEqual(sets[0][1][2:17], "36111U 09070A  ")
        # The record of R13 at 10:45 gives channel 254: set aside, the
        # slot's set made from its other records.
        self.assertIn("line 3610: GLONASS FDMA record of R13 set aside: the frequency channel 254 is outside "
                      "-7..+13", console)
        self.assertIn("GLO: 24 of 24 satellites fitted", console)

        records = rs.glonass_ephemerides(harness.data("rinex", GLONASS_DAY), 16)
        for name, line1, _ in sets:
            # The epoch is the newest record's tb, in UTC.
            newest = max(r["tb_gps"] for r in records[int(name[8:])])
            self.assertAlmostEqual((ks.tle_epoch_julian(line1) - rs.GPS_EPOCH_JD) * 86400, newest - 16, delta=0.01)
        rms = glonass_rms_km(sets, records, 16)
        self.assertLessEqual(statistics.median(rms.values()), 0.3, rms)   # measured 0.13 km
        self.assertLessEqual(max(rms.values()), 0.3, rms)                 # measured 0.19 km
        summary = re.search(r"GLO: 24 of 24 satellites fitted, rms against the broadcast orbit median "
                            r"(\d\.\d+) km", console)
        self.assertAlmostEqual(float(summary.group(1)), statistics.median(rms.values()), delta=0.05)

    def test_every_system_of_a_mixed_file_in_one_run(self):
        # The station's day (G, R, E, C, J and SBAS) with the NavIC records
        # of the 3.03 example after it.
        with gzip.open(harness.data("rinex", MIXED_DAY), "rt") as f:
            text = f.read()
        with open(harness.data("rinex", NAVIC)) as f:
            navic = f.read().split("END OF HEADER\n", 1)[1]
        self.put("mixed.rnx", text + navic + "\n")
        result, console = self.convert("mixed.rnx")
        self.assertEqual(result.returncode, 0, console)
        # The one-day orbits (BeiDou GEO and IGSO, QZSS, NavIC) that the
        # station heard for less than a revolution get no set: the example's
        # NavIC records span 4 hours.
        for label, count, of in (("GPS", 31, 31), ("GLO", 23, 23), ("GAL", 24, 24), ("BDS", 29, 29), ("QZS", 1, 3)):
            self.assertIn("%s: %d of %d satellites fitted" % (label, count, of), console)
        self.assertIn("IRN: no set of 3 satellite(s)", console)
        for name in ("IRN PRN=02", "IRN PRN=05"):
            self.assertRegex(console, name + r" left out: its ephemerides, extrapolated 8 h at either end, span "
                                             r"20\.0 h: less than one revolution \(23\.9 h\)")
        self.assertIn("SBAS: 2130 record(s), not converted", console)
        self.assertIn("IRN PRN=22 left out: no catalogue number", console)
        sets = self.assert_sound_tle(self.read("GPS.TLE"))
        self.assertEqual(len(sets), 108)
        order = []
        for name, _, _ in sets:
            if not order or order[-1] != name[:3]:
                order.append(name[:3])
        self.assertEqual(order, ["GPS", "GLO", "GAL", "BDS", "QZS"])
        records = rs.glonass_ephemerides(harness.data("rinex", MIXED_DAY), 18)
        rms = glonass_rms_km(sets, records, 18)
        self.assertEqual(len(rms), 23)
        self.assertLessEqual(statistics.median(rms.values()), 0.3, rms)

        # The 2.12 QZSS form, lines begun with "J 1".
        self.copy_in(harness.data("rinex", QZSS_212), QZSS_212)
        result, console = self.convert(QZSS_212)
        self.assertEqual(result.returncode, 0, console)
        self.assertIn("ephemerides read: QZSS LNAV 96", console)
        self.assertEqual([s[0] for s in self.assert_sound_tle(self.read("GPS.TLE"))], ["QZS PRN=193"])

    def test_glonass_records_no_satellite_sends_are_set_aside(self):
        with open(harness.data("rinex", GLONASS_DAY)) as f:
            lines = f.read().split("\n")
        # Slot 5's records: the first dated five days on, the second with an
        # acceleration of 2e-5 km/s^2, the third 40 000 km out.
        starts = [i for i, line in enumerate(lines) if line.startswith(" 5 12 10 31")]
        first, second, third = starts[:3]
        lines[first] = " 5 12 11 05" + lines[first][11:]
        lines[second + 1] = lines[second + 1][:41] + " 2.000000000000D-05" + lines[second + 1][60:]
        lines[third + 1] = "   -4.000000000000D+04" + lines[third + 1][22:]
        # Slot 7's only records all set aside: no set, and no other harm.
        for i in [i for i, line in enumerate(lines) if line.startswith(" 7 12 10 31")]:
            lines[i + 2] = lines[i + 2][:60] + " 2.000000000000D+01"
        self.put("spoiled.12g", "\n".join(lines))
        result, console = self.convert("spoiled.12g")
        self.assertEqual(result.returncode, 0, console)
        self.assertIn("line %d: GLONASS FDMA record of R05 set aside: its epoch lies outside the file's days"
                      % (first + 1), console)
        self.assertIn("line %d: GLONASS FDMA record of R05 set aside: the lunisolar acceleration 2e-05 km/s^2 is "
                      "above 1e-5 km/s^2" % (second + 1), console)
        self.assertIn("line %d: GLONASS FDMA record of R05 set aside: the position lies beyond 30 000 km"
                      % (third + 1), console)
        self.assertRegex(console, r"GLONASS FDMA record of R07 set aside: the frequency channel 20 is outside")
        self.assertIn("GLO: 23 of 23 satellites fitted", console)
        sets = self.assert_sound_tle(self.read("GPS.TLE"))
        self.assertNotIn("GLO PRN=07", [s[0] for s in sets])
        # Slot 5's set follows its good records as closely as before.
        records = rs.glonass_ephemerides(harness.data("rinex", GLONASS_DAY), 16)
        records[5] = [r for k, r in enumerate(sorted(records[5], key=lambda r: r["tb_gps"])) if k >= 3]
        self.assertLessEqual(glonass_rms_km(sets, records, 16)[5], 0.3)

        # Every record set aside: no set, status 1, the old output kept.
        only_7 = lines[:5] + [line for i in [i for i, l in enumerate(lines) if l.startswith(" 7 12 10 31")]
                              for line in lines[i:i + 4]]
        self.put("only7.12g", "\n".join(only_7) + "\n")
        self.put("GPS.TLE", b"old content\r\n")
        result, console = self.convert("only7.12g")
        self.assertEqual(result.returncode, 1, console)
        self.assertIn("set aside: the frequency channel 20 is outside -7..+13", console)
        self.assertEqual(self.read("GPS.TLE"), b"old content\r\n")


if __name__ == "__main__":
    unittest.main()
