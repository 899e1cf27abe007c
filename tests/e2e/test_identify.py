"""kelbrin --identify, --satellites and --omm: catalogue numbers from the IGS
satellite table checked against the published element sets of the same
days, Alpha-5 numbers, a table that is refused or too old, and every OMM form
read back by python-sgp4 and propagated beside GPS.TLE's sets."""

import csv
import io
import json
import math
import os
import re
import unittest
import xml.etree.ElementTree as ET

from sgp4 import omm
from sgp4.api import Satrec, jday

import harness
import kelbrin_support as ks
from test_dostrup import MOTO_1, Outcome
from test_kelbrin import KelbrinTest

TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "data", "igs_satellite_metadata.snx")
RELEASE = "release 2404 of 2026-02-04"
WEEK_98 = ("almanac.yuma.week0098.503808.txt", "2146")
SUMMARY = re.compile(r"Identified (\d+) of (\d+) sets by the satellite table \((.*)\)")


def published_identities(name):
    """PRN -> (catalogue number, designator) of a CelesTrak gps-ops file,
    whose name lines end in "(PRN nn)"."""
    with open(harness.data("tle", name), encoding="ascii") as f:
        lines = f.read().splitlines()
    found = {}
    for i in range(0, len(lines) - 2, 3):
        prn = int(re.search(r"PRN (\d+)", lines[i]).group(1))
        found[prn] = (lines[i + 1][2:7], lines[i + 1][9:17])
    return found


def table_with(old, new):
    """The bundled table with one text replaced."""
    with open(TABLE, "rb") as f:
        text = f.read()
    assert text.count(old) == 1, old
    return text.replace(old, new)


def by_prn(sets):
    return {int(name.split("=")[1]): (line1, line2) for name, line1, line2 in sets}


class Identify(KelbrinTest):

    def convert(self, almanac, week, *options, status=0):
        self.copy_in(harness.data("yuma", almanac), almanac)
        result = self.run_kelbrin(args=options + (almanac, week))
        # The log without a terminal: the failure lines on standard error,
        # the others (the yellow notes, the summaries) on standard output.
        console = result.stdout.decode("latin-1")
        self.failures = result.stderr.decode("latin-1")
        self.assertEqual(result.returncode, status, console + self.failures)
        return self.assert_sound_tle(self.read("GPS.TLE")), console

    def test_catalogue_numbers_are_those_published_for_the_same_prns_and_days(self):
        cases = [
            ("maast_almyuma47.dat", "1071", "gps-ops_2001-02-22.txt"),      # 2000-07 against 2001-02
            ("orekit_week0862_2016-03.alm", "1886", "gps-ops_2016-03-09.txt"),
            ("orekit_week0866_20160331.alm", "1890", "gps-ops_2016-03-31.txt"),
            ("almanac.yuma.week0098.503808.txt", "2146", "gps-ops_2020-12-21.txt"),
        ]
        for almanac, week, published_file in cases:
            with self.subTest(almanac):
                plain, _ = self.convert(almanac, week)
                identified, console = self.convert(almanac, week, "--identify")
                published = published_identities(published_file)
                compared = 0
                for (name, line1, line2), (plain_name, plain1, plain2) in zip(identified, plain):
                    prn = int(name.split("=")[1])
                    self.assertEqual(name, plain_name)
                    self.assertEqual(line2[2:7], line1[2:7])
                    # Only the identity columns differ from the plain set.
                    self.assertEqual((line1[7:9], line1[17:68]), (plain1[7:9], plain1[17:68]))
                    self.assertEqual(line2[7:68], plain2[7:68])
                    if prn in published:
                        self.assertEqual((line1[2:7], line1[9:17]), published[prn], "PRN %02d" % prn)
                        compared += 1
                self.assertGreaterEqual(compared, 28)
                summary = SUMMARY.search(console)
                self.assertEqual(summary.groups(), (str(len(plain)), str(len(plain)), RELEASE), console)

    def test_identified_sets_lie_on_the_published_orbits_of_their_satellites(self):
        # The published history of each catalogue number, propagated to the
        # almanac's epoch: a set given another satellite's number would lie
        # thousands of kilometres off.
        sets, _ = self.convert(*WEEK_98, "--identify")
        history_dir = harness.data("tle", "celestrak_history_2021_alainmuls")
        for name, line1, line2 in sets:
            with self.subTest(name):
                ours = Satrec.twoline2rv(line1, line2)
                with open(os.path.join(history_dir, "sat%s.txt" % line1[2:7])) as f:
                    lines = f.read().split("\n")
                published = [Satrec.twoline2rv(lines[i].strip(), lines[i + 1].strip())
                             for i in range(0, len(lines) - 1, 2) if lines[i].startswith("1 ")]
                nearest = min(published, key=lambda s: abs(s.jdsatepoch + s.jdsatepochF
                                                            - ours.jdsatepoch - ours.jdsatepochF))
                _, at_ours, _ = ours.sgp4(ours.jdsatepoch, ours.jdsatepochF)
                error, at_published, _ = nearest.sgp4(ours.jdsatepoch, ours.jdsatepochF)
                self.assertEqual(error, 0)
                self.assertLess(math.dist(at_ours, at_published), 60.0, name)

    def test_qzss_prns_of_an_almanac_are_the_tables_j_prns(self):
        # PRN 193..202 are J01..J10: in February 2019 QZS-1, -2, -4 and the
        # geostationary QZS-3 (J07).
        sets, _ = self.convert("orekit_qzss_week1015_q2019034.alm", "2039", "--identify")
        self.assertEqual({prn: lines[0][2:17] for prn, lines in by_prn(sets).items()},
                         {193: "37158U 10045A  ", 194: "42738U 17028A  ", 195: "42965U 17062A  ",
                          199: "42917U 17048A  "})

    def test_a_table_that_cannot_be_read_leaves_the_prns(self):
        plain, _ = self.convert(*WEEK_98)
        self.put("broken.snx", table_with(b" G063 2011-036A  37753", b" G063 2011-36A   37753"))
        self.put("short.snx", b"+SATELLITE/IDENTIFIER\n")
        cases = [
            ("missing.snx", "Satellite table not read: missing.snx: No such file or directory; the sets keep their PRN"),
            ("broken.snx", "Satellite table broken.snx refused, line 996: the COSPAR ID is not of the form "
                           "2011-036A; the sets keep their PRN"),
            ("short.snx", "Satellite table short.snx refused, line 1: the file ends inside the SATELLITE/IDENTIFIER "
                          "block; the sets keep their PRN"),
        ]
        for table, line in cases:
            with self.subTest(table):
                sets, console = self.convert(*WEEK_98, "--satellites", table)
                self.assertEqual(sets, plain)
                self.assertEqual(console.count("Satellite table"), 1, console)
                self.assertIn(line + "\n", console)
                self.assertNotIn("Identified", console)

    def test_every_form_reads_the_table_once_in_the_start_up(self):
        # A u-blox log and several sources name satellites by the table
        # whatever the options: with --identify too, one line says it was
        # not read, before anything of the source is shown.
        self.copy_in(harness.data("ubx", "gpsd_ublox-ned-m8t-sbfrx3.log"), "log.ubx")
        self.copy_in(harness.data("rinex", "glob200a_prn02_04_05_07.15n"), "day.15n")
        self.copy_in(harness.data("yuma", "gpstk_week0819_2015-05.txt"), "alm.txt")
        runs = [
            (["log.ubx"], "u-blox log log.ubx"),
            (["day.15n", "--with", "alm.txt"], "RINEX 2.10 navigation file day.15n"),
        ]
        for args, header in runs:
            for identify in ([], ["--identify"]):
                with self.subTest(args=args, identify=identify):
                    result = self.run_kelbrin(args=identify + ["--satellites", "missing.snx"] + args,
                                              clock="2026-12-13 10:00:00")
                    console = result.stdout.decode("latin-1")
                    self.assertEqual(result.returncode, 0, console + result.stderr.decode("latin-1"))
                    self.assertEqual(console.count("Satellite table"), 1, console)
                    line = "Satellite table not read: missing.snx: No such file or directory; only KELBRIN.XRF " \
                           "names satellites\n"
                    self.assertIn(line, console)
                    self.assertLess(console.index(line), console.index(header), console)

    def test_a_prn_the_table_does_not_know_keeps_its_prn(self):
        # PRN 01 was SVN 63 in February 2021; a table without that line knows
        # nobody for it then.
        self.put("old.snx", table_with(b" G063 2011:197:00000 2024:103:00000 G01\r\n", b""))
        sets, console = self.convert(*WEEK_98, "--identify", "--satellites", "old.snx")
        self.assertIn("PRN 01 is not in the satellite table (%s) on 2021-02-26: it keeps its PRN\n" % RELEASE, console)
        self.assertEqual(console.count("is not in the satellite table"), 1)
        line1, line2 = by_prn(sets)[1]
        self.assertTrue(line1.startswith("1 00001U 00  0  0 21057."), line1)
        self.assertTrue(line2.startswith("2 00001 "), line2)
        self.assertEqual(SUMMARY.search(console).group(1, 2), ("30", "31"))

    def test_alpha5_catalogue_numbers_and_beyond(self):
        # PRN 01 (SVN 63) given catalogue numbers past 99999 by the table.
        cases = [(100000, "A0000", 0), (339999, "Z9999", 0), (340000, None, 1)]
        for number, text, status in cases:
            with self.subTest(number):
                self.put("GPS.TLE", b"")
                self.put("big.snx", table_with(b" G063 2011-036A  37753", b" G063 2011-036A %6d" % number))
                sets, console = self.convert(*WEEK_98, "--satellites", "big.snx", "--omm", "gps.csv", status=status)
                rows = list(csv.DictReader(io.StringIO(self.read("gps.csv").decode())))
                self.assertEqual(len(rows), 31)
                self.assertEqual(rows[0]["NORAD_CAT_ID"], str(number))
                self.assertEqual(rows[0]["OBJECT_ID"], "2011-036A")
                if text is None:
                    self.assertEqual(len(sets), 30)
                    self.assertNotIn(1, by_prn(sets))
                    self.assertIn("Catalogue number 340000 of PRN 1 is above 339999, which line 1 cannot hold: "
                                  "no element set written ...", self.failures)
                    continue
                line1, line2 = by_prn(sets)[1]
                self.assertEqual((line1[2:7], line2[2:7]), (text, text))
                self.assertEqual(Satrec.twoline2rv(line1, line2).satnum, number)

    def test_cross_reference_entry_still_wins(self):
        self.put("KELBRIN.XRF", "01 A0001S 99001A\r\n")
        sets, _ = self.convert(*WEEK_98, "--identify", "--omm", "gps.json")
        line1, line2 = by_prn(sets)[1]
        self.assertTrue(line1.startswith("1 A0001S 99001A   21057."), line1)
        self.assertTrue(line2.startswith("2 A0001 "), line2)
        first = json.loads(self.read("gps.json"))[0]
        self.assertEqual((first["NORAD_CAT_ID"], first["OBJECT_ID"], first["CLASSIFICATION_TYPE"]),
                         (100001, "1999-001A", "S"))
        self.assertTrue(by_prn(sets)[2][0].startswith("1 28474U 04045A   "))


def kvn_fields(text):
    """The messages of a KVN file as dicts: a blank line between them."""
    messages = []
    for block in text.strip("\n").split("\n\n"):
        fields = {}
        for line in block.split("\n"):
            key, _, value = line.partition(" =")
            fields[key] = value.strip()
        messages.append(fields)
    return messages


def xml_fields(data):
    for segment in ET.fromstring(data).iter("segment"):
        yield {element.tag: element.text or "" for element in segment.iter()}


class OmmOutput(KelbrinTest):

    def convert(self, *options, status=0):
        name, week = WEEK_98
        self.copy_in(harness.data("yuma", name), name)
        result = self.run_kelbrin(args=options + (name, week))
        self.assertEqual(result.returncode, status, result.stderr.decode("latin-1"))
        return result

    def test_every_form_reads_back_and_follows_the_sets_of_gps_tle(self):
        readers = {
            "gps.xml": lambda data: list(omm.parse_xml(io.BytesIO(data))),
            "gps.csv": lambda data: list(omm.parse_csv(io.StringIO(data.decode()))),
            "gps.json": lambda data: json.loads(data),
            "gps.kvn": lambda data: kvn_fields(data.decode()),
        }
        for omm_name, read in readers.items():
            with self.subTest(omm_name):
                self.convert("--fit", "--identify", "--omm", omm_name)
                sets = ks.element_sets(self.read("GPS.TLE"))
                messages = read(self.read(omm_name))
                self.assertEqual(len(messages), len(sets))
                for (name, line1, line2), fields in zip(sets, messages):
                    self.assertEqual(fields["OBJECT_NAME"], name)
                    self.assertEqual(int(fields["NORAD_CAT_ID"]), int(line1[2:7]))
                    self.assertEqual(fields["OBJECT_ID"][2:].replace("-", "").ljust(8), line1[9:17])
                    from_tle = Satrec.twoline2rv(line1, line2)
                    from_omm = Satrec()
                    omm.initialize(from_omm, fields)
                    # The fitted values with all their digits: line 2 holds them rounded.
                    self.assertEqual("%8.4f" % float(fields["INCLINATION"]), line2[8:16])
                    self.assertEqual("%11.8f" % float(fields["MEAN_MOTION"]), line2[52:63])
                    self.assertGreater(len(str(fields["MEAN_MOTION"])), 11)
                    for minutes in range(0, 24 * 60 + 1, 30):
                        jd, fraction = from_tle.jdsatepoch, from_tle.jdsatepochF + minutes / 1440.0
                        e1, r1, _ = from_tle.sgp4(jd, fraction)
                        e2, r2, _ = from_omm.sgp4(jd, fraction)
                        self.assertEqual((e1, e2), (0, 0))
                        self.assertLess(math.dist(r1, r2), 0.1, "%s minute %d" % (name, minutes))

    def test_metadata_of_the_xml_and_kvn_forms(self):
        self.convert("--omm", "gps.xml")
        root = ET.fromstring(self.read("gps.xml"))
        self.assertEqual(root.tag, "ndm")
        self.assertEqual([child.tag for child in root], ["omm"] * 31)
        first = next(xml_fields(self.read("gps.xml")))
        self.assertEqual((first["CENTER_NAME"], first["REF_FRAME"], first["TIME_SYSTEM"], first["MEAN_ELEMENT_THEORY"]),
                         ("EARTH", "TEME", "UTC", "SGP4"))
        # Without --identify the PRN stands in, as in GPS.TLE, and no designator is known.
        self.assertEqual((first["NORAD_CAT_ID"], first["OBJECT_ID"]), ("1", ""))
        self.assertRegex(first["EPOCH"], r"^2021-02-26T19:56:\d\d\.\d{6}$")
        self.convert("--omm", "gps.txt")
        kvn = kvn_fields(self.read("gps.txt").decode())
        self.assertEqual(len(kvn), 31)
        self.assertEqual(list(kvn[0])[:10], ["CCSDS_OMM_VERS", "CREATION_DATE", "ORIGINATOR", "OBJECT_NAME",
                                             "OBJECT_ID", "CENTER_NAME", "REF_FRAME", "TIME_SYSTEM",
                                             "MEAN_ELEMENT_THEORY", "EPOCH"])
        self.assertEqual(kvn[0]["CREATION_DATE"], "2024-04-12T10:00:00")  # the clock of the run (UTC)

    def test_written_only_when_gps_tle_is_replaced(self):
        self.put("gps.xml", b"old")
        self.put("GPS.TLE", b"old sets")
        # A file cut inside its last record leaves GPS.TLE, and so the OMM file.
        name, week = WEEK_98
        with open(harness.data("yuma", name), "rb") as f:
            text = f.read()
        self.put("cut.txt", text[:text.rindex(b"week:")])
        result = self.run_kelbrin(args=("--identify", "--omm", "gps.xml", "cut.txt", week))
        self.assertEqual(result.returncode, 1)
        self.assertEqual((self.read("GPS.TLE"), self.read("gps.xml")), (b"old sets", b"old"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["GPS.TLE", "cut.txt", "gps.xml"])

    def test_never_the_file_of_the_sets_or_the_almanac(self):
        self.put("GPS.TLE", b"old sets")
        for options in (("--omm", "GPS.TLE"), ("-o", "x.tle", "--omm=x.tle"), ("--omm", "./cut.txt")):
            with self.subTest(options):
                self.put("cut.txt", b"ID: 1\n")
                result = self.run_kelbrin(args=options + ("cut.txt", "2146"))
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"is the same file as the", result.stderr)
                self.assertEqual(self.read("GPS.TLE"), b"old sets")
                self.assertFalse(os.path.exists(self.path("x.tle")))


class HandOver(harness.ScratchTest):

    def test_wimbrell_hands_the_options_over(self):
        self.install_programs("wimbrell", "kelbrin")
        self.copy_in(harness.data("nmea", "assembled_week0098_gpalm.txt"), "nmea.txt")
        result = harness.run([self.path("wimbrell"), "--satellites", os.path.abspath(TABLE), "--omm", "gps.json"],
                             cwd=self.dir, clock="2021-03-01 12:00:00")
        console = result.stdout.decode("latin-1")
        self.assertEqual((result.returncode, result.stderr), (0, b""), console)
        sets = ks.element_sets(self.read("GPS.TLE"))
        self.assertEqual(by_prn(sets)[1][0][:18], "1 37753U 11036A   ")
        self.assertEqual([m["NORAD_CAT_ID"] for m in json.loads(self.read("gps.json"))],
                         [int(line1[2:7]) for _, line1, _ in sets])
        self.assertIn("Identified 31 of 31 sets", console)

    def test_dostrup_hands_the_options_over(self):
        run = Outcome(self.path("run"), ["--replay", MOTO_1],
                      args=("--identify", "--satellites", os.path.abspath(TABLE), "--omm", "gps.csv"))
        self.assertEqual(run.status, 0)
        sets = ks.element_sets(run.file("GPS.TLE"))
        self.assertEqual(len(sets), 32)
        self.assertEqual(by_prn(sets)[1][0][:18], "1 37753U 11036A   ")  # February 2022
        rows = list(csv.DictReader(io.StringIO(run.file("gps.csv").decode())))
        self.assertEqual([int(row["NORAD_CAT_ID"]) for row in rows], [int(line1[2:7]) for _, line1, _ in sets])

    def test_programs_in_the_build_tree_find_its_table(self):
        self.copy_in(harness.data("yuma", WEEK_98[0]), "alm.txt")
        result = harness.run([harness.program("kelbrin"), "--identify", "alm.txt", "2146"], cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"Identified 31 of 31 sets", result.stdout)


if __name__ == "__main__":
    unittest.main()
