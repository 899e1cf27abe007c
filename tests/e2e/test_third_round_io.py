"""The third round of attacks on the readers and writers, as one table: each
row a shell command run in a scratch folder, its status, a text the run
must show, and the files it must leave byte for byte."""

import calendar
import gzip
import os
import time
import unittest
from dataclasses import dataclass, field

import harness
import kelbrin_support as ks

WHOLE_DAY = "navsol_cbw10010.21n.gz"  # RINEX 2.11 GPS, 2021-01-01
FAR_CLOCK = "2041-03-01 12:00:00"
OLD = b"old sets\r\n"
XRF = "".join("%02d %05dU 99%03dA   test\n" % (prn, 90000 + prn, prn) for prn in range(1, 33)).encode()
NMEA = open(harness.data("nmea", "assembled_week0098_gpalm.txt"), "rb").read()
SEM = open(harness.data("sem", "orekit_current_w862.al3"), "rb").read()
ANY = object()  # a file that must exist, whatever it holds


def whole_day():
    with open(harness.data("rinex", WHOLE_DAY), "rb") as f:
        return f.read()


def with_long_comment():
    lines = gzip.decompress(whole_day()).split(b"\n")
    lines.insert(1, b"x" * 5000 + b"COMMENT")
    return b"\n".join(lines)


def with_nul_field():
    text = gzip.decompress(whole_day())
    start = text.index(b"\n", text.index(b"END OF HEADER")) + 1
    second = text.index(b"\n", start) + 1
    return text[:second + 6] + b"\x00" + text[second + 7:]


def sem_with_long_field():
    lines = SEM.split(b"\n")
    lines[8] = b" 4.55284833908081E-0x1" + lines[8][21:]
    return b"\n".join(lines)


def worked_example_epoch():
    """The exact UTC instant of the worked example: week 2309, toa 405504, GPS-UTC 18 s."""
    seconds = calendar.timegm((1980, 1, 6, 0, 0, 0)) + 2309 * 604800 + 405504 - 18
    return "EPOCH = %s.000000" % time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds))


@dataclass
class Row:
    name: str
    command: str                      # run by bash in the folder; {kelbrin} is the converter
    status: int
    shows: str                        # a text on standard output or error
    files: dict = field(default_factory=dict)   # the folder before the run
    left: dict = None                 # the folder after: name -> bytes or ANY; None: as before
    hides: str = None                 # a text the run must not show
    clock: str = ks.CLOCK_2024


YUMA = {"YUMA261.TXT": ks.WORKED_EXAMPLE.encode(), "GPS.TLE": OLD}
RINEX = {WHOLE_DAY: whole_day(), "KELBRIN.XRF": XRF, "GPS.TLE": OLD}

ROWS = [
    # 1. No output onto an input or another output; nothing is read first.
    Row("--omm onto KELBRIN.XRF", "{kelbrin} 261 --omm KELBRIN.XRF", 2,
        "the output KELBRIN.XRF is the same file as the input KELBRIN.XRF", dict(YUMA, **{"KELBRIN.XRF": XRF})),
    Row("--omm onto GPS-UTC.OFF", "{kelbrin} 261 --omm GPS-UTC.OFF", 2,
        "is the same file as the input GPS-UTC.OFF", dict(YUMA, **{"GPS-UTC.OFF": b"18\n"})),
    Row("-o onto the satellite table", "{kelbrin} 261 --satellites t.snx -o t.snx", 2,
        "the output t.snx is the same file as the input t.snx", dict(YUMA, **{"t.snx": b"table"})),
    Row("--omm onto the satellite table", "{kelbrin} 261 --satellites t.snx --omm t.snx", 2,
        "the output t.snx is the same file as the input t.snx", dict(YUMA, **{"t.snx": b"table"})),
    Row("--omm onto the sets, both new", "{kelbrin} 261 -o y.tle --omm ./y.tle", 2,
        "the output ./y.tle is the same file as the output y.tle", YUMA),
    Row("--omm onto the almanac", "{kelbrin} 261 --omm ./YUMA261.TXT", 2, "is the same file as the input", YUMA),
    Row("wimbrell --omm onto the capture", "./wimbrell --omm nmea.txt", 2,
        "the output nmea.txt is the same file as the capture nmea.txt", {"nmea.txt": NMEA, "GPS.TLE": OLD}),
    Row("wimbrell --omm onto the capture on standard input", "./wimbrell - --omm nmea.txt <nmea.txt", 2,
        "the output nmea.txt is the same file as the capture on standard input", {"nmea.txt": NMEA}),
    Row("-o onto the RINEX file through a link", "ln -s " + WHOLE_DAY + " nav && {kelbrin} nav -o " + WHOLE_DAY, 2,
        "is the same file as the input nav", RINEX, dict(RINEX, nav=ANY), clock=FAR_CLOCK),
    # 2. A cut gzip stream is a read error; the old outputs stay.
    Row("gzip without its trailer", "{kelbrin} cut.gz --omm x.kvn", 1,
        "cannot read cut.gz: unexpected end of compressed data",
        {"cut.gz": whole_day()[:-8], "KELBRIN.XRF": XRF, "GPS.TLE": OLD, "x.kvn": b"old omm"}, clock=FAR_CLOCK),
    Row("gzip cut at half", "{kelbrin} cut.gz", 1, "unexpected end of compressed data",
        {"cut.gz": whole_day()[:len(whole_day()) // 2], "KELBRIN.XRF": XRF, "GPS.TLE": OLD}, clock=FAR_CLOCK),
    Row("YUMA in gzip, cut", "{kelbrin} y.gz 2309", 1, "Could not read y.gz: unexpected end of compressed data",
        {"y.gz": gzip.compress(ks.WORKED_EXAMPLE.encode() * 3)[:-3], "GPS.TLE": OLD}),
    # 3. Every output's name is checked before anything is written.
    Row("--omm ''", "{kelbrin} 261 --omm ''", 1, "Could not open : No such file or directory", YUMA),
    Row("--omm into a missing folder", "{kelbrin} 261 --omm no/x.kvn", 1,
        "Could not open no/x.kvn: No such file or directory", YUMA),
    # 8. The satellite table is a side file.
    Row("--satellites /dev/zero", "timeout 20 {kelbrin} 261 --satellites /dev/zero", 0,
        "/dev/zero is not a regular file", YUMA, {"YUMA261.TXT": ANY, "GPS.TLE": ks.WORKED_EXAMPLE_TLE}),
    # 9. The form told by content on a pipe as on a file.
    Row("RINEX through a pipe", "zcat " + WHOLE_DAY + " | {kelbrin} /dev/stdin", 0,
        "RINEX 2.11 navigation file /dev/stdin", RINEX, dict(RINEX, **{"GPS.TLE": ANY}), clock=FAR_CLOCK),
    Row("RINEX through process substitution", "{kelbrin} <(zcat " + WHOLE_DAY + ")", 0,
        "End of RINEX file reached - Output file = GPS.TLE with 32 satellite(s).", RINEX,
        dict(RINEX, **{"GPS.TLE": ANY}), clock=FAR_CLOCK),
    Row("gzip through a pipe", "cat " + WHOLE_DAY + " | {kelbrin} /dev/stdin", 0, "RINEX 2.11 navigation file",
        RINEX, dict(RINEX, **{"GPS.TLE": ANY}), clock=FAR_CLOCK),
    Row("YUMA through a pipe", "cat YUMA261.TXT | {kelbrin} /dev/stdin", 0, "End of ALMANAC file reached",
        YUMA, {"YUMA261.TXT": ANY, "GPS.TLE": ks.WORKED_EXAMPLE_TLE}),
    Row("gzip-compressed YUMA", "{kelbrin} y.gz 2309", 0, "End of ALMANAC file reached",
        {"y.gz": gzip.compress(ks.WORKED_EXAMPLE.encode())}, {"y.gz": ANY, "GPS.TLE": ks.WORKED_EXAMPLE_TLE}),
    Row("SEM through a pipe", "cat s.al3 | {kelbrin} /dev/stdin 1886", 0, "End of ALMANAC file reached",
        {"s.al3": SEM}, {"s.al3": SEM, "GPS.TLE": ANY}, clock="2016-03-03 12:00:00"),
    # 10. A line over 4096 bytes is passed over.
    Row("RINEX header comment of 5000 bytes", "{kelbrin} long.21n", 0, "with 32 satellite(s).",
        {"long.21n": with_long_comment(), "KELBRIN.XRF": XRF}, {"long.21n": ANY, "KELBRIN.XRF": XRF, "GPS.TLE": ANY},
        clock=FAR_CLOCK),
    # 11. Neither almanac nor navigation file.
    Row("a PDF", "{kelbrin} doc.pdf 2309", 1,
        "doc.pdf is no almanac or navigation file: kelbrin reads YUMA almanacs, SEM almanacs, RINEX navigation files "
        "(2.x to 4.x), SP3 precise orbit files and u-blox logs (UBX), each plain or gzip-compressed",
        {"doc.pdf": b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Length 5 >>\nstream\n\x00\x01\x02\nendstream\n",
         "GPS.TLE": OLD}, hides="No < ID: >"),
    Row("a RINEX observation file", "{kelbrin} obs.21o 2309", 1, "obs.21o is no almanac or navigation file, a RINEX "
        "file of another type", {"obs.21o": b"     3.04           OBSERVATION DATA    M                   "
                                 b"RINEX VERSION / TYPE\n", "GPS.TLE": OLD}),
    Row("text without ID: stays a YUMA complaint", "{kelbrin} notes.txt 2309", 1,
        "No < ID: > found, assume file is not valid YUMA format..", {"notes.txt": b"just some notes\n", "GPS.TLE": OLD},
        hides="is no almanac"),
    # 12. A signal names the file it left.
    Row("SIGTERM while the almanac is read", "mkfifo YUMA261.TXT; (printf 'ID: 07\\n'; sleep 20) >YUMA261.TXT & "
        "{kelbrin} 261 & k=$!; sleep 1.5; kill -TERM $k; wait $k", 143, "Ended by SIGTERM: GPS.TLE left as it was",
        {"GPS.TLE": OLD}, {"GPS.TLE": OLD, "YUMA261.TXT": ANY}),
    Row("SIGHUP with -o", "mkfifo YUMA261.TXT; (printf 'ID: 07\\n'; sleep 20) >YUMA261.TXT & "
        "{kelbrin} 261 -o x.tle & k=$!; sleep 1.5; kill -HUP $k; wait $k", 129, "Ended by SIGHUP: x.tle left as it was",
        {}, {"YUMA261.TXT": ANY}),
    # 13. A RINEX run names its source.
    Row("RINEX banner and summary", "{kelbrin} " + WHOLE_DAY, 0,
        "End of RINEX file reached - Output file = GPS.TLE with 32 satellite(s).", RINEX,
        dict(RINEX, **{"GPS.TLE": ANY}), hides="End of ALMANAC", clock=FAR_CLOCK),
    # 14. wimbrell's default capture.
    Row("wimbrell, no capture", "./wimbrell", 1, "Could NOT find file < NMEA.TXT >: No such file or directory"),
    Row("wimbrell, a named capture", "./wimbrell cap.txt", 1, "Could NOT find file < cap.txt >"),
    # 15. Nits.
    Row("a week and an almanac", "{kelbrin} 99 YUMA261.TXT", 2, "none of the forms", YUMA),
    Row("a week and a word", "{kelbrin} 261 extra", 2, "none of the forms", YUMA),
    Row("three operands", "{kelbrin} YUMA261.TXT 2309 2309", 2, "none of the forms", YUMA),
    Row("dostrup with three operands", "./dostrup 1 0 1", 2, "more arguments than dostrup takes"),
    Row("no key prompt without a terminal", "{kelbrin} 62 </dev/null", 1, "Could not open < YUMA62.TXT >",
        {"GPS.TLE": OLD}, hides="Press any key"),
    Row("a NUL byte in a RINEX field", "{kelbrin} nul.21n", 1, "\\0", {"nul.21n": with_nul_field(), "GPS.TLE": OLD},
        clock=FAR_CLOCK),
    Row("a SEM field quoted whole", "{kelbrin} s.al3 1886", 1, "value 4.55284833908081E-0x1 for record 1",
        {"s.al3": sem_with_long_field(), "GPS.TLE": OLD}, {"s.al3": ANY, "GPS.TLE": ANY}, clock="2016-03-03 12:00:00"),
    Row("OMM epoch to the microsecond", "{kelbrin} 261 --omm x.kvn && grep EPOCH x.kvn", 0, worked_example_epoch(),
        {"YUMA261.TXT": ks.WORKED_EXAMPLE.encode()},
        {"YUMA261.TXT": ANY, "GPS.TLE": ks.WORKED_EXAMPLE_TLE, "x.kvn": ANY}),
]


class ThirdRoundIo(harness.ScratchTest):

    def folder(self):
        found = {}
        for name in os.listdir(self.dir):
            if name in ("wimbrell", "kelbrin", "dostrup"):
                continue
            path = self.path(name)
            found[name] = self.read(name) if os.path.isfile(path) else ANY
        return found

    def test_rows(self):
        for row in ROWS:
            with self.subTest(row.name):
                for name in os.listdir(self.dir):
                    os.unlink(self.path(name))
                self.install_programs("wimbrell", "kelbrin", "dostrup")
                for name, content in row.files.items():
                    self.put(name, content)
                command = row.command.format(kelbrin=harness.shell_quote(harness.program("kelbrin")))
                result = harness.run(["bash", "-c", command], self.dir, clock=row.clock, timeout=60)
                text = (result.stdout + result.stderr).decode("latin-1")
                for mark in ks.SANITIZER_MARKS:
                    self.assertNotIn(mark.decode(), text)
                self.assertEqual(result.returncode, row.status, text)
                self.assertIn(row.shows, text)
                if row.hides:
                    self.assertNotIn(row.hides, text)
                expected = row.files if row.left is None else row.left
                left = self.folder()
                self.assertEqual(sorted(left), sorted(expected), text)
                for name, content in expected.items():
                    if content is not ANY:
                        self.assertEqual(left[name], content, name)


if __name__ == "__main__":
    unittest.main()
