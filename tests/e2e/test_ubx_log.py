"""kelbrin on u-blox logs: the sets of a real log, the same almanac as a
YUMA file, and the bad inputs that must each give a clear line and write
nothing wrong."""

import gzip
import json
import math
import os
import re
import struct
import unittest

import harness
import kelbrin_support as ks
import ubx_support as ux

M8T_LOG = "gpsd_ublox-ned-m8t-sbfrx3.log"  # 2020-08-07, GPS week 2117, SVID 3
F9P_LOG = "gpsd_ublox-zed-f9p-sfrbx.log"  # 2020-06-10, GPS week 2109: E21 and C29 ephemerides
CLOCK = "2026-12-13 10:00:00"
PI = 3.1415926535898


def read_data(name):
    with open(harness.data("ubx", name), "rb") as f:
        return f.read()


def sets_by_name(tle):
    return {name: (line1, line2) for name, line1, line2 in ks.element_sets(tle)}


def reencoded(log, change):
    """The log with every GPS RXM-SFRBX subframe passed through change(prn,
    data words) -> data words (or None to keep it), parity made anew."""
    out, last = b"", 0
    for offset, cls, mid, payload in ux.frames(log):
        if (cls, mid) != (0x02, 0x13) or payload[0] != 0:
            continue
        prn, data = ux.sfrbx_data_words(payload)
        new = change(prn, data)
        if new is None:
            continue
        out += log[last:offset] + ux.sfrbx_gps(prn, new)
        last = offset + 8 + len(payload)
    return out + log[last:]


def prn3_subframes(log):
    """The first subframes 1, 2 and 3 of SVID 3, as data words."""
    found = {}
    for _, cls, mid, payload in ux.frames(log):
        if (cls, mid) == (0x02, 0x13) and payload[0] == 0:
            prn, data = ux.sfrbx_data_words(payload)
            found.setdefault(ux.subframe_id(data), data)
    return [found[1], found[2], found[3]]


def flip_payload_bit(frame_bytes, byte_in_payload, bit):
    """The frame with one payload bit turned and its checksum made anew."""
    body = bytearray(frame_bytes[2:-2])
    body[4 + byte_in_payload] ^= 1 << bit
    return ux.SYNC + bytes(body) + ux.checksum(bytes(body))


def glonass_field(string, high, low, signed=False):
    """Bits high..low of an 85-bit GLONASS string (bit 85 first); a signed
    field is sign and magnitude, the sign in its highest bit."""
    value = (string >> (low - 1)) & ((1 << (high - low + 1)) - 1)
    if signed and value >> (high - low):
        value = -(value & ((1 << (high - low)) - 1))
    return value


def mga_glo_alm_from_strings(log):
    """The log without its GLONASS strings, and the MGA-GLO-ALM messages of
    the almanacs they carried (each slot's newest pair of strings 6-15,
    dated by string 5's day N^A): the broadcast integers field by field."""
    kept, last, halves, pairs, day = b"", 0, {}, {}, None
    for offset, cls, mid, payload in ux.frames(log):
        if (cls, mid) != (0x02, 0x13) or payload[0] != 6:
            continue
        kept += log[last:offset]
        last = offset + 8 + len(payload)
        w = struct.unpack_from("<4I", payload, 8)
        string = (w[0] << 53) | (w[1] << 21) | (w[2] >> 11)
        number, key = glonass_field(string, 84, 81), (payload[1], w[3])
        if number == 5:
            day = glonass_field(string, 80, 70)
        elif number >= 6 and not ((w[3] & 0xFF) == 5 and number >= 14):
            if number % 2 == 0:
                halves[key] = string
            elif key in halves:
                first = halves.pop(key)
                pairs[glonass_field(first, 77, 73)] = (first, string)
    messages = b""
    for slot, (a, b) in sorted(pairs.items()):
        h = glonass_field(b, 14, 10)
        payload = struct.pack(
            "<BBBBHBBhHiiIibbh4x", 2, 0, slot, 0, day, glonass_field(a, 79, 78), glonass_field(a, 80, 80),
            glonass_field(a, 72, 63, True), glonass_field(a, 23, 9), glonass_field(a, 62, 42, True),
            glonass_field(a, 41, 24, True), glonass_field(b, 64, 44), glonass_field(b, 43, 22, True),
            glonass_field(b, 21, 15, True), h - 32 if h >= 25 else h, glonass_field(b, 80, 65, True))
        messages += ux.frame(0x13, 0x06, payload)
    return kept + log[last:], messages


def galileo_almanac_words(ioda, wna, t0a, satellites):
    """Word types 7 to 10 (Galileo OS SIS ICD, section 4.3.5) carrying three
    satellites' almanacs, each (SVID, OMEGA0, M0) of a circular orbit of
    the nominal radius and inclination (SVID 0: no almanac)."""
    def orbit_head(b, sv):
        return b.append(sv[0], 6).append(0, 13).append(0, 11).append(0, 16).append(0, 11)

    def clock(b):
        return b.append(0, 16).append(0, 13).append(0, 2).append(0, 2)

    omega_dot = -15  # 2^-33 semicircles/s
    one, two, three = satellites
    w7 = orbit_head(ux.Bits().append(7, 6).append(ioda, 4).append(wna, 2).append(t0a, 10), one)
    w7.append(one[1], 16).append(omega_dot, 11).append(one[2], 16).append(0, 6)
    w8 = orbit_head(clock(ux.Bits().append(8, 6).append(ioda, 4)), two).append(two[1], 16).append(omega_dot, 11)
    w8.append(0, 1)
    w9 = ux.Bits().append(9, 6).append(ioda, 4).append(wna, 2).append(t0a, 10).append(two[2], 16)
    w9 = orbit_head(clock(w9), three)
    w10 = clock(ux.Bits().append(10, 6).append(ioda, 4).append(three[1], 16).append(omega_dot, 11).append(three[2], 16))
    w10.append(0, 42)
    return [w7, w8, w9, w10]


def beidou_almanac_pages(prn_page, week_8bit, toa, subframe=4, sow=345600, am_id=3):
    """Subframe 4 (or 5) page prn_page (BDS-SIS-ICD B1I, section 5.2.3) with
    a circular MEO almanac, and subframe 5 page 8 with its week and toa. The
    page's last two bits: its AmEpID, or in subframe 5 pages 11-23 its AmID."""
    page = ux.d1_page(subframe, prn_page, sow)
    sqrt_a = round(5282.6 * 2048)
    page.put(50, 2, sqrt_a >> 22).put(60, 22, sqrt_a & 0x3FFFFF)
    page.put(169, 3, 2912 >> 13).put(180, 13, 2912 & 0x1FFF)  # delta i: 55 degrees less 0.30 semicircles, 2^-19
    page.put(193, 8, toa)
    omega_dot = -580 & 0x1FFFF  # 2^-38 semicircles/s: -6.6e-9 rad/s, as J2 turns the node
    page.put(201, 1, omega_dot >> 16).put(210, 16, omega_dot & 0xFFFF)
    page.put(290, 2, am_id)
    page_8 = ux.d1_page(5, 8, 345606).put(189, 8, week_8bit).put(197, 5, toa >> 3).put(210, 3, toa & 7)
    return [page, page_8]


def beidou_extended_almanac_pages(am_ep_id, week_8bit, toa):
    """A D1 frame's subframe 4 page 11, without almanac, its AmEpID am_ep_id,
    then its subframe 5 page 11 with AmID 01 (BDS-SIS-ICD B1I, section
    5.2.3): the almanac of PRN 31 where the AmEpID is 11, a reserved page
    otherwise; and subframe 5 page 8."""
    announcing = ux.d1_page(4, 11, 345618).put(290, 2, am_ep_id)
    return [announcing] + beidou_almanac_pages(11, week_8bit, toa, subframe=5, sow=345624, am_id=1)


def qzss_almanac_pages(sv_id, week_8bit, toa):
    """A QZSS LNAV subframe 4 page of data ID 3 (IS-QZSS-PNT, section 4.1.2)
    with a quasi-zenith almanac like J01's (e 0.0758 = 0.06 + 33094 x 2^-21,
    i 41.6 degrees = 0.25 semicircles - 9839 x 2^-19), and the page of SV
    ID 51 with its toa and week."""
    page = [0x8B << 16, 64000 << 7 | 4 << 2, 3 << 22 | sv_id << 16 | 33094, toa << 16 | (-9839 & 0xFFFF),
            (-177 & 0xFFFF) << 8, round(6493.467 * 2048), -5878350 & 0xFFFFFF, -4154990 & 0xFFFFFF,
            7549747, 0]
    time = [0x8B << 16, 64001 << 7 | 5 << 2, 3 << 22 | 51 << 16 | toa << 8 | week_8bit] + [0] * 7
    return [page, time]


class UbxLogTest(harness.ScratchTest):
    def run_log(self, log, args=(), clock=CLOCK):
        self.put("LOG.UBX", log)
        return ks.run_kelbrin(self.dir, ["LOG.UBX"] + list(args), clock=clock)

    def output(self):
        return self.read("GPS.TLE") if os.path.exists(self.path("GPS.TLE")) else None

    def clean_sets(self):
        result = self.run_log(read_data(M8T_LOG), ["2117"])
        self.assertEqual(result.returncode, 0, result.stdout)
        tle = self.output()
        os.remove(self.path("GPS.TLE"))
        return tle

    def test_real_log_gives_an_ephemeris_set_and_almanac_sets(self):
        result = self.run_log(read_data(M8T_LOG))
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 0, out)
        # The week from the subframes' 10-bit week and the clock's era.
        self.assertIn("GPS week 2117, from the broadcast week and the clock's era", out)
        self.assertIn("for full week < 2117 > from the broadcast week and the clock's era translates to week 2117", out)
        self.assertNotIn("> given", out)
        self.assertIn("GPS: 1 set(s) fitted to broadcast ephemerides, 30 from the almanac (plain)", out)
        # The log's own banner stands in place of the YUMA one, and the summary names the log.
        self.assertNotIn("Turns a GPS almanac in YUMA format", out)
        self.assertIn("  Turns a u-blox log into NORAD two-line\n", out)
        self.assertIn("End of u-blox log reached - Output file = GPS.TLE with 31 satellite(s).", out)
        sets = ks.element_sets(self.output())
        self.assertEqual(len(sets), 31)
        names = [name for name, _, _ in sets]
        self.assertEqual(names, ["GPS PRN=%02d" % p for p in range(1, 33) if p != 14])
        # PRN 03's epoch is its toe (446400 s of week 2117 = 2020-08-06
        # 04:00:00 GPS, less 18 s), the others the almanac's toa.
        by_name = sets_by_name(self.output())
        self.assertEqual(by_name["GPS PRN=03"][0][18:32], "20220.16645833")
        self.assertEqual(by_name["GPS PRN=01"][0][18:32], "20221.82645833")

    def test_glonass_superframe_gives_almanac_sets(self):
        # An M10 in Moscow, 2023-06-28 (GPS week 2268): four slots' broadcast
        # ephemerides (one tb each, an hour: too short a span for a set) and
        # the almanac of all 24 slots, each fitted to its almanac orbit.
        from sgp4.api import Satrec
        result = self.run_log(read_data("gpsd_ublox-glo.log"))
        out = (result.stdout + result.stderr).decode()
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("GPS week 2268, from the receiver's navigation solution", out)
        self.assertIn("GLONASS: 0 set(s) fitted to broadcast ephemerides, 24 from the almanac (fitted)", out)
        self.assertIn("GLO PRN=03: no set from its ephemerides: its ephemerides cover 1.0 h, less than 2 h "
                      "(its almanac set is written)", out)
        sets = ks.element_sets(self.output())
        self.assertEqual([name for name, _, _ in sets], ["GLO PRN=%02d" % slot for slot in range(1, 25)])
        for name, line1, line2 in sets:
            satellite = Satrec.twoline2rv(line1, line2)
            self.assertEqual(line1[18:23], "23179", name)  # 2023-06-28
            self.assertAlmostEqual(satellite.no_kozai * 1440 / (2 * math.pi), 2.131, delta=0.002, msg=name)
            self.assertTrue(63 < math.degrees(satellite.inclo) < 67, name)
            error, _, _ = satellite.sgp4(satellite.jdsatepoch, satellite.jdsatepochF + 1)
            self.assertEqual(error, 0, name)

    def test_an_almanac_set_beyond_alpha5_is_not_counted_as_written(self):
        # The table gives the holder of slot 3 (R744) a catalogue number that
        # line 1 cannot hold: the slot gets no set, is named with the reason,
        # and the summary counts only the sets GPS.TLE holds.
        table = os.path.join(os.path.dirname(__file__), "..", "..", "data", "igs_satellite_metadata.snx")
        with open(table, "rb") as f:
            text = f.read()
        self.assertEqual(text.count(b" R744 2011-064A  37867"), 1)
        self.put("big.snx", text.replace(b" R744 2011-064A  37867", b" R744 2011-064A 340000"))
        result = self.run_log(read_data("gpsd_ublox-glo.log"), ["--satellites", "big.snx"])
        out = (result.stdout + result.stderr).decode()
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("GLONASS: 0 set(s) fitted to broadcast ephemerides, 23 from the almanac (fitted)", out)
        self.assertIn("GLO PRN=03: no set from its ephemerides: catalogue number 340000 is above 339999, which "
                      "line 1 cannot hold\n", out)
        self.assertNotIn("GLO PRN=03: no set from its ephemerides: its ephemerides cover 1.0 h, less than 2 h (its "
                         "almanac set is written)", out)
        sets = ks.element_sets(self.output())
        self.assertEqual(len(sets), 23)
        self.assertNotIn("GLO PRN=03", [name for name, _, _ in sets])
        self.assertIn("End of u-blox log reached - Output file = GPS.TLE with 23 satellite(s).", out)

    def test_assistnow_glonass_almanacs_give_the_captures_sets(self):
        # The GLONASS capture's almanacs sent as MGA-GLO-ALM instead of its
        # strings (the rest of the log kept: the time and week of its
        # navigation solutions) give the same sets byte for byte.
        capture = read_data("gpsd_ublox-glo.log")
        result = self.run_log(capture)
        self.assertEqual(result.returncode, 0, result.stdout)
        from_strings = self.output()
        os.remove(self.path("GPS.TLE"))
        without_strings, messages = mga_glo_alm_from_strings(capture)
        self.assertEqual(len(ux.frames(messages)), 24)
        result = self.run_log(without_strings + messages)
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("MGA-GLO 24", out)
        self.assertNotIn("RXM-SFRBX", out)
        self.assertIn("GLONASS: 0 set(s) fitted to broadcast ephemerides, 24 from the almanac (fitted)", out)
        self.assertEqual(self.output(), from_strings)

    def test_almanac_sets_match_the_same_almanac_as_a_yuma_file(self):
        # The other decoder's raw integers, scaled here, written as YUMA records.
        pages = {}
        with open(harness.data("ubx", M8T_LOG + ".chk")) as chk:
            for line in chk:
                if '"ALMANAC"' in line:
                    a = json.loads(line)["ALMANAC"]
                    if a["ID"] != 0:
                        pages[a["ID"]] = a
        yuma = ""
        for prn, a in sorted(pages.items()):
            values = [
                ("ID", "%02d" % prn), ("Health", "%03d" % a["Health"]),
                ("Eccentricity", "%.15E" % (a["e"] * 2.0 ** -21)),
                ("Time of Applicability(s)", "%.4f" % (a["toa"] * 4096.0)),
                ("Orbital Inclination(rad)", "%.15E" % ((0.30 + a["deltai"] * 2.0 ** -19) * PI)),
                ("Rate of Right Ascen(r/s)", "%.15E" % (a["Omegad"] * 2.0 ** -38 * PI)),
                ("SQRT(A)  (m 1/2)", "%.9f" % (a["sqrtA"] * 2.0 ** -11)),
                ("Right Ascen at Week(rad)", "%.15E" % (a["Omega0"] * 2.0 ** -23 * PI)),
                ("Argument of Perigee(rad)", "%.15E" % (a["omega"] * 2.0 ** -23 * PI)),
                ("Mean Anom(rad)", "%.15E" % (a["M0"] * 2.0 ** -23 * PI)),
                ("Af0(s)", "%.10E" % (a["af0"] * 2.0 ** -20)),
                ("Af1(s/s)", "%.10E" % (a["af1"] * 2.0 ** -38)),
                ("week", "69"),
            ]
            yuma += "******** Week 69 almanac for PRN-%02d ********\r\n" % prn
            yuma += "".join("%-28s%s\r\n" % (k + ":", v) for k, v in values) + "\r\n"
        self.put("YUMA69.TXT", yuma)
        result = ks.run_kelbrin(self.dir, ["--identify", "YUMA69.TXT", "2117"], clock=CLOCK)
        self.assertEqual(result.returncode, 0, result.stdout)
        from_yuma = sets_by_name(self.output())
        os.remove(self.path("GPS.TLE"))
        result = self.run_log(read_data(M8T_LOG), ["--identify", "2117"])
        self.assertEqual(result.returncode, 0, result.stdout)
        from_log = sets_by_name(self.output())
        self.assertEqual(len(from_yuma), 31)
        for name, lines in from_yuma.items():
            if name == "GPS PRN=03":
                continue  # the log gives its ephemeris set
            self.assertEqual(from_log[name], lines, name)

    def test_a_log_reads_alike_from_any_input(self):
        # Through a pipe, /dev/stdin, a process substitution or gzip, a log
        # gives what the file itself gives: the status, the screen but for
        # the log's name, and GPS.TLE byte for byte. The logs open with
        # gpsd's comment lines (the GLONASS one longer than a pipe's buffer)
        # or with a binary frame; the slow pipe brings its first 100 bytes
        # alone.
        commands = [
            ("a pipe", "cat LOG.UBX | {kelbrin} /dev/stdin"),
            ("a slow pipe", "(head -c 100 LOG.UBX; sleep 0.3; tail -c +101 LOG.UBX) | {kelbrin} /dev/stdin"),
            ("/dev/stdin from the file", "{kelbrin} /dev/stdin < LOG.UBX"),
            ("a process substitution", "{kelbrin} <(cat LOG.UBX)"),
            ("gzip-compressed", "{kelbrin} LOG.UBX.gz"),
            ("gzip-compressed through a pipe", "zcat LOG.UBX.gz | {kelbrin} /dev/stdin"),
            ("gzip-compressed through a process substitution", "{kelbrin} <(cat LOG.UBX.gz)"),
        ]

        def run(command):
            if os.path.exists(self.path("GPS.TLE")):
                os.remove(self.path("GPS.TLE"))
            shell = command.format(kelbrin=harness.program("kelbrin"))
            result = harness.run(["bash", "-c", shell], self.dir, clock=CLOCK, timeout=60)
            screen = re.sub(rb"u-blox log \S+", b"u-blox log LOG", result.stdout)
            return result.returncode, screen, self.output()

        for log in (M8T_LOG, "gpsd_ublox-glo.log", "rtklib_ubx_20080526.ubx"):
            self.put("LOG.UBX", read_data(log))
            self.put("LOG.UBX.gz", gzip.compress(read_data(log)))
            status, screen, tle = run("{kelbrin} ./LOG.UBX")
            self.assertEqual(status, 0, screen)
            self.assertIn(b"u-blox log LOG", screen)
            for name, command in commands:
                with self.subTest(log=log, input=name):
                    self.assertEqual(run(command), (status, screen, tle))

    def test_bad_inputs(self):
        clean_log = read_data(M8T_LOG)
        clean_tle = self.clean_sets()
        first = ux.frames(clean_log)[0]
        first_end = first[0] + 8 + len(first[3])
        first_frame = clean_log[first[0]:first_end]
        sf = prn3_subframes(clean_log)
        # PRN 05's subframes 1-3 as a u-blox 5 sends them in 30-bit form, one bit of subframe 2 turned.
        sfrb = [ux.sfrb_gps_30bit(5, words) for words in sf]
        sfrb[1] = flip_payload_bit(sfrb[1], 2 + 4 * 5 + 1, 3)

        def mixed_iode(prn, data):
            if ux.subframe_id(data) != 3:
                return data
            return ux.with_field(data, 10, 1, 8, (ux.field(data, 10, 1, 8) + 1) & 0xFF)

        rows = [
            # name, log, status, line on the screen, what GPS.TLE must be
            ("a cut message", clean_log[:-20], 0, r"byte \d+: a UBX message cut short by the end of the log", "clean"),
            ("a wrong checksum", clean_log[:first_end - 1] + bytes([clean_log[first_end - 1] ^ 0x55]) +
             clean_log[first_end:], 0, r"byte 338: a UBX message \(RXM-SFRBX\) with a wrong checksum", "clean"),
            ("a length of 65535", clean_log[:first_end] + b"\xb5\x62\x02\x13\xff\xff" + clean_log[first_end:], 0,
             r"byte 394: a UBX header stating a length of 65535 bytes", "clean"),
            ("an SFRB subframe with wrong parity", clean_log + b"".join(sfrb), 0,
             r"an RXM-SFRB subframe of G05 fails the parity of word 6: dropped", "clean"),
            ("mixed IODEs", reencoded(clean_log, mixed_iode), 0,
             r"GPS 03: subframes 1 to 3 of different issues of data \(IODC 94, IODE 94 and 95\)", "prn 3 from almanac"),
            ("a log of only NMEA", b"$GPGGA,120000.00,5000.0,N,01000.0,E,1,08,1.0,100.0,M,45.0,M,,*5C\r\n" * 20, 1,
             r"No UBX message in < LOG.UBX >", "none"),
        ]
        for name, log, status, line, expected in rows:
            with self.subTest(name):
                if os.path.exists(self.path("GPS.TLE")):
                    os.remove(self.path("GPS.TLE"))
                result = self.run_log(log, ["2117"])
                out = (result.stdout + result.stderr).decode(errors="replace")
                self.assertEqual(result.returncode, status, out)
                self.assertRegex(out, line)
                tle = self.output()
                if expected == "clean":
                    self.assertEqual(tle, clean_tle)
                elif expected == "none":
                    self.assertIsNone(tle)
                else:
                    sets, clean = sets_by_name(tle), sets_by_name(clean_tle)
                    self.assertEqual(sets["GPS PRN=03"][0][18:32], "20221.82645833")  # the almanac's epoch
                    self.assertEqual({k: v for k, v in sets.items() if k != "GPS PRN=03"},
                                     {k: v for k, v in clean.items() if k != "GPS PRN=03"})
        # The parity row's control: the same subframes unharmed give PRN 05 an ephemeris set.
        result = self.run_log(clean_log + b"".join(ux.sfrb_gps_30bit(5, words) for words in sf), ["2117"])
        self.assertIn("GPS: 2 set(s) fitted to broadcast ephemerides", result.stdout.decode())
        self.assertEqual(sets_by_name(self.output())["GPS PRN=05"][0][18:32], "20220.16645833")

    def test_almanac_records_an_element_set_cannot_date_are_refused_aloud(self):
        # A full week of 4060 dates the almanac in 2057: each record is
        # refused in red, and GPS.TLE is left as it was.
        self.put("GPS.TLE", b"old sets\r\n")
        result = self.run_log(read_data(M8T_LOG), ["4060"])
        out = result.stdout.decode() + result.stderr.decode()  # the refusals in red go to standard error
        self.assertEqual(result.returncode, 1, out)
        self.assertEqual(out.count("its epoch lies outside the years an element set can date"), 31, out)
        self.assertIn("The almanac of PRN 1 is left out", out)
        self.assertEqual(self.read("GPS.TLE"), b"old sets\r\n")

    def test_week_rollover_inside_a_log(self):
        # Subframes of SVID 3 relabelled, as sent across the rollover of the
        # 10-bit week (full weeks 2047 to 2048): G07's at the end of week
        # 1023 for toe 500400 of that week; G03's at the end of week 1023 for
        # toe 0 of the next week; G05's at the start of week 0 for toe 7200.
        sf1, sf2, sf3 = prn3_subframes(read_data(M8T_LOG))

        def issue(prn, week_10bit, start_s, toe_s, iode):
            s1 = ux.with_field(ux.with_field(sf1, 3, 1, 10, week_10bit), 8, 9, 16, toe_s // 16)
            s1 = ux.with_field(ux.with_field(s1, 3, 23, 2, 0), 8, 1, 8, iode)
            s2 = ux.with_field(ux.with_field(sf2, 10, 1, 16, toe_s // 16), 3, 1, 8, iode)
            s3 = ux.with_field(sf3, 10, 1, 8, iode)
            subframes = [ux.with_field(s, 2, 1, 17, (start_s + 6 * (k + 1)) // 6) for k, s in enumerate((s1, s2, s3))]
            return b"".join(ux.sfrbx_gps(prn, s) for s in subframes)

        log = issue(7, 1023, 498600, 500400, 90) + issue(3, 1023, 604200, 0, 91) + issue(5, 0, 600, 7200, 92)
        # Epochs: week 2047 + 500400 s = 2019-04-05 19:00:00 GPS; week 2048 +
        # 0 s and + 7200 s; each less 18 s for UTC.
        expected = {"GPS PRN=03": "19096.99979167", "GPS PRN=05": "19097.08312500", "GPS PRN=07": "19095.79145833"}
        for clock, prefix, source in (("2019-04-08 12:00:00", b"", "the broadcast week and the clock's era"),
                                      ("2030-01-01 12:00:00", ux.nav_timegps(2048, 700), "the receiver's navigation solution")):
            with self.subTest(source):
                result = self.run_log(prefix + log, clock=clock)
                out = result.stdout.decode()
                self.assertEqual(result.returncode, 0, out)
                self.assertIn("GPS week 2048, from " + source, out)
                self.assertIn("broadcast ephemerides of GPS weeks 2047 to 2048, each dated by its own week", out)
                sets = sets_by_name(self.output())
                self.assertEqual({name: lines[0][18:32] for name, lines in sets.items()}, expected)

    def test_galileo_and_beidou_almanacs_give_sets(self):
        # The F9P log completes one ephemeris of Galileo (E21) and one of
        # BeiDou (C29). Almanac pages added to it give E01, E02, C23 and J01,
        # heard in nothing else, sets fitted to their almanacs' orbits.
        log = read_data(F9P_LOG)
        tow_ms = next(struct.unpack("<I", p[0:4])[0] for _, c, i, p in ux.frames(log) if (c, i) == (0x01, 0x07))
        gst_week, bdt_week = 2109 - 1024, 2109 - 1356
        added = b"".join(ux.sfrbx_galileo(21, w) for w in galileo_almanac_words(
            3, gst_week % 4, round(tow_ms / 1000 / 600), [(1, 0, 0), (2, 0, 8192), (0, 0, 0)]))
        added += b"".join(ux.sfrbx_beidou_d1(29, p) for p in beidou_almanac_pages(
            23, bdt_week % 256, round((tow_ms / 1000 - 14) / 4096)))
        added += b"".join(ux.sfrbx_gps(1, p, gnss_id=5) for p in qzss_almanac_pages(
            1, 2109 % 256, round(tow_ms / 1000 / 4096)))

        plain = self.run_log(log)
        self.assertEqual(plain.returncode, 0, plain.stdout.decode())
        plain_out = plain.stdout.decode()
        self.assertIn("Galileo: 1 set(s) fitted to broadcast ephemerides, 0 from the almanac\n", plain_out)
        self.assertIn("BeiDou: 1 set(s) fitted to broadcast ephemerides, 0 from the almanac\n", plain_out)
        plain_sets = sets_by_name(self.output())

        result = self.run_log(added + log)
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("Galileo: 1 set(s) fitted to broadcast ephemerides, 2 from the almanac (fitted)", out)
        self.assertIn("BeiDou: 1 set(s) fitted to broadcast ephemerides, 1 from the almanac (fitted)", out)
        self.assertIn("QZSS: 0 set(s) fitted to broadcast ephemerides, 1 from the almanac (fitted)", out)
        self.assertNotIn("QZSS", plain_out)
        sets = sets_by_name(self.output())
        self.assertEqual(sorted(set(sets) - set(plain_sets)), ["BDS PRN=23", "GAL PRN=01", "GAL PRN=02", "QZS PRN=193"])
        for name, lines in plain_sets.items():
            self.assertEqual(sets[name], lines, name)
        # Each almanac set: the almanac's orbit (its inclination and
        # revolutions a day) at its toa.
        for name, inclination, revolutions in (("GAL PRN=01", 56.0, 1.70), ("GAL PRN=02", 56.0, 1.70),
                                               ("BDS PRN=23", 55.0, 1.86), ("QZS PRN=193", 41.6, 1.00)):
            line2 = sets[name][1]
            self.assertAlmostEqual(float(line2[8:16]), inclination, delta=0.1, msg=name)
            self.assertAlmostEqual(float(line2[52:63]), revolutions, delta=0.02, msg=name)
        # E02 lies 45 degrees (M0 0.25 semicircles) ahead of E01 in the same plane.
        anomaly = [float(sets[n][1][17:25]) + float(sets[n][1][34:42]) + float(sets[n][1][43:51])
                   for n in ("GAL PRN=01", "GAL PRN=02")]
        self.assertAlmostEqual((anomaly[1] - anomaly[0]) % 360, 45.0, delta=1.0)

    def test_beidou_extended_almanac_gives_a_set_as_its_amepid_says(self):
        # Subframe 5 page 11 with AmID 01 carries PRN 31's almanac when the
        # frame's subframe 4 page has AmEpID 11; with 00 it is a reserved
        # page, and nothing comes of it.
        log = read_data(F9P_LOG)
        tow_ms = next(struct.unpack("<I", p[0:4])[0] for _, c, i, p in ux.frames(log) if (c, i) == (0x01, 0x07))
        bdt_week = 2109 - 1356
        toa = round((tow_ms / 1000 - 14) / 4096)
        for am_ep_id, expected in ((3, "1 from the almanac (fitted)\n"), (0, "0 from the almanac\n")):
            with self.subTest(am_ep_id=am_ep_id):
                added = b"".join(ux.sfrbx_beidou_d1(29, p)
                                 for p in beidou_extended_almanac_pages(am_ep_id, bdt_week % 256, toa))
                result = self.run_log(added + log)
                out = result.stdout.decode()
                self.assertEqual(result.returncode, 0, out)
                self.assertIn("BeiDou: 1 set(s) fitted to broadcast ephemerides, " + expected, out)
                sets = sets_by_name(self.output())
                if am_ep_id != 3:
                    self.assertNotIn("BDS PRN=31", sets)
                    continue
                line2 = sets["BDS PRN=31"][1]
                self.assertAlmostEqual(float(line2[8:16]), 55.0, delta=0.1)
                self.assertAlmostEqual(float(line2[52:63]), 1.86, delta=0.02)


if __name__ == "__main__":
    unittest.main()
