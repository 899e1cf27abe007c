"""Wrong values that must not become element sets with status 0: RINEX
epochs from 2057 on, ephemerides no orbit can have or that disagree with
their neighbours, a satellite whose ephemerides make no one orbit, catalogue
numbers beyond Alpha-5 in a RINEX run, and sets that SGP4/SDP4 refuses
between the whole days. One table: the command, the status, the message and
the files afterwards, byte for byte."""

import csv
import gzip
import io
import os
import re
import shutil
import tempfile
import unittest

import harness
import kelbrin_support as ks
from test_identify import table_with
from test_kelbrin import KelbrinTest
from test_rinex import FAR_CLOCK, WHOLE_DAY, xref_for_gps

OLD_TLE = b"GPS PRN=01\r\nthe sets of an earlier run\r\n"
SEM_862 = harness.data("sem", "orekit_current_w862.al3")
CLOCK_2016 = "2016-03-03 12:00:00"


def whole_day_lines():
    with gzip.open(harness.data("rinex", WHOLE_DAY), "rt") as f:
        return f.read().splitlines(keepends=True)


def record_starts(lines):
    """Index of the first line of each record (RINEX 2: the PRN in columns 1-2)."""
    body = next(i for i, line in enumerate(lines) if "END OF HEADER" in line) + 1
    return [i for i in range(body, len(lines)) if len(lines[i]) > 1 and lines[i][1] != " "]


def records_of(lines, prn):
    return [i for i in record_starts(lines) if int(lines[i][:2]) == prn]


def with_field(lines, start, line, field, value):
    """The lines with field (0..3) of the record's orbit line (1..7) set to value."""
    lines = list(lines)
    text = lines[start + line]
    column = 3 + 19 * field
    lines[start + line] = text[:column] + ("%19.12E" % value)[-19:].replace("E", "D") + text[column + 19:]
    return lines


def field_of(lines, start, line, field):
    column = 3 + 19 * field
    return float(lines[start + line][column:column + 19].replace("D", "E"))


def without_records(lines, starts):
    drop = {i + k for i in starts for k in range(8)}
    return [line for i, line in enumerate(lines) if i not in drop]


def with_year(lines, starts, year):
    lines = list(lines)
    for i in starts:
        lines[i] = lines[i][:2] + "%3d" % year + lines[i][5:]
    return lines


def sem_text():
    with open(SEM_862) as f:
        return f.read()


def sem_with_record_values(prn, sqrt_a, eccentricity, mean_anomaly_semicircles):
    """The week 862 SEM text with one record's SQRT(A), eccentricity and mean
    anomaly replaced."""
    lines = sem_text().split("\n")
    start = next(i for i in range(2, len(lines)) if lines[i].strip() == str(prn) and lines[i - 1].strip() == "")
    values = lines[start + 3].split()
    values[0] = "%.14E" % eccentricity
    lines[start + 3] = " " + "  ".join(values)
    values = lines[start + 4].split()
    values[0] = "%.14E" % sqrt_a
    lines[start + 4] = " " + "  ".join(values)
    values = lines[start + 5].split()
    values[0] = "%.14E" % mean_anomaly_semicircles
    lines[start + 5] = " " + "  ".join(values)
    return "\n".join(lines)


def without_set(tle, name):
    sets = ks.element_sets(tle)
    return b"".join(("\r\n".join(s) + "\r\n").encode() for s in sets if s[0] != name)


class Row:
    """One case: the files put in place, the arguments, the status, the
    message (a regular expression matched against whole lines of standard
    error for failures, else of standard output), and what each file holds
    afterwards: bytes, or a Reference run whose output it equals."""

    def __init__(self, what, files, args, status, message, failure, expected, clock=FAR_CLOCK):
        self.what, self.files, self.args, self.status = what, files, args, status
        self.message, self.failure, self.expected, self.clock = message, failure, expected, clock


class Reference:
    """The file `name` as a run of the program on other files writes it,
    optionally passed through `change`."""

    def __init__(self, files, args, name="GPS.TLE", change=None, clock=FAR_CLOCK):
        self.files, self.args, self.name, self.change, self.clock = files, args, name, change, clock

    def content(self):
        scratch = tempfile.mkdtemp(prefix="e2e_reference_")
        try:
            for file_name, content in self.files.items():
                with open(os.path.join(scratch, file_name), "wb") as f:
                    f.write(content if isinstance(content, bytes) else content.encode("latin-1"))
            result = ks.run_kelbrin(scratch, self.args, clock=self.clock)
            assert result.returncode == 0, result.stdout + result.stderr
            with open(os.path.join(scratch, self.name), "rb") as f:
                content = f.read()
            return self.change(content) if self.change else content
        finally:
            shutil.rmtree(scratch, True)


def rows():
    lines = whole_day_lines()
    xref = xref_for_gps()
    g01 = records_of(lines, 1)
    g05 = records_of(lines, 5)
    middle = g05[len(g05) // 2]
    middle_line = middle + 1  # line numbers count from 1

    def rinex_row(what, changed, status, message, failure, reference_lines=None):
        files = {"nav.21n": "".join(changed), "KELBRIN.XRF": xref, "GPS.TLE": OLD_TLE}
        expected = OLD_TLE if reference_lines is None else Reference(
            {"nav.21n": "".join(reference_lines), "KELBRIN.XRF": xref}, ("nav.21n",))
        return Row(what, files, ("nav.21n",), status, message, failure,
                   {"GPS.TLE": expected, "nav.21n": "".join(changed).encode("latin-1")})

    left_out = r"line %d: GPS LNAV record of G05 left out: " % middle_line
    without_middle = without_records(lines, [middle])
    toe = field_of(lines, middle, 3, 0)
    # PRN 01 from noon on: a satellite moved 265 km along its orbit.
    afternoon = [i for i in g01 if int(lines[i][12:14]) >= 12]
    jumped = lines
    for i in afternoon:
        jumped = with_field(jumped, i, 1, 3, field_of(lines, i, 1, 3) + 0.01)

    result = [
        # Item: RINEX epochs from 2057 on.
        rinex_row("one record dated 2079", with_year(lines, [middle], 79), 1,
                  left_out + r"its epoch lies in 2057 or later, which an element set cannot date", True,
                  without_middle),
        rinex_row("a whole file dated 2079", with_year(lines, record_starts(lines), 79), 1,
                  r"line \d+: GPS LNAV record of G\d\d left out: its epoch lies in 2057 or later, which an element "
                  r"set cannot date", True),
        # Item: ephemerides that no orbit can have.
        rinex_row("eccentricity 0.99", with_field(lines, middle, 2, 1, 0.99), 1,
                  left_out + r"the eccentricity 0\.99 is outside \[0, 0\.5\)", True, without_middle),
        rinex_row("inclination 1E308", with_field(lines, middle, 4, 0, 1e308), 1,
                  left_out + r"the inclination 1e\+308 is beyond \+-3\.14159", True, without_middle),
        rinex_row("mean anomaly 1E20", with_field(lines, middle, 1, 3, 1e20), 1,
                  left_out + r"the mean anomaly 1e\+20 is beyond \+-6\.28319", True, without_middle),
        rinex_row("a record numbered G33", lines[:middle] + ["33" + lines[middle][2:]] + lines[middle + 1:], 1,
                  r"line %d: GPS LNAV record of G33 left out: the PRN 33 is outside 1\.\.32" % middle_line, True,
                  without_middle),
        rinex_row("toe two days before the record's epoch", with_field(lines, middle, 3, 0, toe - 172800), 1,
                  left_out + r"its reference time lies -48\.0 h from the record's epoch \(a day at most\)", True,
                  without_middle),
        # Item: ephemerides that disagree, and a fit worse than its bound.
        rinex_row("an ephemeris 26 km off its neighbours",
                  with_field(lines, middle, 1, 3, field_of(lines, middle, 1, 3) + 0.001), 0,
                  left_out + r"it places the satellite 2\d\.\d{3} km from the ephemeris of line \d+ halfway between "
                             r"their reference times \(it disagrees with [23], agrees with 0\)", False,
                  without_middle),
        rinex_row("a satellite whose orbit jumps at noon", jumped, 0,
                  r"GPS PRN=01 left out: its fitted set lies \d+\.\d{3} km rms from its broadcast orbit, more than "
                  r"5 km", False, without_records(lines, g01)),
    ]

    # Item: a catalogue number beyond Alpha-5 in a RINEX run. PRN 01 was
    # SVN 63 (2011-036A) on 2021-01-01.
    nav = "".join(lines)
    big = table_with(b" G063 2011-036A  37753", b" G063 2011-036A 400000")
    args = ("nav.21n", "--satellites", "big.snx", "--omm", "gps.csv")

    def csv_with_400000(content):
        rows = list(csv.reader(io.StringIO(content.decode(), newline="")))
        assert rows[1][:2] == ["GPS PRN=01", "2011-036A"], rows[1]
        column = rows[0].index("NORAD_CAT_ID")
        rows[1][column] = "400000"
        out = io.StringIO(newline="")
        csv.writer(out, lineterminator="\r\n").writerows(rows)
        return out.getvalue().encode()

    plain = {"nav.21n": nav}
    result.append(Row(
        "catalogue number 400000 in a RINEX run",
        {"nav.21n": nav, "big.snx": big, "GPS.TLE": OLD_TLE}, args, 1,
        r"Catalogue number 400000 of GPS PRN=01 is above 339999, which line 1 cannot hold: no element set written "
        r"\.\.\.", True,
        {"GPS.TLE": Reference(plain, ("nav.21n", "--omm", "gps.csv"), change=lambda t: without_set(t, "GPS PRN=01")),
         "gps.csv": Reference(plain, ("nav.21n", "--omm", "gps.csv"), name="gps.csv", change=csv_with_400000)}))

    # Item: a set that SGP4/SDP4 refuses between the whole days (a perigee
    # just above the Earth), in every kind of run.
    low = ks.example_with(SQRT="  2526.0", Eccentricity="  0.0000000000E+000")
    between = r"BAD element set for PRN 7: SGP4/SDP4 refuses it \(satellite decayed at epoch [-+]\d\.\d{3} d\) \.\.\."
    for options in ((), ("--fit",)):
        result.append(Row("YUMA, a perigee just above the Earth " + " ".join(options),
                          {"YUMA261.TXT": low, "GPS.TLE": OLD_TLE}, options + ("261",), 1, between, True,
                          {"GPS.TLE": OLD_TLE, "YUMA261.TXT": low.encode()}, clock=ks.CLOCK_2024))
    # The worked example's mean anomaly (-2.468 rad): whole days miss the dips.
    sem = sem_with_record_values(1, 2526.0, 0.0, -0.7856)
    for options in ((), ("--fit",)):
        result.append(Row(
            "SEM, a perigee just above the Earth " + " ".join(options),
            {"current.al3": sem, "GPS.TLE": OLD_TLE}, options + ("current.al3",), 1,
            r"BAD element set for record 1 \(PRN 01\): SGP4/SDP4 refuses it \(satellite decayed at epoch [-+]\d\.\d{3} "
            r"d\) \.\.\.", True,
            {"GPS.TLE": Reference({"current.al3": sem_text()}, options + ("current.al3",),
                                  change=lambda t: without_set(t, "GPS PRN=01"), clock=CLOCK_2016),
             "current.al3": sem.encode()}, clock=CLOCK_2016))
    return result


class ThirdRoundValues(KelbrinTest):

    def test_table_of_cases(self):
        for row in rows():
            with self.subTest(row.what):
                for f in os.listdir(self.dir):
                    os.unlink(self.path(f))
                for name, content in row.files.items():
                    self.put(name, content if isinstance(content, bytes) else content.encode("latin-1"))
                result = self.run_kelbrin(args=row.args, clock=row.clock)
                out = result.stdout.decode("latin-1")
                err = result.stderr.decode("latin-1")
                self.assertEqual(result.returncode, row.status, out + err)
                channel = err if row.failure else out
                self.assertTrue(any(re.fullmatch(row.message, line.strip()) for line in channel.splitlines()),
                                "%r not among the lines of %s:\n%s" % (row.message, "stderr" if row.failure
                                                                       else "stdout", channel))
                # Nothing else is left behind.
                self.assertEqual(sorted(os.listdir(self.dir)), sorted(set(row.files) | set(row.expected)))
                for name, expected in row.expected.items():
                    content = expected.content() if isinstance(expected, Reference) else expected
                    self.assertEqual(self.read(name), content, name)


class LeftOutOnTheScreen(KelbrinTest):
    """On a terminal an ephemeris whose own values cannot be is shown in red
    with the bell, one that disagrees with its neighbours in yellow."""

    def test_colours_of_the_lines_left_out(self):
        lines = whole_day_lines()
        g05 = records_of(lines, 5)
        g07 = records_of(lines, 7)
        spoiled = with_field(lines, g05[3], 2, 1, 0.99)
        spoiled = with_field(spoiled, g07[4], 1, 3, field_of(lines, g07[4], 1, 3) + 0.001)
        self.put("nav.21n", "".join(spoiled))
        self.put("KELBRIN.XRF", xref_for_gps())
        screen = ks.Screen(self.dir, ["nav.21n"], clock=FAR_CLOCK)
        self.addCleanup(screen.close)
        screen.wait_for("satellite(s).")
        self.assertEqual(screen.exit_status(), 1)
        raw = screen.raw().decode("latin-1")
        red = "line %d: GPS LNAV record of G05 left out: the eccentricity 0.99 is outside [0, 0.5)" % (g05[3] + 1)
        yellow = "line %d: GPS LNAV record of G07 left out: it places the satellite" % (g07[4] + 1)
        # The colour set, then line moves (ESC D) and the text.
        self.assertRegex(raw, r"\x1b\[0;31m(?:[^\x1b]|\x1bD)*" + re.escape(red))     # red
        self.assertRegex(raw, r"\x1b\[0;93m(?:[^\x1b]|\x1bD)*" + re.escape(yellow))  # yellow
        self.assertTrue(screen.bell_rang())
        self.assertEqual(len(ks.element_sets(self.read("GPS.TLE"))), 32)


if __name__ == "__main__":
    unittest.main()
