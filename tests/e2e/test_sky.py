"""gnss-sky as its users meet it: the satellites of a site over a span from
element sets, OMM files or a u-blox log; its statuses and lines for bad
input; its azimuths and elevations against a receiver's own NAV-SAT; its
DOPs against an independent python3-sgp4 and numpy computation; its passes
against a one-second scan; its sky plot in a real browser."""

import csv
import io
import math
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
from datetime import datetime, timedelta, timezone

import numpy as np
from sgp4.api import WGS72, Satrec

import harness

SKY = harness.program("gnss-sky")
GLONASS_LOG = harness.data("ubx", "gpsd_ublox-glo.log")  # an M10 in Moscow, 2023-06-28
F9P_LOG = harness.data("ubx", "gpsd_ublox-zed-f9p-sfrbx.log")  # a ZED-F9P in Oregon, 2020-06-10
PUBLIC_SETS = harness.data("tle", "gps-ops_2016-03-09.txt")
PUBLIC_AT = "2016-03-10T00:00:00Z"
SITE = "52.0,4.4,10"


def ubx_frames(data):
    """Every UBX frame with a right checksum: (class, id, payload)."""
    i = 0
    while True:
        i = data.find(b"\xb5\x62", i)
        if i < 0 or i + 6 > len(data):
            return
        length = struct.unpack_from("<H", data, i + 4)[0]
        end = i + 6 + length + 2
        if end > len(data):
            return
        a = b = 0
        for c in data[i + 2:i + 6 + length]:
            a = (a + c) & 255
            b = (b + a) & 255
        if (a, b) == (data[end - 2], data[end - 1]):
            yield data[i + 2], data[i + 3], data[i + 6:i + 6 + length]
            i = end
        else:
            i += 1


def nav_sat_epoch(path):
    """The last NAV-SAT whose time a NAV-PVT of the same iTOW dates: its UTC
    instant, the receiver's position there, and each satellite's whole-degree
    azimuth and elevation (those with orbit information)."""
    with open(path, "rb") as f:
        data = f.read()
    pvt, sats = {}, []
    for cls, mid, p in ubx_frames(data):
        if (cls, mid) == (1, 0x07) and len(p) == 92:
            itow = struct.unpack_from("<I", p, 0)[0]
            year, month, day, hour, minute, second, valid = struct.unpack_from("<HBBBBBB", p, 4)
            nano = struct.unpack_from("<i", p, 16)[0]
            lon, lat, height = struct.unpack_from("<iii", p, 24)
            if valid & 3 == 3 and p[20] == 3 and p[21] & 1:
                when = datetime(year, month, day, hour, minute, second, tzinfo=timezone.utc)
                when += timedelta(microseconds=round(nano / 1000))
                pvt[itow] = (when, lat * 1e-7, lon * 1e-7, height / 1000)
        if (cls, mid) == (1, 0x35):
            itow, _, count = struct.unpack_from("<IBB", p, 0)
            seen = {}
            for k in range(count):
                gnss, sv, _, elevation, azimuth, _, flags = struct.unpack_from("<BBBbhhI", p, 8 + 12 * k)
                letter = {0: "G", 2: "E", 3: "C", 5: "J", 6: "R"}.get(gnss)
                if letter and (flags >> 8) & 7 and -90 <= elevation <= 90:
                    seen["%s%02d" % (letter, sv)] = (azimuth, elevation)
            sats.append((itow, seen))
    itow, seen = [s for s in sats if s[0] in pvt][-1]
    return pvt[itow], seen


def sets_of(text):
    """(name, line 1, line 2) of a three-line element set file."""
    lines = [line.rstrip() for line in text.splitlines()]
    return [(lines[i - 1], lines[i], lines[i + 1]) for i in range(1, len(lines) - 1)
            if lines[i].startswith("1 ") and lines[i + 1].startswith("2 ")]


def label_of(name):
    system = {"GPS": "G", "GLO": "R", "GAL": "E", "BDS": "C", "QZS": "J", "IRN": "I"}[name[:3]]
    number = int(name.split("PRN")[1].strip(" =()"))
    if system == "J" and number >= 193:
        number -= 192
    return "%s%02d" % (system, number)


def parse_time(text):
    return datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=timezone.utc)


def julian(when):
    return (when - datetime(2000, 1, 1, 12, tzinfo=timezone.utc)).total_seconds() / 86400 + 2451545.0


def gmst(jd):
    """Greenwich mean sidereal angle (IAU 1982, Aoki et al.), radians."""
    t = (jd - 2451545.0) / 36525
    seconds = 67310.54841 + (876600 * 3600 + 8640184.812866) * t + 0.093104 * t * t - 6.2e-6 * t ** 3
    return (seconds % 86400) / 86400 * 2 * math.pi


def enu_of(satellite, when, site):
    """East/north/up (km) of a set's satellite from a site, by python3-sgp4
    and the WGS84 ellipsoid, turned from TEME by the sidereal angle."""
    jd = julian(when)
    error, r, _ = satellite.sgp4(math.floor(jd - 0.5) + 0.5, jd - (math.floor(jd - 0.5) + 0.5))
    if error:
        return None
    g = gmst(jd)
    x = r[0] * math.cos(g) + r[1] * math.sin(g)
    y = -r[0] * math.sin(g) + r[1] * math.cos(g)
    z = r[2]
    lat, lon, h = math.radians(site[0]), math.radians(site[1]), site[2] / 1000
    a, f = 6378.137, 1 / 298.257223563
    e2 = f * (2 - f)
    n = a / math.sqrt(1 - e2 * math.sin(lat) ** 2)
    sx = (n + h) * math.cos(lat) * math.cos(lon)
    sy = (n + h) * math.cos(lat) * math.sin(lon)
    sz = (n * (1 - e2) + h) * math.sin(lat)
    d = np.array([x - sx, y - sy, z - sz])
    east = np.array([-math.sin(lon), math.cos(lon), 0])
    north = np.array([-math.sin(lat) * math.cos(lon), -math.sin(lat) * math.sin(lon), math.cos(lat)])
    up = np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])
    return np.array([d @ east, d @ north, d @ up])


def elevation_of(enu):
    return math.degrees(math.atan2(enu[2], math.hypot(enu[0], enu[1])))


class SkyTest(harness.ScratchTest):

    def sky(self, *args, clock=None):
        return harness.run([SKY] + list(args), self.dir, clock=clock, timeout=120)

    def csv_rows(self, *args):
        result = self.sky(*args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return list(csv.DictReader(io.StringIO(result.stdout.decode())))

    def kelbrin_sets(self, log):
        """The sets kelbrin writes from a u-blox log, in this scratch folder."""
        self.copy_in(log, "capture.ubx")
        result = harness.run([harness.program("kelbrin"), "capture.ubx"], self.dir, timeout=300)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(errors="replace"))
        return self.path("GPS.TLE")


class BadInput(SkyTest):

    def setUp(self):
        super().setUp()
        self.copy_in(PUBLIC_SETS, "GPS.TLE")

    def test_each_bad_input_gets_one_line_and_its_status(self):
        self.put("horizon.txt", "0 5\n90 12\n# a comment\n180 north\n")
        self.put("empty.tle", "no sets in here\n")
        base = ["GPS.TLE", "--at", PUBLIC_AT]
        cases = [
            (["--site", "91,4"], 2, "latitude 91 is outside -90 to 90"),
            (["--site", "52,-180.5"], 2, "longitude -180.5 is outside -180 to 180"),
            (["--site", "52,4,-600"], 2, "height -600 m is outside -500 m to 10000 m"),
            (["--site", "52,4,10001"], 2, "height 10001 m is outside"),
            (["--site", SITE, "--at", "2016-03-32T00:00Z"], 2, "--at 2016-03-32T00:00Z: not a time in ISO 8601 UTC"),
            (["--site", SITE, "--hours", "745"], 2, "a span of more than 31 days"),
            (["--site", SITE, "--horizon", "horizon.txt"], 1, "horizon.txt line 4:"),
            (["--site", SITE, "--csv", "sats"], 2, "--csv sats: the tables are positions, timeline and passes"),
            (["--site", SITE, "--systems", "GX"], 2, "\"X\" is none of GRECJI"),
            (["--site", SITE, "--plot", "sky.gif"], 2, "a picture is named .svg, .png or .pdf"),
        ]
        for extra, status, text in cases:
            with self.subTest(args=extra):
                result = self.sky(*(base + extra + ["--plot", "sky.svg"] if "--plot" not in extra else base + extra))
                err = result.stderr.decode()
                self.assertEqual(result.returncode, status, err)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(text, err)
                self.assertFalse(os.path.exists(self.path("sky.svg")))
        result = self.sky("GPS.TLE", "--site", SITE, "--at", PUBLIC_AT, "--plot", "no/such/folder/sky.png")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(), "gnss-sky: cannot write no/such/folder/sky.png: No such file or "
                                                 "directory\n")
        result = self.sky("empty.tle", "--site", SITE, "--at", PUBLIC_AT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr.decode(), "gnss-sky: empty.tle holds no element set (read as a YUMA almanac)\n")

    def test_a_set_far_from_the_span_gets_a_yellow_line_and_the_run_goes_on(self):
        result = self.sky("GPS.TLE", "--site", SITE, "--at", "2016-05-01T00:00:00Z", "--hours", "1")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        err = result.stderr.decode()
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertIn("32 set(s) with an epoch more than 30 days from the span have lost their accuracy: G01 G02", err)
        self.assertIn("In view at 2016-05-01T00:00:00Z", result.stdout.decode())
        # On a terminal the line is yellow (script(1) gives the run one).
        command = "%s GPS.TLE --site %s --at 2016-05-01T00:00:00Z --hours 1 >/dev/null" % (SKY, SITE)
        shown = subprocess.run(["script", "-qec", command, "/dev/null"], cwd=self.dir, capture_output=True,
                               timeout=60)
        self.assertEqual(shown.returncode, 0)
        self.assertIn(b"\033[33mgnss-sky: 32 set(s) with an epoch more than 30 days", shown.stdout)
        self.assertIn(b"G32\033[0m", shown.stdout)
        # A span that reaches back to within 30 days of the epochs: no line.
        result = self.sky("GPS.TLE", "--site", SITE, "--at", "2016-04-01T00:00:00Z", "--hours", "1")
        self.assertEqual(result.stderr, b"")


class Report(SkyTest):

    def test_the_site_from_an_nmea_capture_is_the_median_of_its_gga_fixes(self):
        self.copy_in(PUBLIC_SETS, "GPS.TLE")
        self.copy_in(harness.data("nmea", "assembled_week0098_gpalm.txt"), "nmea.txt")
        with open(self.path("nmea.txt")) as f:
            fixes = [line.split(",") for line in f if line.startswith("$GPGGA") and line.split(",")[6] != "0"]
        self.assertEqual(len(fixes), 6)
        latitude = np.median([int(f[2][:2]) + float(f[2][2:]) / 60 for f in fixes])
        longitude = np.median([int(f[4][:3]) + float(f[4][3:]) / 60 for f in fixes])
        height = np.median([float(f[9]) + float(f[11]) for f in fixes])
        result = self.sky("GPS.TLE", "--site", "nmea.txt", "--at", PUBLIC_AT, "--hours", "1")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("Site %.5f N %.5f E %.0f m (the median of 6 GGA fixes of nmea.txt)\n"
                      % (latitude, longitude, height), result.stdout.decode())
        # A file without a fix: one line, status 1.
        self.put("nofix.txt", "$GPGGA,171245.00,,,,,0,00,,,M,,M,,*5A\n")
        result = self.sky("GPS.TLE", "--site", "nofix.txt", "--at", PUBLIC_AT)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(), "gnss-sky: --site nofix.txt: no position fix in it (neither a u-blox "
                                                 "NAV-PVT nor an NMEA GGA)\n")

    def test_the_report_and_the_tables_tell_the_same_sky(self):
        self.copy_in(PUBLIC_SETS, "GPS.TLE")
        args = ["GPS.TLE", "--site", SITE, "--at", PUBLIC_AT, "--hours", "2", "--step", "30"]
        result = self.sky(*args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = result.stdout.decode()
        self.assertIn("Site 52.00000 N 4.40000 E 10 m", text)
        positions = self.csv_rows(*args, "--csv", "positions")
        timeline = self.csv_rows(*args, "--csv", "timeline")
        self.assertEqual([row["time_utc"] for row in timeline],
                         ["2016-03-10T00:00:00Z", "2016-03-10T00:30:00Z", "2016-03-10T01:00:00Z",
                          "2016-03-10T01:30:00Z", "2016-03-10T02:00:00Z"])
        for row in timeline:
            at = [p for p in positions if p["time_utc"] == row["time_utc"]]
            self.assertEqual(int(row["in_view"]), len(at))
            self.assertEqual(int(row["G"]), len(at))
            self.assertTrue(all(float(p["elevation_deg"]) >= 10 for p in at))
        start = [p for p in positions if p["time_utc"] == PUBLIC_AT]
        self.assertIn("In view at %s: %d" % (PUBLIC_AT, len(start)), text)
        for p in start:
            self.assertRegex(text, r"\n  %s +%.1f +%.1f " % (p["satellite"], float(p["azimuth_deg"]),
                                                                float(p["elevation_deg"])))
        self.assertEqual(list(positions[0].keys()),
                         ["time_utc", "satellite", "catalogue", "azimuth_deg", "elevation_deg", "range_km"])
        g13 = [p for p in positions if p["satellite"] == "G13"]
        self.assertTrue(all(p["catalogue"] == "24876" for p in g13))

    def test_every_list_and_table_keeps_the_order_of_the_systems(self):
        # The public GPS sets renamed in turn for the six systems, so that
        # each system has satellites in view: the names alone decide.
        with open(PUBLIC_SETS) as f:
            sets = sets_of(f.read())
        labels = ["GPS", "GLO", "GAL", "BDS", "QZS", "IRN"]
        with open(self.path("six.tle"), "w") as f:
            for i, (_, l1, l2) in enumerate(sets):
                f.write("%s PRN=%02d\n%s\n%s\n" % (labels[i % 6], i // 6 + 1, l1, l2))
        order = "GRECJI"
        args = ["six.tle", "--site", SITE, "--at", PUBLIC_AT, "--hours", "2", "--step", "30"]
        result = self.sky(*args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = result.stdout.decode()
        self.assertIn("\n  time (UTC)             all   G   R   E   C   J   I   GDOP", text)
        in_view = text.split("range km\n")[1].split("\n\n")[0]
        listed = [line.split()[0] for line in in_view.splitlines()]
        self.assertEqual(listed, sorted(listed, key=lambda s: (order.index(s[0]), int(s[1:]))))
        self.assertLessEqual({"C", "J"}, {s[0] for s in listed})

        timeline = self.csv_rows(*args, "--csv", "timeline")
        self.assertEqual(list(timeline[0].keys())[:8], ["time_utc", "in_view"] + list(order))
        positions = self.csv_rows(*args, "--csv", "positions")
        for row in timeline:
            at = [p["satellite"] for p in positions if p["time_utc"] == row["time_utc"]]
            self.assertEqual(at, sorted(at, key=lambda s: (order.index(s[0]), int(s[1:]))))
            for system in order:
                self.assertEqual(int(row[system]), sum(1 for s in at if s[0] == system), (row["time_utc"], system))
        self.assertEqual({system for row in timeline for system in order if int(row[system])}, set(order))

    def test_omm_forms_and_three_line_sets_give_the_same_sky(self):
        # kelbrin writes the same sets as GPS.TLE and in each OMM form.
        self.copy_in(harness.data("yuma", "gpstk_week0819_2015-05.txt"), "almanac.txt")
        for form in ("kvn", "xml", "csv", "json"):
            result = harness.run([harness.program("kelbrin"), "--fit", "--omm", "sets." + form, "almanac.txt", "1843"],
                                 self.dir, timeout=300)
            self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(errors="replace"))
        args = ["--site", "-33.9,151.2,40", "--at", "2015-05-20T06:00:00Z", "--hours", "6", "--csv", "passes"]
        reference = self.sky("GPS.TLE", *args)
        self.assertEqual(reference.returncode, 0, reference.stderr.decode())
        self.assertGreater(len(reference.stdout.splitlines()), 10)
        for form in ("kvn", "xml", "csv", "json"):
            with self.subTest(form=form):
                result = self.sky("sets." + form, *args)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                # The OMM epoch is the set's instant to the microsecond, the
                # TLE's rounded: times may differ by a second, no more.
                for a, b in zip(csv.DictReader(io.StringIO(reference.stdout.decode())),
                                csv.DictReader(io.StringIO(result.stdout.decode()))):
                    self.assertEqual(a["satellite"], b["satellite"])
                    for key in ("rise_utc", "culmination_utc", "set_utc"):
                        if a[key]:
                            self.assertLessEqual(abs((parse_time(a[key]) - parse_time(b[key])).total_seconds()), 1)


class SourcesInMemory(SkyTest):

    def test_an_almanac_gives_the_sets_kelbrin_writes_of_it(self):
        # A YUMA almanac of GPS week 1843 (May 2015): read directly, its era
        # taken from --at's year, against kelbrin's plain sets of it.
        self.copy_in(harness.data("yuma", "gpstk_week0819_2015-05.txt"), "almanac.txt")
        result = harness.run([harness.program("kelbrin"), "almanac.txt", "1843"], self.dir, timeout=300)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(errors="replace"))
        args = ["--site", "45,7,300", "--at", "2015-05-20T00:00:00Z", "--hours", "3", "--step", "15", "--mask", "5",
                "--csv", "positions"]
        written = self.csv_rows("GPS.TLE", *args)
        direct = self.csv_rows("almanac.txt", *args)
        self.assertGreater(len(written), 100)
        self.assertEqual([(r["time_utc"], r["satellite"]) for r in direct],
                         [(r["time_utc"], r["satellite"]) for r in written])
        # In memory each set carries its satellite's identity from the
        # installed table (kelbrin's lines keep the PRN without --identify):
        # PRN 01 in 2015 was SVN 63, 2011-036A.
        self.assertEqual({r["catalogue"] for r in direct if r["satellite"] == "G01"}, {"37753"})
        self.assertEqual({r["catalogue"] for r in written if r["satellite"] == "G01"}, {"1"})
        for a, b in zip(direct, written):
            for key in ("azimuth_deg", "elevation_deg"):
                self.assertAlmostEqual(float(a[key]), float(b[key]), delta=0.01)


class AgainstTheReceiver(SkyTest):
    """The receiver's own NAV-SAT azimuths and elevations (whole degrees)
    against gnss-sky given its NAV-PVT position, the NAV-SAT time and the
    sets kelbrin makes of the same log."""

    def check_log(self, log):
        (when, lat, lon, height), seen = nav_sat_epoch(log)
        tle = self.kelbrin_sets(log)
        at = when.replace(microsecond=0)
        if when.microsecond >= 500000:
            at += timedelta(seconds=1)
        site = "%.7f,%.7f,%.3f" % (lat, lon, height)
        rows = self.csv_rows(tle, "--site", site, "--at", at.strftime("%Y-%m-%dT%H:%M:%SZ"), "--hours", "0.01",
                             "--mask", "0", "--csv", "positions")
        ours = {row["satellite"]: (float(row["azimuth_deg"]), float(row["elevation_deg"])) for row in rows}
        with open(tle) as f:
            sets = {label_of(name): Satrec.twoline2rv(l1, l2, WGS72) for name, l1, l2 in sets_of(f.read())}

        # gnss-sky's own part: the same sets through python3-sgp4 and the
        # WGS84 site agree to a hundredth of a degree, every satellite up.
        for label, satellite in sets.items():
            enu = enu_of(satellite, at, (lat, lon, height))
            if elevation_of(enu) < 0.1:
                continue
            with self.subTest(satellite=label, against="python3-sgp4"):
                self.assertIn(label, ours)
                self.assertAlmostEqual(ours[label][1], elevation_of(enu), delta=0.01)
                self.assertLessEqual(abs((ours[label][0] - math.degrees(math.atan2(enu[0], enu[1])) + 180) % 360
                                         - 180), 0.01)

        # The log itself, converted in memory, gives the same satellites in
        # the same places as kelbrin's GPS.TLE of it.
        direct = self.csv_rows(log, "--site", site, "--at", at.strftime("%Y-%m-%dT%H:%M:%SZ"), "--hours", "0.01",
                               "--mask", "0", "--csv", "positions")
        self.assertEqual(sorted(row["satellite"] for row in direct), sorted(ours))
        for row in direct:
            self.assertAlmostEqual(float(row["azimuth_deg"]), ours[row["satellite"]][0], delta=0.01)
            self.assertAlmostEqual(float(row["elevation_deg"]), ours[row["satellite"]][1], delta=0.01)

        # The receiver's own view, in whole degrees.
        compared = 0
        for label, (azimuth, elevation) in seen.items():
            if label not in sets or elevation < 0:
                continue
            with self.subTest(satellite=label, against="NAV-SAT"):
                self.assertIn(label, ours)
                our_azimuth, our_elevation = ours[label]
                self.assertLessEqual(abs(our_elevation - elevation), 1.0)
                azimuth_error = abs((our_azimuth - azimuth + 180) % 360 - 180)
                # High up, a whole degree of azimuth is a fraction of one on
                # the sky (cos 69 degrees = 0.36): there the direction itself
                # must lie within 1 degree.
                if elevation >= 60:
                    self.assertLessEqual(azimuth_error * math.cos(math.radians(elevation)), 1.0)
                else:
                    self.assertLessEqual(azimuth_error, 1.0)
                compared += 1
        return compared

    def test_glonass_log(self):
        # An M10's 24 GLONASS almanac sets; NAV-SAT shows 9 of them.
        self.assertEqual(self.check_log(GLONASS_LOG), 9)

    def test_zed_f9p_log(self):
        # A ZED-F9P's 19 seconds: sets for G17, R05, R06, E21 and C29, of
        # which NAV-SAT shows E21 and C29 (C29 at 69 degrees, 1.2 degrees of
        # azimuth from NAV-SAT's whole degrees: 0.45 degree on the sky).
        self.assertEqual(self.check_log(F9P_LOG), 2)


class Independent(SkyTest):
    """DOP and passes against python3-sgp4 and numpy on the same sets."""

    def setUp(self):
        super().setUp()
        self.copy_in(PUBLIC_SETS, "GPS.TLE")
        with open(PUBLIC_SETS) as f:
            self.sets = {label_of(name): Satrec.twoline2rv(l1, l2, WGS72) for name, l1, l2 in sets_of(f.read())}

    def test_dops_agree_with_a_least_squares_of_our_own(self):
        horizon = "0 5\n60 25\n120 5\n200 30\n300 5\n"
        self.put("horizon.txt", horizon)
        points = sorted((float(a), float(e)) for a, e in (line.split() for line in horizon.splitlines()))
        for site, mask in (("52.0,4.4,10", 10), ("78.2,15.6,480", 5), ("-0.5,-78.5,2800", 15)):
            with self.subTest(site=site):
                rows = self.csv_rows("GPS.TLE", "--site", site, "--at", PUBLIC_AT, "--hours", "6", "--step", "20",
                                     "--mask", str(mask), "--horizon", "horizon.txt", "--csv", "timeline")
                self.assertEqual(len(rows), 19)
                position = [float(v) for v in site.split(",")]
                checked = 0
                for row in rows:
                    when = parse_time(row["time_utc"])
                    design = []
                    for label, satellite in self.sets.items():
                        enu = enu_of(satellite, when, position)
                        azimuth = math.degrees(math.atan2(enu[0], enu[1])) % 360
                        limit = max(mask, np.interp(azimuth, [p[0] for p in points], [p[1] for p in points],
                                                    period=360))
                        if elevation_of(enu) >= limit:
                            design.append(list(-enu / np.linalg.norm(enu)) + [1.0])
                    self.assertEqual(int(row["in_view"]), len(design), row["time_utc"])
                    if len(design) < 4:
                        self.assertEqual(row["pdop"], "")
                        continue
                    q = np.linalg.inv(np.array(design).T @ np.array(design))
                    expected = {"pdop": math.sqrt(q[0, 0] + q[1, 1] + q[2, 2]), "hdop": math.sqrt(q[0, 0] + q[1, 1]),
                                "vdop": math.sqrt(q[2, 2]), "tdop": math.sqrt(q[3, 3]),
                                "gdop": math.sqrt(np.trace(q))}
                    for key, value in expected.items():
                        self.assertAlmostEqual(float(row[key]), value, delta=0.01, msg=(row["time_utc"], key))
                    checked += 1
                self.assertGreater(checked, 10)

    def test_passes_agree_with_a_one_second_scan(self):
        site = (52.0, 4.4, 10.0)
        rows = self.csv_rows("GPS.TLE", "--site", "52.0,4.4,10", "--at", PUBLIC_AT, "--hours", "12", "--mask", "10",
                             "--csv", "passes", "--systems", "G")
        start = parse_time(PUBLIC_AT)
        for label in ("G13", "G11", "G20", "G28"):
            with self.subTest(satellite=label):
                # Scan every second; the crossings of 10 degrees.
                satellite = self.sets[label]
                jd0 = julian(start)
                times = np.arange(0, 12 * 3600 + 1)
                jd = np.full(times.shape, math.floor(jd0 - 0.5) + 0.5)
                fraction = jd0 - jd + times / 86400.0
                _, r, _ = satellite.sgp4_array(jd, fraction)
                g = np.array([gmst(jd0 + t / 86400.0) for t in times])
                x = r[:, 0] * np.cos(g) + r[:, 1] * np.sin(g)
                y = -r[:, 0] * np.sin(g) + r[:, 1] * np.cos(g)
                z = r[:, 2]
                enu0 = enu_of(satellite, start, site)
                # The site's frame, as in enu_of.
                lat, lon = math.radians(site[0]), math.radians(site[1])
                a, f = 6378.137, 1 / 298.257223563
                e2 = f * (2 - f)
                n = a / math.sqrt(1 - e2 * math.sin(lat) ** 2)
                s = np.array([(n + 0.01) * math.cos(lat) * math.cos(lon), (n + 0.01) * math.cos(lat) * math.sin(lon),
                              (n * (1 - e2) + 0.01) * math.sin(lat)])
                up = np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])
                d = np.stack([x, y, z], axis=1) - s
                elevation = np.degrees(np.arcsin((d @ up) / np.linalg.norm(d, axis=1)))
                self.assertAlmostEqual(elevation[0], elevation_of(enu0), places=6)
                up_now = elevation >= 10
                rises = [int(t) for t in times[1:][up_now[1:] & ~up_now[:-1]]]
                sets = [int(t) for t in times[1:][~up_now[1:] & up_now[:-1]]]
                ours = [row for row in rows if row["satellite"] == label]
                self.assertEqual(len([row for row in ours if row["rise_utc"]]), len(rises))
                self.assertEqual(len([row for row in ours if row["set_utc"]]), len(sets))
                self.assertGreater(len(rises) + len(sets), 0)
                for t, row in zip(rises, [row for row in ours if row["rise_utc"]]):
                    self.assertLessEqual(abs((parse_time(row["rise_utc"]) - start).total_seconds() - t), 2)
                for t, row in zip(sets, [row for row in ours if row["set_utc"]]):
                    self.assertLessEqual(abs((parse_time(row["set_utc"]) - start).total_seconds() - t), 2)
                for row in ours:
                    top = max(elevation[(times >= (parse_time(row["rise_utc"]) - start).total_seconds()
                                         if row["rise_utc"] else times >= 0)
                                        & (times <= ((parse_time(row["set_utc"]) - start).total_seconds()
                                                     if row["set_utc"] else 1e9))])
                    self.assertAlmostEqual(float(row["max_elevation_deg"]), top, delta=0.01)


class SkyPlotInABrowser(SkyTest):
    """The SVG sky plot of every system, for a mid-latitude, a polar and an
    equatorial site, as headless Chromium shows it, against the PNG the same
    drawing gives."""

    RINEX = harness.data("rinex", "navsol_MOJN00DNK_R_20201770000_01D_MN.rnx.gz")  # every system, 2020-06-25

    @classmethod
    def setUpClass(cls):
        cls.sets_dir = tempfile.mkdtemp(prefix="e2e_sky_sets_")
        shutil.copyfile(cls.RINEX, os.path.join(cls.sets_dir, "day.rnx.gz"))
        result = harness.run([harness.program("kelbrin"), "day.rnx.gz"], cls.sets_dir, timeout=600)
        assert result.returncode == 0, (result.stdout + result.stderr).decode(errors="replace")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.sets_dir, True)

    def screenshot(self, svg, png):
        profile = tempfile.mkdtemp(prefix="e2e_chromium_")
        self.addCleanup(shutil.rmtree, profile, True)
        subprocess.run(["/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                        "--no-first-run", "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
                        "--screenshot=" + png, "--window-size=900,900", "file://" + svg],
                       capture_output=True, timeout=120)
        self.assertTrue(os.path.exists(png), "chromium made no screenshot")

    def colour_share(self, path):
        """The share of pixels near each system's colour and the mask's red."""
        from PIL import Image
        pixels = np.asarray(Image.open(path).convert("RGB").resize((900, 900)), dtype=float)
        colours = {"G": (31, 102, 191), "R": (204, 38, 38), "E": (38, 153, 51), "C": (242, 128, 13)}
        share = {}
        for name, rgb in colours.items():
            near = np.linalg.norm(pixels - np.array(rgb, dtype=float), axis=2) < 40
            share[name] = near.mean()
        share["white"] = (pixels.min(axis=2) > 245).mean()
        return share

    def test_the_plots_read_the_same_in_chromium_as_in_the_png(self):
        sites = {"mid-latitude": "55.7,12.4,50", "polar": "78.2,15.6,480", "equator": "0.0,-78.5,2800"}
        for name, site in sites.items():
            with self.subTest(site=name):
                args = [os.path.join(self.sets_dir, "GPS.TLE"), "--site", site, "--at", "2020-06-25T12:00:00Z",
                        "--hours", "6"]
                for picture in ("sky.svg", "sky.png", "sky.pdf"):
                    result = self.sky(*args, "--plot", picture)
                    self.assertEqual(result.returncode, 0, result.stderr.decode())
                with open(self.path("sky.svg"), "rb") as f:
                    svg = f.read()
                self.assertTrue(svg.startswith(b"<?xml") and b"<svg" in svg and svg.rstrip().endswith(b"</svg>"))
                self.assertTrue(self.read("sky.pdf").startswith(b"%PDF-"))
                self.screenshot(self.path("sky.svg"), self.path("shown.png"))
                shown, drawn = self.colour_share(self.path("shown.png")), self.colour_share(self.path("sky.png"))
                # Every system's markers and tracks are there, the page is
                # mostly white, and the browser shows what cairo drew.
                for system in ("G", "R", "E", "C"):
                    self.assertGreater(shown[system], 0.0003, (name, system, shown))
                    self.assertAlmostEqual(shown[system], drawn[system], delta=0.3 * drawn[system] + 0.0005)
                self.assertGreater(shown["white"], 0.5)
                self.assertAlmostEqual(shown["white"], drawn["white"], delta=0.05)
                # Pixel by pixel at a sixth of the size, the same picture:
                # nothing cut off, moved or scaled (the fonts' rendering differs a little).
                from PIL import Image
                small = [np.asarray(Image.open(self.path(p)).convert("RGB").resize((150, 150), Image.BILINEAR),
                                    dtype=float) for p in ("shown.png", "sky.png")]
                self.assertLess(np.abs(small[0] - small[1]).mean(), 6, name)


if __name__ == "__main__":
    unittest.main()
