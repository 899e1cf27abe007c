"""kelbrin on u-blox logs whose GLONASS strings, svIds or channels no
satellite sends: each such string or record is named with where the log
holds it and left out, and every other set comes out as from the clean log."""

import gzip
import os
import re
import struct
import unittest

import harness
import kelbrin_support as ks
import ubx_support as ux

GLO_LOG = "gpsd_ublox-glo.log"  # M10, Moscow, 2023-06-28: a GLONASS superframe
M8T_LOG = "gpsd_ublox-ned-m8t-sbfrx3.log"  # 2020-08-07, GPS week 2117, SVID 3
CLOCK = "2026-12-13 10:00:00"
# "byte 1234 (2023-06-28 08:15:12 GPS)": where the log holds a message.
GLO_TIME = r" \(2023-06-28 \d\d:\d\d:\d\d GPS\)"


def read_data(name):
    with open(harness.data("ubx", name), "rb") as f:
        return f.read()


def glonass_strings(log):
    """(offset, payload, svId, string number, frame key) of every GLONASS RXM-SFRBX."""
    found = []
    for offset, cls, mid, payload in ux.frames(log):
        if (cls, mid) == (0x02, 0x13) and payload[0] == 6:
            string = ux.glonass_string(payload)
            found.append((offset, payload, payload[1], (string >> 80) & 0xF, ux.glonass_words(payload)[3]))
    return found


def first_whole_frame(log, sv_id):
    """The first strings 1-4 of one frame of svId, {number: (offset, payload)}."""
    by_key = {}
    for offset, payload, sv, number, key in glonass_strings(log):
        if sv == sv_id and 1 <= number <= 4:
            by_key.setdefault(key, {})[number] = (offset, payload)
            if len(by_key[key]) == 4:
                return by_key[key]
    raise AssertionError("no whole frame of svId %d" % sv_id)


class LogTest(harness.ScratchTest):
    clean = {}

    def run_log(self, log, args=()):
        self.put("LOG.UBX", log)
        result = ks.run_kelbrin(self.dir, ["LOG.UBX"] + list(args), clock=CLOCK)
        return result, (result.stdout + result.stderr).decode("latin-1")

    def clean_output(self, name, args=()):
        """GPS.TLE of the log as it is, run once per test class."""
        key = (name, tuple(args))
        if key not in LogTest.clean:
            result, out = self.run_log(read_data(name), args)
            self.assertEqual(result.returncode, 0, out)
            LogTest.clean[key] = self.read("GPS.TLE")
            os.remove(self.path("GPS.TLE"))
        return LogTest.clean[key]

    def assert_left_out(self, log, line, name=GLO_LOG, args=()):
        """The run names the line, ends with status 0 and writes GPS.TLE as
        the clean log does."""
        clean = self.clean_output(name, args)
        result, out = self.run_log(log, args)
        self.assertEqual(result.returncode, 0, out)
        self.assertRegex(out, line)
        self.assertNotIn("line 0", out)
        self.assertEqual(self.read("GPS.TLE"), clean)
        return out


class GlonassStringsTest(LogTest):
    def test_a_string_5_with_an_impossible_date_is_left_out(self):
        # The last string 5 dates every GLONASS almanac of the log: one with
        # a day beyond the four-year interval, a day 0 or an interval 0 would
        # move every slot's set.
        log = read_data(GLO_LOG)
        offset, payload, sv_id, _, _ = [s for s in glonass_strings(log) if s[3] == 5][-1]
        string = ux.glonass_string(payload)
        for high, low, value, said in [
            (80, 70, 2000, "dates the almanac on day 2000, outside 1..1461"),
            (80, 70, 0, "dates the almanac on day 0, outside 1..1461"),
            (36, 32, 0, "gives the four-year interval N4 as 0"),
        ]:
            with self.subTest(said=said):
                bad = ux.replaced(log, offset, ux.glonass_sfrbx(payload, ux.with_glonass_field(string, high, low, value)))
                self.assert_left_out(bad, r"byte %d%s: a GLONASS string 5 of R%02d %s: left out"
                                     % (offset, GLO_TIME, sv_id, re.escape(said)))

    def test_a_state_vector_at_the_earths_centre_is_set_aside(self):
        # One frame of R03 says (0, 0, 0) an hour after its real ephemeris.
        log = read_data(GLO_LOG)
        strings = first_whole_frame(log, 3)
        for number in (1, 2, 3):
            offset, payload = strings[number]
            string = ux.with_glonass_field(ux.glonass_string(payload), 35, 9, 0)
            if number == 2:
                string = ux.with_glonass_field(string, 76, 70, ((string >> 69) & 0x7F) + 4)
            log = ux.replaced(log, offset, ux.glonass_sfrbx(payload, string))
        self.assert_left_out(log, r"byte %d%s: GLONASS FDMA ephemeris of R03 set aside: the position lies inside the "
                             r"Earth \(0\.0 km from its centre\)" % (strings[4][0], GLO_TIME))

    def test_a_string_4_dated_apart_from_the_log_is_set_aside(self):
        # NT of one frame of R03 three years before the log's day (1275 of
        # 2020-2023), or five months after it.
        log = read_data(GLO_LOG)
        offset, payload = first_whole_frame(log, 3)[4]
        string = ux.glonass_string(payload)
        day = (string >> 15) & 0x7FF
        self.assertEqual(day, 1275)
        for new_day in (day - 1095, day + 150):
            with self.subTest(day=new_day):
                bad = ux.replaced(log, offset, ux.glonass_sfrbx(payload, ux.with_glonass_field(string, 26, 16, new_day)))
                self.assert_left_out(bad, r"byte %d%s: GLONASS FDMA ephemeris of R03 set aside: its epoch lies outside "
                                     r"the log's days" % (offset, GLO_TIME))

    def test_a_channel_outside_the_band_is_named(self):
        log = read_data(GLO_LOG)
        # The receiver's freqId of one string of R03 (k + 7).
        offset, payload = first_whole_frame(log, 3)[1]
        for freq_id, channel in ((21, 14), (255, 248)):
            with self.subTest(channel=channel):
                bad = ux.replaced(log, offset, ux.glonass_sfrbx(payload, freq_id=freq_id))
                self.assert_left_out(bad, r"byte %d%s: a GLONASS string 1 of R03 on the channel %d, outside -7\.\.\+13: "
                                     r"dropped" % (offset, GLO_TIME, channel))
        # H^A of the first almanac pair heard (its strings come again later).
        strings = glonass_strings(log)
        def second_half(i):
            return next((j for j in range(i + 1, len(strings)) if strings[j][2] == strings[i][2]), None)
        first = next(i for i, s in enumerate(strings) if s[3] in (6, 8, 10, 12) and second_half(i)
                     and strings[second_half(i)][3] == s[3] + 1 and strings[second_half(i)][4] == s[4])
        offset, payload, sv_id, _, _ = strings[second_half(first)]
        slot = (ux.glonass_string(strings[first][1]) >> 72) & 0x1F
        bad = ux.replaced(log, offset, ux.glonass_sfrbx(payload, ux.with_glonass_field(ux.glonass_string(payload), 14, 10, 20)))
        self.assert_left_out(bad, r"byte %d%s: the GLONASS almanac of R%02d from R%02d gives the channel 20, outside "
                             r"-7\.\.\+13: left out" % (offset, GLO_TIME, slot, sv_id))


    def test_a_glonass_slot_without_a_set_says_why(self):
        # The F9P log holds one frame of R16's strings and no almanac.
        result, out = self.run_log(read_data("gpsd_ublox-zed-f9p-sfrbx.log"))
        self.assertIn("GLO PRN=16: no set from its ephemerides: its ephemerides cover 1.0 h, less than 2 h, and the "
                      "log holds no almanac of it", out)
        # With its almanac heard, the line points to the almanac's set instead.
        result, out = self.run_log(read_data(GLO_LOG))
        self.assertIn("GLO PRN=03: no set from its ephemerides: its ephemerides cover 1.0 h, less than 2 h "
                      "(its almanac set is written)", out)


class NothingLeftTest(LogTest):
    """A log whose only GLONASS data is the bad string or record: the line,
    status 1, and the GPS.TLE already there kept byte for byte."""

    def glonass_only(self, log, keep):
        """The log with every GLONASS string dropped but those keep() takes."""
        out = b""
        for offset, cls, mid, payload in ux.frames(log):
            if (cls, mid) == (0x02, 0x13) and payload[0] == 6 and not keep(offset, ux.glonass_string(payload)):
                continue
            out += ux.frame(cls, mid, payload)
        return out

    def one_frame_of_r03(self, change):
        """R03's first whole frame and the log's first string 5, strings 1-3
        or string 4 changed by change(number, string)."""
        log = read_data(GLO_LOG)
        frame = first_whole_frame(log, 3)
        for number, (offset, payload) in frame.items():
            log = ux.replaced(log, offset, ux.glonass_sfrbx(payload, change(number, ux.glonass_string(payload))))
        first_5 = [s[0] for s in glonass_strings(log) if s[3] == 5][0]
        kept = {offset for offset, _ in frame.values()} | {first_5}
        return self.glonass_only(log, lambda offset, string: offset in kept)

    def test_nothing_left_ends_with_status_1(self):
        def at_the_centre(number, string):
            if number in (1, 2, 3):
                string = ux.with_glonass_field(string, 35, 9, 0)
            if number == 2:
                string = ux.with_glonass_field(string, 76, 70, ((string >> 69) & 0x7F) + 4)
            return string

        def dated(day):
            return lambda number, string: ux.with_glonass_field(string, 26, 16, day) if number == 4 else string

        def almanac_on_day_2000(log):
            bad = self.glonass_only(log, lambda offset, string: (string >> 80) & 0xF >= 5)
            for offset, payload, _, number, _ in glonass_strings(bad):
                if number == 5:
                    string = ux.with_glonass_field(ux.glonass_string(payload), 80, 70, 2000)
                    bad = ux.replaced(bad, offset, ux.glonass_sfrbx(payload, string))
            return bad

        for log, said in [
            (self.one_frame_of_r03(at_the_centre),
             r"GLONASS FDMA ephemeris of R03 set aside: the position lies inside the Earth"),
            (self.one_frame_of_r03(dated(1275 - 1095)),
             r"GLONASS FDMA ephemeris of R03 set aside: its epoch lies outside the log's days"),
            (self.one_frame_of_r03(dated(1275 + 150)),
             r"GLONASS FDMA ephemeris of R03 set aside: its epoch lies outside the log's days"),
            (almanac_on_day_2000(read_data(GLO_LOG)),
             r"a GLONASS string 5 of R\d\d dates the almanac on day 2000, outside 1\.\.1461: left out"),
        ]:
            with self.subTest(said=said):
                self.put("GPS.TLE", b"the sets of an earlier run\r\n")
                result, out = self.run_log(log)
                self.assertEqual(result.returncode, 1, out)
                self.assertRegex(out, said)
                self.assertIn("Output file = GPS.TLE with 0 satellite(s).", out)
                self.assertEqual(self.read("GPS.TLE"), b"the sets of an earlier run\r\n")


class SvIdTest(LogTest):
    def test_svids_out_of_range_are_named(self):
        log = read_data(M8T_LOG)
        # The first GPS subframe 1 of the log (it comes again every 30 s).
        offset, payload = next((o, p) for o, c, m, p in ux.frames(log)
                               if (c, m) == (0x02, 0x13) and ux.subframe_id(ux.sfrbx_data_words(p)[1]) == 1)
        def mga_glo_alm(sv_id):
            return ux.frame(0x13, 0x06, struct.pack("<BBBBH", 2, 0, sv_id, 0, 100) + bytes(30))
        def mga_gps_alm(sv_id):
            return ux.frame(0x13, 0x00, struct.pack("<BBB", 2, 0, sv_id) + bytes(33))
        for sv_id in (0, 33, 255):
            cases = [
                (ux.replaced(log, offset, ux.frame(0x02, 0x13, payload[:1] + bytes([sv_id]) + payload[2:])),
                 r"byte %d( \(.*\))?: an RXM-SFRBX of GPS svId %d, outside 1\.\.32: passed over" % (offset, sv_id)),
                (log + ux.frame(0x0B, 0x30, struct.pack("<II", sv_id, 2117)),
                 r"byte %d \(.*\): an AID-ALM of svId %d, outside 1\.\.32: passed over" % (len(log), sv_id)),
                (log + ux.frame(0x0B, 0x31, struct.pack("<II", sv_id, 0)),
                 r"byte %d \(.*\): an AID-EPH of svId %d, outside 1\.\.32: passed over" % (len(log), sv_id)),
                (log + mga_gps_alm(sv_id),
                 r"byte %d \(.*\): an MGA-GPS-ALM of svId %d, outside 1\.\.32: passed over" % (len(log), sv_id)),
                (log + mga_glo_alm(sv_id),
                 r"byte %d \(.*\): an MGA-GLO-ALM of svId %d, outside 1\.\.24: passed over" % (len(log), sv_id)),
            ]
            for bad, line in cases:
                with self.subTest(line=line):
                    self.assert_left_out(bad, line, M8T_LOG, ["2117"])


SP3_DAY = "code_COD0MGXFIN_20201770000_15m.sp3.gz"  # SP3-d, 2020-06-25, 97 epochs of 7 satellites
SP3_CLOCK = "2041-03-01 12:00:00"


def sp3_day_lines():
    with gzip.open(harness.data("sp3", SP3_DAY), "rt") as f:
        return f.read().splitlines(keepends=True)


class Sp3Test(harness.ScratchTest):
    def run_sp3(self, text, name="ORBIT.SP3"):
        self.put(name, text.encode())
        result = ks.run_kelbrin(self.dir, [name], clock=SP3_CLOCK)
        return result, (result.stdout + result.stderr).decode("latin-1")

    def test_a_file_cut_inside_a_line_is_named_and_keeps_the_old_sets(self):
        lines = sp3_day_lines()
        cut_at = len(lines) // 2
        while not lines[cut_at].startswith("PG13"):
            cut_at += 1
        self.put("GPS.TLE", b"the sets of an earlier run\r\n")
        # A coordinate cut after its first digits: "  13" would read as 13 km.
        result, out = self.run_sp3("".join(lines[:cut_at]) + lines[cut_at][:22])
        self.assertEqual(result.returncode, 1, out)
        self.assertIn("The file ends inside line %d, without its EOF line: it was cut short ..." % (cut_at + 1), out)
        self.assertIn("Output data INVALID", out)
        self.assertEqual(self.read("GPS.TLE"), b"the sets of an earlier run\r\n")
        # Cut at a line's end it is read as far as it goes (as the IAC file
        # of the tests, which has no EOF line either).
        result, out = self.run_sp3("".join(lines[:cut_at]))
        self.assertEqual(result.returncode, 0, out)
        self.assertNotIn("cut short", out)

    def test_positions_of_999999_are_no_value_as_zero_is(self):
        lines = sp3_day_lines()
        def without_values(no_value):
            out, done = [], 0
            for line in lines:
                if line.startswith("PG05") and done < 5:
                    line = line[:4] + no_value * 3 + line[46:]
                    done += 1
                out.append(line)
            return "".join(out)
        result, out = self.run_sp3(without_values("      0.000000"))
        self.assertEqual(result.returncode, 0, out)
        with_zero = self.read("GPS.TLE")
        result, out = self.run_sp3(without_values(" 999999.999999"))
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("5 position(s) without a value passed over", out)
        self.assertIn("GPS PRN=05", self.read("GPS.TLE").decode())
        self.assertEqual(self.read("GPS.TLE"), with_zero)

    def test_header_counts_that_disagree_with_the_body_are_named(self):
        lines = sp3_day_lines()
        result, out = self.run_sp3("".join(lines))
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("  the header announces 289 epochs and 90 satellites, the file holds 97 and 7\n", out)
        # Counts that agree: no line.
        fixed = [lines[0][:32] + "%7d" % 97 + lines[0][39:], lines[1], "+    7" + lines[2][6:]] + lines[3:]
        result, out = self.run_sp3("".join(fixed))
        self.assertEqual(result.returncode, 0, out)
        self.assertNotIn("the header announces", out)
        fixed[0] = lines[0][:32] + "%7d" % 96 + lines[0][39:]
        result, out = self.run_sp3("".join(fixed))
        self.assertIn("  the header announces 96 epochs, the file holds 97\n", out)


class DatingTest(LogTest):
    def test_a_log_without_a_week_of_its_own_is_dated_by_its_raw_measurements(self):
        # 2008-05-26, GPS week 1481: RXM-RAW gives the full week; without
        # them the broadcast week (457 of 1024) takes the latest era that
        # does not put it after the clock (2026), not 2028's.
        log = read_data("rtklib_ubx_20080526.ubx")
        without_raw = b"".join(ux.frame(c, m, p) for _, c, m, p in ux.frames(log) if (c, m) != (0x02, 0x10))
        for data, said in ((log, "GPS week 1481, from the receiver's raw measurements"),
                           (without_raw, "GPS week 1481, from the broadcast week and the clock's era")):
            with self.subTest(said=said):
                result, out = self.run_log(data)
                self.assertEqual(result.returncode, 0, out)
                self.assertIn(said, out)
                years = {line1[18:20] for _, line1, _ in ks.element_sets(self.read("GPS.TLE"))}
                self.assertEqual(years, {"08"})

    def test_a_solution_week_that_disagrees_with_the_subframes_is_named_and_loses(self):
        log = read_data(M8T_LOG)  # subframes of week 2117 (69 of 1024)
        clean = self.clean_output(M8T_LOG, ["2117"])
        for solutions, said in (([2200], "from the broadcast week and the clock's era"),
                                ([2117, 2200], "from the receiver's navigation solution")):
            with self.subTest(solutions=solutions):
                bad = log + b"".join(ux.nav_timegps(week, 446400) for week in solutions)
                result, out = self.run_log(bad)
                self.assertEqual(result.returncode, 0, out)
                self.assertIn("GPS week 2117, " + said, out)
                self.assertIn("the navigation solution's GPS week 2200 disagrees with the subframes' week 69 "
                              "(of 1024): passed over", out)
                self.assertEqual(self.read("GPS.TLE"), clean)

    def test_an_almanac_week_dated_years_after_the_clock_names_the_full_week_form(self):
        # May 2015's almanac (week 819): the clock-year rule puts it in 2034
        # on a 2026 clock; the rule stays and the full-week form is named.
        name = "YUMA819.TXT"
        self.copy_in(harness.data("yuma", "gpstk_week0819_2015-05.txt"), name)
        result = ks.run_kelbrin(self.dir, [name], clock=CLOCK)
        out = (result.stdout + result.stderr).decode("latin-1")
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("translates to week 2867", out)
        self.assertIn("Week 2867 lies 8 years after the clock; an almanac of the era before is read as "
                      "kelbrin 1843 YUMA819.TXT", out)
        result = ks.run_kelbrin(self.dir, ["1843", name], clock=CLOCK)
        out = (result.stdout + result.stderr).decode("latin-1")
        self.assertEqual(result.returncode, 0, out)
        self.assertNotIn("after the clock", out)
        # A clock in the almanac's own era: no line.
        result = ks.run_kelbrin(self.dir, [name], clock="2015-06-01 10:00:00")
        self.assertNotIn("after the clock", (result.stdout + result.stderr).decode("latin-1"))


RINEX_DAY = "glob200a_prn02_04_05_07.15n"  # 2015-07-19, GPS PRN 2, 4, 5, 7, records every 2 h


def manoeuvred(lines, prn, from_hour, delta_rad):
    """The RINEX 2 lines with M0 of every record of prn from from_hour of
    the first day on (the file is in time order) moved by delta_rad: the
    orbit after a manoeuvre."""
    out, i, changed = list(lines), 0, []
    while i < len(out):
        line = out[i]
        if i >= 3 and line[:2].strip() == str(prn) and line[2] == " " and (changed or int(line[12:14]) >= from_hour):
            field = out[i + 1][60:79]
            m0 = float(field.replace("D", "E")) + delta_rad
            out[i + 1] = out[i + 1][:60] + ("%19.12E" % m0).replace("E", "D") + out[i + 1][79:]
            changed.append(i + 1)
            i += 8
        else:
            i += 1
    return out, changed


class ManoeuvreTest(harness.ScratchTest):
    def run_rinex(self, lines):
        self.put("DAY.15N", "".join(lines))
        result = ks.run_kelbrin(self.dir, ["DAY.15N"], clock=CLOCK)
        return result, (result.stdout + result.stderr).decode("latin-1")

    def test_the_records_after_a_manoeuvre_win(self):
        with open(harness.data("rinex", RINEX_DAY)) as f:
            lines = f.read().splitlines(keepends=True)
        # From noon on, PRN 05 runs 1e-4 rad (2.7 km) ahead along its orbit.
        moved, changed = manoeuvred(lines, 5, 12, 1e-4)
        self.assertGreater(len(changed), 3)
        result, out = self.run_rinex(moved)
        self.assertEqual(result.returncode, 0, out)
        self.assertRegex(out, r"line \d+: GPS LNAV record of G05 left out: the satellite manoeuvred between its "
                              r"ephemerides of line \d+ and line %d \(up to 2\.\d{3} km apart\): those after are used"
                         % changed[0])
        self.assertNotRegex(out, r"record of G05 left out: it places")
        after = {name: l for name, *l in ks.element_sets(self.read("GPS.TLE"))}
        # The set is the one the records after the manoeuvre give alone.
        first_before = next(i for i in range(3, len(lines)) if lines[i][:2].strip() == "5" and lines[i][2] == " ")
        only_after = list(moved)
        for i in range(len(moved) - 1, 2, -1):
            if moved[i][:2].strip() == "5" and moved[i][2] == " " and i + 1 < changed[0]:
                del only_after[i:i + 8]
        self.assertGreater(first_before, 2)
        result, out = self.run_rinex(only_after)
        self.assertEqual(result.returncode, 0, out)
        alone = {name: l for name, *l in ks.element_sets(self.read("GPS.TLE"))}
        self.assertEqual(after["GPS PRN=05"], alone["GPS PRN=05"])


class CommandLineTest(harness.ScratchTest):
    def test_a_mistyped_file_name_is_named_not_asked_for_as_a_week(self):
        self.copy_in(harness.data("yuma", "almanac.yuma.week0149.405504.txt"), "almanac.txt")
        result = ks.run_kelbrin(self.dir, ["almanac.txtt"], clock=CLOCK)
        out = (result.stdout + result.stderr).decode("latin-1")
        self.assertEqual(result.returncode, 1, out)
        self.assertIn("almanac.txtt", out)
        self.assertIn("No such file or directory", out)
        self.assertNotIn("week", out.lower().split("almanac.txtt")[0][-200:])
        self.assertFalse(os.path.exists(self.path("GPS.TLE")))
        # The week forms still work.
        self.copy_in(harness.data("yuma", "almanac.yuma.week0149.405504.txt"), "YUMA149.TXT")
        for args in (["149"], ["almanac.txt"], ["almanac.txt", "2197"], ["2197", "almanac.txt"]):
            with self.subTest(args=args):
                result = ks.run_kelbrin(self.dir, args, clock=CLOCK)
                self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode("latin-1"))

    def test_with_sources_days_apart_are_named(self):
        self.copy_in(harness.data("rinex", RINEX_DAY), "day.15n")
        self.copy_in(harness.data("yuma", "gpstk_week0819_2015-05.txt"), "may.alm")
        result = ks.run_kelbrin(self.dir, ["day.15n", "--with", "may.alm"], clock=CLOCK)
        out = (result.stdout + result.stderr).decode("latin-1")
        self.assertIn(result.returncode, (0, 1), out)
        self.assertRegex(out, r"The sources lie more than three days apart: day\.15n \(2015-07-2\d \d\d:\d\d:\d\d GPS\), "
                              r"may\.alm \(2015-0[45]-\d\d \d\d:\d\d:\d\d GPS\)")
        # Sources of the same days: no line.
        result = ks.run_kelbrin(self.dir, ["day.15n", "--with", "day.15n"], clock=CLOCK)
        self.assertNotIn("apart", (result.stdout + result.stderr).decode("latin-1"))


if __name__ == "__main__":
    unittest.main()
