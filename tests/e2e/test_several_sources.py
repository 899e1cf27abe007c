"""kelbrin with several sources (--with): a RINEX file of a few satellites
beside a YUMA almanac, two almanacs of one week, sources of every form,
and the command lines that --with cannot stand in."""

import os
import shutil
import unittest

import harness
import kelbrin_support as ks

# 2015-07-19 (GPS week 1854): the broadcast records of PRN 2, 4, 5 and 7.
RINEX = "glob200a_prn02_04_05_07.15n"
# GPS week 1843 (819), toa 2015-05-06: 31 satellites, PRN 8 absent.
ALMANAC = "gpstk_week0819_2015-05.txt"
IN_RINEX = {2, 4, 5, 7}
CLOCK = "2026-12-13 10:00:00"


def sets_by_name(tle):
    return {name: (line1, line2) for name, line1, line2 in ks.element_sets(tle)}


class SeveralSourcesTest(harness.ScratchTest):
    def setUp(self):
        super().setUp()
        shutil.copyfile(harness.data("rinex", RINEX), self.path("day.15n"))
        shutil.copyfile(harness.data("yuma", ALMANAC), self.path("alm.txt"))

    def run_ok(self, args):
        result = ks.run_kelbrin(self.dir, args, clock=CLOCK)
        self.assertEqual(result.returncode, 0, result.stdout.decode("latin-1") + result.stderr.decode("latin-1"))
        tle = self.read("GPS.TLE")
        os.remove(self.path("GPS.TLE"))
        return result.stdout.decode("latin-1"), tle

    def test_ephemerides_win_and_the_almanac_fills_in(self):
        out, tle = self.run_ok(["day.15n", "--with", "alm.txt"])
        self.assertIn("GPS: 4 set(s) fitted to broadcast ephemerides (day.15n), 27 from the almanac (alm.txt)", out)
        # The almanac's 10-bit week takes its era from the ephemerides.
        self.assertIn("near GPS week 1854, that of the newest GPS ephemeris", out)
        # The epoch report says so too: no week was given.
        self.assertIn("Week in file = 819, for full week < 1854 > from the newest GPS ephemeris translates to week 1843",
                      out)
        sets = sets_by_name(tle)
        self.assertEqual(list(sets), ["GPS PRN=%02d" % p for p in range(1, 33) if p != 8])
        # Each set is the one its source alone gives, byte for byte.
        _, rinex_alone = self.run_ok(["day.15n"])
        _, almanac_alone = self.run_ok(["--identify", "alm.txt", "1854"])
        rinex_sets, almanac_sets = sets_by_name(rinex_alone), sets_by_name(almanac_alone)
        self.assertEqual(len(rinex_sets), 4)
        for name, lines in sets.items():
            expected = rinex_sets if int(name[-2:]) in IN_RINEX else almanac_sets
            self.assertEqual(lines, expected[name], name)
        self.assertEqual(sets["GPS PRN=02"][0][18:20], "15")
        self.assertEqual(sets["GPS PRN=02"][0][20:23], "200")  # the ephemerides' day
        self.assertEqual(sets["GPS PRN=01"][0][18:23], "15126")  # the almanac's toa
        # Which file is named first makes no difference.
        _, swapped = self.run_ok(["alm.txt", "--with", "day.15n"])
        self.assertEqual(swapped, tle)

    def test_of_two_almanacs_the_newer_wins(self):
        # Week 149 (full 2197) at toa 147456 s and at 405504 s.
        shutil.copyfile(harness.data("yuma", "almanac.yuma.week0149.147456.txt"), self.path("older.txt"))
        shutil.copyfile(harness.data("yuma", "almanac.yuma.week0149.405504.txt"), self.path("newer.txt"))
        # A run with several sources names satellites by the satellite table
        # as a RINEX run does: the almanac alone needs --identify for that.
        _, newer_alone = self.run_ok(["--identify", "newer.txt", "2197"])
        for args in (["older.txt", "2197", "--with", "newer.txt"], ["newer.txt", "--with", "older.txt", "2197"]):
            out, tle = self.run_ok(args)
            self.assertIn("from the almanac (newer.txt)", out)
            self.assertEqual(tle, newer_alone, args)

    def test_command_lines_refused(self):
        self.put("GPS.TLE", b"kept\n")
        with open(harness.data("yuma", ALMANAC), "rb") as f:
            almanac = f.read()
        cases = [
            (["--with", "alm.txt"], 2, "--with adds a source"),
            (["day.15n", "--with", "GPS.TLE"], 2, "the output GPS.TLE is the same file as the input"),
            (["day.15n", "--with", "alm.txt", "--omm", "alm.txt"], 2, "the output alm.txt is the same file as the input alm.txt"),
        ]
        for args, status, text in cases:
            result = ks.run_kelbrin(self.dir, args, clock=CLOCK)
            self.assertEqual(result.returncode, status, args)
            self.assertIn(text, (result.stdout + result.stderr).decode("latin-1"), args)
            self.assertEqual(self.read("GPS.TLE"), b"kept\n", args)
            self.assertEqual(self.read("alm.txt"), almanac)

    def test_one_satellite_two_forms_the_rule_holds_both_ways(self):
        # Each row: two sources of different forms, the extra arguments,
        # satellites with the run alone (its arguments) whose set must win,
        # in either order of the sources, and the GPS line of the summary.
        newer_yuma = ("newer.txt", "yuma", "almanac.yuma.week0149.405504.txt")  # 2022, full week 2197
        cases = [
            ("u-blox log's ephemeris over a newer YUMA almanac, the newer almanac over the log's",
             ("m8t.ubx", "ubx", "gpsd_ublox-ned-m8t-sbfrx3.log"), newer_yuma, [],
             {"GPS PRN=03": ["m8t.ubx"], "GPS PRN=01": ["--identify", "newer.txt", "2197"]},
             "GPS: 1 set(s) fitted to broadcast ephemerides (m8t.ubx), 31 from the almanac (m8t.ubx 1, newer.txt 30)"),
            ("SP3 positions over a newer YUMA almanac, which fills in what the file lacks",
             ("day.sp3.gz", "sp3", "code_COD0MGXFIN_20201770000_15m.sp3.gz"), newer_yuma, [],
             {"GPS PRN=05": ["day.sp3.gz"], "GPS PRN=01": ["--identify", "newer.txt", "2197"]},
             "GPS: 2 set(s) fitted to precise orbits (day.sp3.gz), 29 from the almanac (newer.txt)"),
            ("of a YUMA and a SEM almanac the newer",
             ("w866.alm", "yuma", "orekit_week0866_20160331.alm"), ("w862.al3", "sem", "orekit_current_w862.al3"),
             ["1890"], {"GPS PRN=01": ["--identify", "w866.alm", "1890"]},
             "GPS: 0 set(s) fitted to broadcast ephemerides, 31 from the almanac (w866.alm)\n"),
        ]
        for what, (a, a_dir, a_file), (b, b_dir, b_file), extra, winners, summary in cases:
            with self.subTest(what):
                shutil.copyfile(harness.data(a_dir, a_file), self.path(a))
                shutil.copyfile(harness.data(b_dir, b_file), self.path(b))
                out, tle = self.run_ok([a] + extra + ["--with", b])
                self.assertIn(summary, out)
                _, swapped = self.run_ok([b] + extra + ["--with", a])
                self.assertEqual(swapped, tle)
                sets = sets_by_name(tle)
                for name, alone_args in winners.items():
                    _, alone = self.run_ok(alone_args)
                    self.assertEqual(sets[name], sets_by_name(alone)[name], name)

    def test_a_source_it_cannot_read_is_named(self):
        self.put("GPS.TLE", b"kept\n")
        self.put("doc.pdf", b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Length 5 >>\nstream\n\x00\x01\x02\nendstream\n")
        result = ks.run_kelbrin(self.dir, ["day.15n", "--with", "doc.pdf"], clock=CLOCK)
        self.assertEqual(result.returncode, 1)
        self.assertIn("< doc.pdf > is no almanac or navigation file: kelbrin reads YUMA almanacs, SEM almanacs, "
                      "RINEX navigation files (2.x to 4.x), SP3 precise orbit files and u-blox logs (UBX), each plain "
                      "or gzip-compressed", (result.stdout + result.stderr).decode("latin-1"))
        self.assertEqual(self.read("GPS.TLE"), b"kept\n")
        result = ks.run_kelbrin(self.dir, ["day.15n", "--with", "missing.txt"], clock=CLOCK)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Could not read missing.txt: No such file or directory",
                      (result.stdout + result.stderr).decode("latin-1"))
        self.assertEqual(self.read("GPS.TLE"), b"kept\n")

    def test_help_names_every_form(self):
        result = ks.run_kelbrin(self.dir, ["--help"], clock=CLOCK)
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode("latin-1")
        forms = text[text.index("Forms read"):text.index("Files (input")].splitlines()[1:]
        self.assertEqual([line for line in forms if line],
                         ["  YUMA almanacs", "  SEM almanacs", "  RINEX navigation files (2.x to 4.x)",
                          "  SP3 precise orbit files", "  u-blox logs (UBX)"])
        self.assertIn("of any form below", text)


if __name__ == "__main__":
    unittest.main()
