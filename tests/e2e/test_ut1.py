"""UT1-UTC as a user meets it: fitted sets turned Earth-fixed by UT1 (the
series installed with the programs, --ut1-utc, a user's own copy of the
series, none at all), the summary line that names it, the plain sets left
as they were, and --ut1-utc refused out of its range."""

import gzip
import os
import shutil
import unittest

import harness

ALMANAC_2022 = harness.data("yuma", "almanac.yuma.week0149.405504.txt")  # GPS week 2197
CLOCK_2022 = "2022-02-17 12:00:00"
# The almanac's epoch, toa 405504 of week 2197, is 2022-02-17 16:38 GPS;
# the IERS series gives UT1-UTC -0.10226 s on 02-17 and 02-18.
SERIES_LINE = b"from the IERS series (installed, updated 2025 Jun 04 13:10:27 UTC)"
EARTH_DEG_PER_S = 360 / 86164.0905  # one sidereal day


def node_change(after, before):
    """after - before (deg), across 360."""
    return (after - before + 180) % 360 - 180


def nodes(tle_bytes):
    """{name: right ascension of the node (deg)} of an element set file."""
    lines = tle_bytes.decode().split("\r\n")
    return {lines[i]: float(lines[i + 2][17:25]) for i in range(0, len(lines) - 2, 3)}


class Ut1Test(harness.ScratchTest):
    def kelbrin(self, *args, env=None, program=None):
        shutil.copyfile(ALMANAC_2022, self.path("YUMA149.TXT"))
        run_env = dict(os.environ, HOME=self.path("home"))
        run_env.pop("XDG_DATA_HOME", None)
        run_env.update(env or {})
        result = harness.run([program or harness.program("kelbrin"), *args, "149"], self.dir, clock=CLOCK_2022,
                             env=run_env)
        return result, self.read("GPS.TLE") if os.path.exists(self.path("GPS.TLE")) else b""

    def test_fitted_sets_turn_by_the_installed_series_and_the_option(self):
        result, series_sets = self.kelbrin("--fit")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Fitted sets turned Earth-fixed by UT1: UT1-UTC -0.1023 s", result.stdout)
        self.assertIn(SERIES_LINE, result.stdout)

        result, zero_sets = self.kelbrin("--fit", "--ut1-utc", "0")
        self.assertIn(b"UT1-UTC +0.0000 s, from --ut1-utc", result.stdout)
        result, half_sets = self.kelbrin("--fit", "--ut1-utc=0.5")
        self.assertEqual(result.returncode, 0, result.stderr)
        # The Earth turns 0.00418 degree a second: a set fitted with UT1
        # later by 0.5 s has its node that much further east in TEME, and
        # the series' -0.1023 s that much less.
        zero, half, series = nodes(zero_sets), nodes(half_sets), nodes(series_sets)
        self.assertEqual(len(zero), 31)
        for name in zero:
            self.assertAlmostEqual(node_change(half[name], zero[name]), 0.5 * EARTH_DEG_PER_S, delta=0.0002, msg=name)
            self.assertAlmostEqual(node_change(series[name], zero[name]), -0.1023 * EARTH_DEG_PER_S, delta=0.0002, msg=name)

    def test_plain_sets_stay_as_they_were(self):
        result, plain = self.kelbrin()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"UT1", result.stdout)
        result, with_option = self.kelbrin("--ut1-utc", "0.5")
        self.assertEqual(with_option, plain)
        self.assertNotIn(b"UT1", result.stdout)

    def test_a_users_copy_comes_first_and_a_broken_one_is_named(self):
        folder = os.path.join(self.path("home"), ".local", "share", "gps-almanac-tle")
        os.makedirs(folder)
        with open(harness.data("..", "..", "data", "EOP-All.txt"), "rb") as f:
            series = f.read()
        # A copy of its own, told by its UPDATED line.
        mine = series.replace(b"UPDATED 2025 Jun 04 13:10:27 UTC", b"UPDATED 2099 Jan 01 00:00:00 UTC")
        with open(os.path.join(folder, "EOP-All.txt"), "wb") as f:
            f.write(mine)
        result, _ = self.kelbrin("--fit")
        self.assertIn(b"from the IERS series (" + folder.encode() + b"/EOP-All.txt, updated 2099 Jan 01 00:00:00 UTC)",
                      result.stdout)

        # A row cut short: named with its line, and the installed copy read.
        lines = series.split(b"\n")
        row = next(i for i, l in enumerate(lines) if l.startswith(b"2022 02 17 "))
        lines[row] = lines[row][:40]
        with open(os.path.join(folder, "EOP-All.txt"), "wb") as f:
            f.write(b"\n".join(lines))
        result, _ = self.kelbrin("--fit")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"The IERS series is not read: %s/EOP-All.txt, line %d: not a row" % (folder.encode(), row + 1),
                      result.stdout)
        self.assertIn(SERIES_LINE, result.stdout)

    def test_without_any_series_the_sets_take_utc_with_a_yellow_line(self):
        # The program alone in a folder: no share/ beside it, no user copy.
        lone = self.install_programs("kelbrin")
        result, sets = self.kelbrin("--fit", program=os.path.join(lone, "kelbrin"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"UT1-UTC is not known at the sets' epoch", result.stdout)
        _, zero = self.kelbrin("--fit", "--ut1-utc", "0")
        self.assertEqual(sets, zero)

    def test_a_rinex_4_files_eop_message_comes_before_the_option_and_the_series(self):
        # The hour of RINEX 4.00 of 2022-06-08 10:00 with one EOP message
        # appended: UT1-UTC +0.25 s (the series: -0.09 s that day).
        with gzip.open(harness.data("rinex", "navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz"), "rb") as f:
            text = f.read()
        eop = (b"> EOP G01 LNAV\n"
               b"    2022 06 08 10 00 00 1.000000000000e-01 0.000000000000e+00 0.000000000000e+00\n"
               b"                        3.000000000000e-01 0.000000000000e+00 0.000000000000e+00\n"
               b"     2.160000000000e+05 2.500000000000e-01 0.000000000000e+00 0.000000000000e+00\n")
        self.put("hour.rnx", text + eop)
        eop_line = text.count(b"\n") + 1
        run_env = dict(os.environ, HOME=self.path("home"))
        runs = {}
        for name, args in (("file", []), ("option", ["--ut1-utc", "-0.5"])):
            result = harness.run([harness.program("kelbrin"), *args, "hour.rnx"], self.dir, env=run_env)
            self.assertEqual(result.returncode, 0, result.stdout[-800:])
            self.assertIn(b"UT1-UTC +0.2500 s, from the file's EOP message (line %d)" % eop_line, result.stdout)
            runs[name] = self.read("GPS.TLE")
        # The option gave way: the same sets.
        self.assertEqual(runs["file"], runs["option"])
        # Without the message the series turns them: 0.34 s less of the
        # Earth's turn, their nodes that much further west.
        self.put("hour.rnx", text)
        result = harness.run([harness.program("kelbrin"), "hour.rnx"], self.dir, env=run_env)
        self.assertIn(SERIES_LINE, result.stdout)
        series_ut1 = float(result.stdout.split(b"UT1-UTC ")[-1].split(b" s,")[0])
        with_eop, with_series = nodes(runs["file"]), nodes(self.read("GPS.TLE"))
        self.assertGreater(len(with_eop), 50)
        for name in with_eop:
            self.assertAlmostEqual(node_change(with_eop[name], with_series[name]), (0.25 - series_ut1) * EARTH_DEG_PER_S,
                                   delta=0.0002, msg=name)

    def test_values_out_of_range_are_refused(self):
        for value in ("1", "-1.2", "abc", "0.1s", ""):
            with self.subTest(value=value):
                result, sets = self.kelbrin("--fit", "--ut1-utc", value)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"--ut1-utc takes UT1-UTC in seconds between -1 and 1", result.stderr)
                self.assertEqual(sets, b"")


if __name__ == "__main__":
    unittest.main()
