"""kelbrin on RINEX navigation files: fitted sets from broadcast ephemerides,
read by sgp4 and checked against the broadcast orbit computed here
independently; statuses and messages of refused files."""

import gzip
import json
import math
import re
import statistics
import unittest

import harness
import kelbrin_support as ks
import rinex_support as rs
from test_kelbrin import KelbrinTest

WHOLE_DAY = "navsol_cbw10010.21n.gz"          # RINEX 2.11 GPS, 2021-01-01
MIXED_HOUR = "navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz"  # RINEX 4.00, 2022-06-08 10:00
# Any clock: the file dates its records (a clock year outside 1999..2036
# would stop an almanac run at once).
FAR_CLOCK = "2041-03-01 12:00:00"
GPS_UTC = 18  # both files lie after 2017-01-01


def xref_for_gps():
    """KELBRIN.XRF naming PRN n catalogue number 90000 + n."""
    return "".join("%02d %05dU 99%03dA   test\n" % (prn, 90000 + prn, prn) for prn in range(1, 33))


def span_check(sets, ephemerides):
    """For each GPS set: sgp4 against the broadcast orbit every 30 minutes
    over the fit span (the ephemerides' toe +-2 h, the last 3 days at most);
    {prn: rms km}."""
    result = {}
    for name, line1, line2 in sets:
        if not name.startswith("GPS "):
            continue
        prn = int(name.split("=")[1])
        ephs = ephemerides[prn]
        start = min(e["toe_gps"] for e in ephs) - 7200
        end = max(e["toe_gps"] for e in ephs) + 7200
        start = max(start, end - 3 * 86400)

        def ecef_km(t):
            eph = rs.nearest(ephs, t)
            return None if eph is None else tuple(c / 1000 for c in rs.ecef_m(eph, t))
        result[prn] = rs.sgp4_rms_km(line1, line2, ecef_km, start, end, 1800, GPS_UTC)
    return result


class RinexFiles(KelbrinTest):

    def convert(self, name, *extra, clock=FAR_CLOCK):
        self.copy_in(harness.data("rinex", name), name)
        result = self.run_kelbrin(args=(name,) + extra, clock=clock)
        return result, result.stdout.decode("latin-1") + result.stderr.decode("latin-1")

    def test_whole_day_gps_file_gives_a_fitted_set_per_satellite(self):
        self.put("KELBRIN.XRF", xref_for_gps())
        result, console = self.convert(WHOLE_DAY)
        self.assertEqual(result.returncode, 0, console)
        tle = self.read("GPS.TLE")
        sets = self.assert_sound_tle(tle)
        ephemerides = rs.gps_ephemerides(harness.data("rinex", WHOLE_DAY))
        self.assertEqual(len(sets), 32)
        self.assertEqual([s[0] for s in sets], ["GPS PRN=%02d" % p for p in sorted(ephemerides)])
        for name, line1, line2 in sets:
            prn = int(name[8:])
            self.assertEqual(line1[2:17], "%05dU 99%03dA  " % (90000 + prn, prn))
            # The epoch is the newest toe, in UTC.
            newest = max(e["toe_gps"] for e in ephemerides[prn])
            self.assertAlmostEqual((ks.tle_epoch_julian(line1) - rs.GPS_EPOCH_JD) * 86400, newest - GPS_UTC, delta=0.01)
        rms = span_check(sets, ephemerides)
        self.assertLessEqual(statistics.median(rms.values()), 0.3, rms)
        self.assertLessEqual(max(rms.values()), 0.5, rms)
        summary = re.search(r"GPS: 32 of 32 satellites fitted, rms against the broadcast orbit median "
                            r"(\d\.\d+) km, worst (\d\.\d+) km \(GPS PRN=\d\d\)", console)
        self.assertIsNotNone(summary, console)
        self.assertAlmostEqual(float(summary.group(1)), statistics.median(rms.values()), delta=0.05)
        self.assertIn("ephemerides read: GPS LNAV 187", console)

        # Without KELBRIN.XRF the satellite table names them: PRN 01 was
        # SVN 63 (2011-036A) in 2021.
        self.put("KELBRIN.XRF", "")
        result, console = self.convert(WHOLE_DAY)
        self.assertEqual(result.returncode, 0, console)
        self.assertEqual(self.assert_sound_tle(self.read("GPS.TLE"))[0][1][:18], "1 37753U 11036A   ")
        self.put("KELBRIN.XRF", xref_for_gps())

        # A week beside the file changes nothing but one line.
        result, console = self.convert(WHOLE_DAY, "2100", clock="2024-01-01 00:00:00")
        self.assertEqual(result.returncode, 0, console)
        self.assertIn("the week given beside it is ignored", console)
        self.assertEqual(self.read("GPS.TLE"), tle)

    def test_mixed_rinex4_hour_file(self):
        # The installed satellite table names every system's satellites.
        result, console = self.convert(MIXED_HOUR)
        self.assertEqual(result.returncode, 0, console)
        self.assertIn("passed over: ION message 3, SBAS 158, STO message 3", console)
        for system, count, of in (("GPS", 21, 21), ("GAL", 18, 18), ("BDS", 17, 23)):
            self.assertIn("%s: %d of %d satellites fitted" % (system, count, of), console)
        # The one-day orbits (BeiDou GEO and IGSO, QZSS) of an hour's file
        # span less than one revolution: no set, and the reason.
        self.assertIn("QZS: no set of 1 satellite(s)", console)
        for name in ("BDS PRN=05", "BDS PRN=08", "BDS PRN=10", "BDS PRN=13", "BDS PRN=38", "BDS PRN=60",
                     "QZS PRN=196"):
            self.assertRegex(console, name + r" left out: its ephemerides, extrapolated 8 h at either end, span "
                                             r"1\d\.0 h: less than one revolution \(23\.9 h\)")
        # GLONASS: the slots whose records span an hour or more (their
        # 30-minute validity either side makes 2 h).
        self.assertIn("GLO: 6 of 10 satellites fitted", console)
        self.assertIn("GLO PRN=03 left out: its ephemerides cover 1.0 h, less than 2 h", console)
        self.assertIn("SBAS: 158 record(s), not converted", console)
        sets = ks.element_sets(self.read("GPS.TLE"))
        self.assertEqual(len(sets), 62)
        ephemerides = rs.gps_ephemerides(harness.data("rinex", MIXED_HOUR))
        self.assertEqual([s[0] for s in sets if s[0].startswith("GPS")],
                         ["GPS PRN=%02d" % p for p in sorted(ephemerides)])
        from sgp4.api import Satrec
        names = {}
        for name, line1, line2 in sets:
            self.assertRegex(name, r"^(GPS|GLO|GAL|BDS|QZS) PRN=\d\d\d?$")
            self.assertEqual(int(line1[-1]), ks.tle_checksum(line1))
            self.assertEqual(int(line2[-1]), ks.tle_checksum(line2))
            names[name] = line1[2:17]
            # sgp4 reads every set and propagates it a day either way; the
            # satellite stays 20 000 to 46 000 km from the Earth's centre
            # (MEO from 26 000 km, Galileo E14 and E18 on their eccentric
            # orbits down to 23 500 km).
            satellite = Satrec.twoline2rv(line1, line2)
            for minutes in (-1440, 0, 1440):
                error, position, _ = satellite.sgp4_tsince(minutes)
                self.assertEqual(error, 0, name)
                self.assertTrue(20000 < math.hypot(*position) < 46000, (name, position))
        # Catalogue numbers and designators of the day (2022-06-08).
        self.assertEqual(names["GPS PRN=02"], "28474U 04045A  ")   # GPS IIR-13
        self.assertEqual(names["BDS PRN=20"], "43002U 17069B  ")   # BeiDou-3 M2
        self.assertLessEqual(max(span_check(sets, ephemerides).values()), 0.5)

        # -o names the output; --omm writes the same sets as OMM too.
        tle = self.read("GPS.TLE")
        result, console = self.convert(MIXED_HOUR, "-o", "gnss.tle", "--omm", "gnss.json")
        self.assertEqual(result.returncode, 0, console)
        self.assertEqual(self.read("gnss.tle"), tle)
        omm = json.loads(self.read("gnss.json"))
        self.assertEqual([m["OBJECT_NAME"] for m in omm], [s[0] for s in sets])
        self.assertEqual(omm[-1]["OBJECT_NAME"], sets[-1][0])

        # Without the table only KELBRIN.XRF names satellites: GPS alone.
        self.put("KELBRIN.XRF", xref_for_gps())
        result, console = self.convert(MIXED_HOUR, "--satellites", "missing.snx")
        self.assertEqual(result.returncode, 0, console)
        self.assertEqual(len(ks.element_sets(self.read("GPS.TLE"))), 21)
        self.assertIn("Satellite table not read: missing.snx: No such file or directory; only KELBRIN.XRF names "
                      "satellites", console)
        self.assertRegex(console, r"GAL PRN=\d\d left out: no catalogue number: neither KELBRIN.XRF nor a satellite "
                                  r"table \(none read\) knows it")
        self.assertIn("QZS PRN=196 left out: ", console)

    def test_a_rinex_file_opened_at_the_week_prompt_reads_the_side_files_once(self):
        # The file named by the typed week turns out to be RINEX: the start-up
        # already read KELBRIN.XRF and the satellite table, and the RINEX run
        # takes them as they are.
        self.copy_in(harness.data("rinex", WHOLE_DAY), "YUMA261.TXT")
        self.put("KELBRIN.XRF", xref_for_gps() + "39 12345U 98-65B   bad designator\n")
        result = self.run_kelbrin(args=(), stdin=b"261\n")
        console = result.stdout.decode("latin-1") + result.stderr.decode("latin-1")
        self.assertEqual(result.returncode, 0, console)
        self.assertEqual(console.count("KELBRIN.XRF line 33 is not of the form"), 1, console)
        self.assertEqual(len(self.assert_sound_tle(self.read("GPS.TLE"))), 32)

    def test_the_table_line_at_the_week_prompt_fits_the_file_the_week_names(self):
        # --identify with a table that cannot be read: the line says what its
        # absence means for the file the typed week turns out to be. A RINEX
        # file's satellites are named by KELBRIN.XRF alone; an almanac's sets
        # keep their PRN.
        self.put("KELBRIN.XRF", xref_for_gps())
        self.copy_in(harness.data("rinex", WHOLE_DAY), "YUMA261.TXT")
        self.put("YUMA262.TXT", ks.record_for_prn(7))
        for week, consequence, other in [(b"261", "only KELBRIN.XRF names satellites", "the sets keep their PRN"),
                                         (b"262", "the sets keep their PRN", "only KELBRIN.XRF names satellites")]:
            with self.subTest(week):
                result = self.run_kelbrin(args=("--identify", "--satellites", "missing.snx"), stdin=week + b"\n")
                console = result.stdout.decode("latin-1") + result.stderr.decode("latin-1")
                self.assertEqual(result.returncode, 0, console)
                self.assertEqual(console.count("Satellite table not read: missing.snx: No such file or directory; "
                                               + consequence), 1, console)
                self.assertNotIn(other, console)

    def test_refused_files_leave_the_output_as_it_was(self):
        with gzip.open(harness.data("rinex", WHOLE_DAY), "rt") as f:
            lines = f.read().splitlines(keepends=True)
        first = next(i for i, line in enumerate(lines) if "END OF HEADER" in line) + 1  # a record's first line
        cases = [
            ("cut.21n", "".join(lines[:first + 4]),
             r"line %d: GPS LNAV record of G\d\d is cut short: 4 of 8 lines" % (first + 1)),
            # A decimal comma in the mean anomaly.
            ("comma.21n", "".join(lines[:first + 1]) + lines[first + 1][:60] + lines[first + 1][60:].replace(".", ",")
             + "".join(lines[first + 2:first + 20]),
             r"line %d: GPS LNAV record of G\d\d: \"[^\"]*,[^\"]*\" is no number" % (first + 2)),
        ]
        self.put("KELBRIN.XRF", xref_for_gps())
        for name, text, message in cases:
            with self.subTest(name):
                self.put("GPS.TLE", b"old content\r\n")
                self.put(name, text)
                result = self.run_kelbrin(args=(name,), clock=FAR_CLOCK)
                console = result.stdout.decode("latin-1") + result.stderr.decode("latin-1")
                self.assertEqual(result.returncode, 1, console)
                self.assertRegex(console, message)
                self.assertEqual(self.read("GPS.TLE"), b"old content\r\n")

        # Without a catalogue number for any satellite, no set and status 1.
        self.put("KELBRIN.XRF", "")
        self.put("GPS.TLE", b"old content\r\n")
        result, console = self.convert(WHOLE_DAY, "--satellites", "missing.snx")
        self.assertEqual(result.returncode, 1, console)
        self.assertIn("GPS PRN=01 left out: no catalogue number", console)
        self.assertEqual(self.read("GPS.TLE"), b"old content\r\n")


class RinexScreenInTmux(KelbrinTest):
    """The RINEX run on an 80x25 terminal: the summary and the satellites
    left out, in their colours."""

    def test_summary_and_a_satellite_left_out(self):
        self.copy_in(harness.data("rinex", WHOLE_DAY), WHOLE_DAY)
        self.put("KELBRIN.XRF", xref_for_gps().split("\n", 1)[1])  # no entry for PRN 01
        screen = ks.Screen(self.dir, [WHOLE_DAY, "--satellites", "missing.snx"], clock=FAR_CLOCK)
        self.addCleanup(screen.close)
        screen.wait_for("satellite(s).")
        self.assertEqual(screen.exit_status(), 0)
        text = " ".join(line.strip() for line in screen.lines())
        self.assertIn("GPS: 31 of 32 satellites fitted, rms against the broadcast orbit median", text)
        self.assertIn("GPS.TLE with 31 satellite(s).", text)
        coloured = screen.screen(colours=True)
        self.assertIn("\x1b[93mGPS PRN=01 left out: no catalogue number", coloured)   # yellow
        self.assertRegex(coloured, r"\x1b\[93m[^\x1b]*Satellite table not read")
        self.assertFalse(screen.bell_rang())
        self.assertEqual(len(ks.element_sets(self.read("GPS.TLE"))), 31)


if __name__ == "__main__":
    unittest.main()
