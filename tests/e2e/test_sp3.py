"""kelbrin on SP3 precise orbit files: a set per satellite fitted to its
precise positions, read by sgp4 and checked against the positions read
here; the file dates its own records; a broken file is refused."""

import calendar
import gzip
import os
import unittest

import harness
import rinex_support as rs
from test_kelbrin import KelbrinTest

DAY = "code_COD0MGXFIN_20201770000_15m.sp3.gz"  # SP3-d, 2020-06-25, every 15 min, G R E C J
FAR_CLOCK = "2041-03-01 12:00:00"               # any clock: the file dates its records
GPS_UTC = 18
GPS_EPOCH = calendar.timegm((1980, 1, 6, 0, 0, 0))


def precise_positions(path):
    """{"G05": {gps seconds: (x, y, z) km}} of an SP3 file, read here."""
    positions, epoch = {}, None
    with gzip.open(path, "rt") as f:
        for line in f:
            if line.startswith("* "):
                y, mo, d, h, mi = (int(v) for v in line[2:].split()[:5])
                epoch = calendar.timegm((y, mo, d, h, mi, 0)) - GPS_EPOCH
            elif line.startswith("P") and epoch is not None:
                positions.setdefault(line[1:4], {})[epoch] = tuple(float(line[4 + 14 * k:18 + 14 * k]) for k in range(3))
    return positions


class Sp3Files(KelbrinTest):
    set_names = r"^(GPS|GLO|GAL|BDS|QZS) PRN=\d\d\d?$"

    def convert(self, name, *extra):
        result = self.run_kelbrin(args=(name,) + extra, clock=FAR_CLOCK)
        return result, result.stdout.decode("latin-1") + result.stderr.decode("latin-1")

    def test_a_days_precise_orbits_give_a_set_per_satellite(self):
        self.copy_in(harness.data("sp3", DAY), DAY)
        result, console = self.convert(DAY)
        self.assertEqual(result.returncode, 0, console)
        self.assertIn("SP3-d precise orbit file %s: 7 satellites, 97 epochs from 2020-06-25 00:00:00 to "
                      "2020-06-26 00:00:00 GPS" % DAY, console)
        sets = self.assert_sound_tle(self.read("GPS.TLE"))
        names = ["GPS PRN=05", "GPS PRN=13", "GLO PRN=07", "GAL PRN=12", "BDS PRN=06", "BDS PRN=11", "QZS PRN=193"]
        self.assertEqual([s[0] for s in sets], names)
        # Named by the satellite table: catalogue numbers, not PRNs.
        self.assertEqual(len({s[1][2:7] for s in sets}), len(sets))
        positions = precise_positions(harness.data("sp3", DAY))
        for (name, line1, line2), label in zip(sets, ("G05", "G13", "R07", "E12", "C06", "C11", "J01")):
            track = positions[label]
            rms = rs.sgp4_rms_km(line1, line2, track.get, min(track), max(track), 900, GPS_UTC)
            # The model follows a navigation satellite to some 0.2 km, a
            # one-day orbit to some 1.2 km.
            self.assertLess(rms, 2.0 if label in ("C06", "J01") else 0.5, name)
        for label, count in (("GPS", 2), ("GLO", 1), ("GAL", 1), ("BDS", 2), ("QZS", 1)):
            self.assertRegex(console, r"%s: %d of %d satellites fitted, rms against the precise orbit median "
                                      r"\d\.\d+ km" % (label, count, count))
        self.assertIn("End of SP3 file reached", console)

    def test_a_broken_file_is_refused_with_its_line(self):
        with gzip.open(harness.data("sp3", DAY), "rt") as f:
            lines = f.read().splitlines()
        at = next(i for i, line in enumerate(lines) if line.startswith("PG05"))
        lines[at] = "PG05  not a number"
        self.put("broken.sp3", "\n".join(lines) + "\n")
        result, console = self.convert("broken.sp3")
        self.assertNotEqual(result.returncode, 0, console)
        self.assertIn("Could not read < broken.sp3: line %d" % (at + 1), console)
        self.assertFalse(os.path.exists(self.path("GPS.TLE")) and self.read("GPS.TLE"))


if __name__ == "__main__":
    unittest.main()
