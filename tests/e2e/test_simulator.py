"""The receiver simulator as the downloader meets it: NMEA at 4800, the
switch to binary, the pages of a real almanac at 9600, the rate check, the
faults it can inject, and how it ends."""

import math
import os
import re
import subprocess
import termios
import time
import unittest

from harness import ScratchTest, data, program
from sim_support import (Simulator, command_frame, open_port, read_for, set_rate, split_pages,
                         switch_to_binary)

PI = math.pi


def read_yuma(path):
    """The records of a YUMA file as dicts keyed by PRN."""
    records = {}
    current = {}
    keys = [("id", "prn"), ("health", "health"), ("eccentricity", "e"), ("time of applicability", "toa"),
            ("orbital inclination", "i"), ("rate of right ascen", "omegadot"), ("sqrt(a)", "sqrta"),
            ("right ascen at", "omega0"), ("argument of perigee", "w"), ("mean anom", "m0"),
            ("af0", "af0"), ("af1", "af1"), ("week", "week")]
    with open(path, "rb") as f:
        text = f.read().split(b"\x1a")[0].decode("ascii")
    for line in text.splitlines():
        label, colon, value = line.partition(":")
        if not colon:
            continue
        label = label.strip().lower()
        for prefix, key in keys:
            if label.startswith(prefix):
                current[key] = float(value)
                if key == "week":
                    records[int(current["prn"])] = current
                    current = {}
                break
    return records


def s8(b):
    return b - 256 if b >= 128 else b


def s16(hi, lo):
    v = hi << 8 | lo
    return v - 65536 if v >= 32768 else v


def s24(d, at):
    return s8(d[at]) * 65536 + (d[at + 1] << 8 | d[at + 2])


def decode_satellite(d):
    """The almanac page layout: 24 data bytes, most significant byte first."""
    return {
        "prn": d[0] & 0x3F,
        "e": (d[1] << 8 | d[2]) * 2.0 ** -21,
        "toa_units": d[3],
        "i": (0.3 + s16(d[4], d[5]) * 2.0 ** -19) * PI,
        "omegadot": s16(d[6], d[7]) * 2.0 ** -38 * PI,
        "health": d[8],
        "sqrta": (d[9] << 16 | d[10] << 8 | d[11]) * 2.0 ** -11,
        "omega0": s24(d, 12) * 2.0 ** -23 * PI,
        "w": s24(d, 15) * 2.0 ** -23 * PI,
        "m0": s24(d, 18) * 2.0 ** -23 * PI,
        "af0": (s8(d[21]) * 8 + ((d[23] >> 2) & 7)) * 2.0 ** -20,
        "af1": (s8(d[22]) * 8 + (d[23] >> 5)) * 2.0 ** -38,
    }


# Half the weight of the last bit of each field: the most quantisation may
# move a value.
HALF_LSB = {"e": 2.0 ** -22, "i": 2.0 ** -20 * PI, "omegadot": 2.0 ** -39 * PI, "sqrta": 2.0 ** -12,
            "omega0": 2.0 ** -24 * PI, "w": 2.0 ** -24 * PI, "m0": 2.0 ** -24 * PI,
            "af0": 2.0 ** -21, "af1": 2.0 ** -39}
ANGLES = {"omega0", "w", "m0"}

SLOTS = [(5, p) for p in range(1, 25)] + [(4, p) for p in (2, 3, 4, 5, 7, 8, 9, 10)] + [(5, 25), (4, 25)]


def checksum_ok(message):
    x = 0
    for b in message[2:30]:
        x ^= b
    return x == message[30]


class SimulatorTest(ScratchTest):
    def start(self, *args, time_limit=60):
        sim = Simulator(list(args), self.path("sim.log"), time_limit=time_limit)
        self.addCleanup(sim.stop)
        return sim

    def open(self, sim, rate=4800):
        fd = open_port(sim.path, rate)
        self.addCleanup(lambda: _close_quietly(fd))
        return fd

    def download(self, sim, fd, until=34 * 33, seconds=15):
        switch_to_binary(fd)
        os.write(fd, command_frame("Be0"))
        return read_for(fd, seconds, until=until)

    def test_help_lists_the_options(self):
        done = subprocess.run([program("oncore_sim"), "--help"], capture_output=True, timeout=10)
        self.assertEqual(done.returncode, 0)
        text = done.stdout.decode()
        for option in ("--log", "--path-file", "--week", "--replay", "--time-limit", "--linger", "--bad-checksum",
                       "--pause", "--noise", "--end-after", "--extra-page", "--no-almanac", "--hangup-after",
                       "--silent"):
            self.assertIn(option, text)
        wrong = subprocess.run([program("oncore_sim"), "--bogus"], capture_output=True, timeout=10)
        self.assertEqual(wrong.returncode, 2)
        self.assertEqual(wrong.stderr, b"oncore_sim: unknown option '--bogus' (see oncore_sim --help)\n")
        missing = subprocess.run([program("oncore_sim"), self.path("none.txt")], capture_output=True, timeout=10)
        self.assertEqual(missing.returncode, 1)

    def test_pages_of_a_real_almanac_decode_to_that_almanac(self):
        cases = [("almanac.yuma.week0098.503808.txt", 98), ("halsampson_current_week0147_589824.alm", 147)]
        for name, week in cases:
            with self.subTest(name):
                source = data("yuma", name)
                almanac = read_yuma(source)
                with Simulator([source], self.path(name + ".log"), time_limit=60) as sim:
                    fd = open_port(sim.path, 4800)
                    try:
                        pages = split_pages(self.download(sim, fd))
                    finally:
                        os.close(fd)
                self.assertEqual(len(pages), 34)
                self.assertEqual([(p[4], p[5]) for p in pages], SLOTS)
                for page in pages:
                    self.assertTrue(checksum_ok(page))
                    self.assertEqual(page[31:33], b"\r\n")
                toa_units = pages[32][6 + 1]
                self.assertEqual(pages[32][6 + 2], week % 256)
                self.assertEqual(pages[33][6] & 0x3F, 63)
                for prn in range(1, 33):
                    decoded = decode_satellite(pages[prn - 1][6:30])
                    if prn not in almanac:
                        self.assertNotEqual(decoded["prn"], prn, "absent PRN %d carried" % prn)
                        continue
                    record = almanac[prn]
                    self.assertEqual(decoded["prn"], prn)
                    self.assertEqual(decoded["health"], int(record["health"]))
                    self.assertEqual(decoded["toa_units"] * 4096.0, record["toa"])
                    self.assertEqual(toa_units * 4096.0, record["toa"])
                    for key, half in HALF_LSB.items():
                        difference = decoded[key] - record[key]
                        if key in ANGLES:
                            difference = math.remainder(difference, 2 * PI)
                        self.assertLessEqual(abs(difference), half * 1.0001,
                                             "PRN %d %s: %r against %r" % (prn, key, decoded[key], record[key]))

    def test_nmea_until_the_switch_and_binary_only_at_9600(self):
        sim = self.start(data("yuma", "gpstk_week0819_2015-05.txt"))
        fd = self.open(sim, 9600)
        # The switch command at the wrong rate means nothing to the receiver.
        os.write(fd, b"$PMOTG,FOR,0\r\n")
        sim.wait_for_log("ignored 9600 24 50 4d")
        set_rate(fd, 4800)
        nmea = read_for(fd, 1.5)
        self.assertRegex(nmea, rb"\$GPGGA,[^*]*\*[0-9A-F]{2}\r\n")
        os.write(fd, b"$PMOTG,FOR,0\r\n")
        sim.wait_for_log("mode binary")
        time.sleep(0.2)
        termios.tcflush(fd, termios.TCIFLUSH)  # the last NMEA sentences
        # Still at 4800: the binary command is not understood.
        os.write(fd, command_frame("Cj"))
        sim.wait_for_log("ignored 4800 40 40 43 6a")
        self.assertEqual(read_for(fd, 0.5), b"")
        set_rate(fd, 9600)
        os.write(fd, command_frame("Cj"))
        answer = read_for(fd, 3, until=8)
        self.assertTrue(answer.startswith(b"@@Cj"), answer)
        texts = sim.log_texts()
        self.assertIn("nmea 4800 $PMOTG,FOR,0", texts)
        self.assertIn("baud 4800 -> 9600", texts)
        self.assertIn("frame 9600 40 40 43 6a 29 0d 0a Cj ok", texts)
        # Ci with parameter 1: NMEA again, at 4800.
        read_for(fd, 0.5)
        os.write(fd, command_frame("Ci1"))
        sim.wait_for_log("frame 9600 40 40 43 69 01 2b 0d 0a Ci ok")
        set_rate(fd, 4800)
        self.assertIn(b"$GPRMC,", read_for(fd, 2.5))

    def test_replay_answers_with_the_recording(self):
        recording = data("oncore", "halsampson_Moto.1.alm")
        sim = self.start("--replay", recording)
        fd = self.open(sim)
        with open(recording, "rb") as f:
            expected = f.read()
        self.assertEqual(self.download(sim, fd, until=len(expected)), expected)

    def test_faults(self):
        source = data("yuma", "orekit_week0866_20160331.alm")
        cases = [
            (["--bad-checksum", "5"], lambda pages: [checksum_ok(p) for p in pages].index(False) == 4
             and len(pages) == 34 and sum(not checksum_ok(p) for p in pages) == 1),
            (["--end-after", "20"], lambda pages: len(pages) == 21 and (pages[-1][4], pages[-1][5]) == (4, 25)
             and (pages[19][4], pages[19][5]) == (5, 20)),
            (["--extra-page"], lambda pages: len(pages) == 35 and (pages[34][4], pages[34][5]) == (4, 25)
             and (pages[33][4], pages[33][5]) == (5, 25)),
            (["--no-almanac"], lambda pages: len(pages) == 34 and all(p[4] == 0 and p[5] == 0 and checksum_ok(p)
                                                                        for p in pages)),
            (["--noise"], lambda pages: len(pages) == 34 and [(p[4], p[5]) for p in pages] == SLOTS),
        ]
        for args, check in cases:
            with self.subTest(args):
                with Simulator(args + [source], self.path("fault.log"), time_limit=60) as sim:
                    fd = open_port(sim.path)
                    try:
                        stream = self.download(sim, fd, until=35 * 33 + 34 * 19, seconds=4)
                    finally:
                        os.close(fd)
                pages = split_pages(stream)
                self.assertTrue(check(pages), [bytes(p[:6]) for p in pages])
                if args == ["--noise"]:
                    self.assertGreater(len(stream), 34 * 33)

    def test_pause_before_a_page(self):
        sim = self.start("--pause", "3:1.5", data("yuma", "orekit_week0866_20160331.alm"))
        fd = self.open(sim)
        pages = split_pages(self.download(sim, fd))
        self.assertEqual(len(pages), 34)
        sent = {int(m.group(1)): t for t, text in sim.log() if (m := re.match(r"send page (\d+) ", text))}
        self.assertGreaterEqual(sent[3] - sent[2], 1.4)

    def test_hangup_after_pages(self):
        sim = self.start("--hangup-after", "10", data("yuma", "orekit_week0866_20160331.alm"))
        fd = self.open(sim)
        pages = split_pages(self.download(sim, fd, seconds=10))
        self.assertEqual(len(pages), 10)
        self.assertEqual(sim.wait(), 0)
        with self.assertRaises(OSError):
            os.write(fd, b"x")
        self.assertIn("end hang-up: terminal closed", sim.log_texts())

    def test_silent_never_answers(self):
        sim = self.start("--silent", data("yuma", "orekit_week0866_20160331.alm"))
        fd = self.open(sim)
        self.assertEqual(read_for(fd, 1.5), b"")
        switch_to_binary(fd)
        os.write(fd, command_frame("Cj"))
        os.write(fd, command_frame("Be0"))
        self.assertEqual(read_for(fd, 1.5), b"")
        self.assertIn("frame 9600 40 40 42 65 00 27 0d 0a Be ok", sim.log_texts())

    def test_ends_by_itself(self):
        source = data("yuma", "orekit_week0866_20160331.alm")
        # When the terminal stays closed after it was used.
        sim = self.start("--linger", "0.5", source)
        fd = open_port(sim.path)
        time.sleep(0.3)
        os.close(fd)
        self.assertEqual(sim.wait(), 0)
        self.assertEqual(sim.log_texts()[-1], "end terminal closed")
        # On its time limit, never opened.
        sim = Simulator([source], self.path("limit.log"), time_limit=0.5)
        self.addCleanup(sim.stop)
        self.assertEqual(sim.wait(), 0)
        self.assertEqual(sim.log_texts()[-1], "end time limit")
        # On SIGTERM, with a path file written.
        sim = Simulator(["--path-file", self.path("path.txt"), source], self.path("term.log"))
        self.assertEqual(sim.stop(), 0)
        self.assertEqual(sim.log_texts()[-1], "end signal SIGTERM")
        with open(self.path("path.txt")) as f:
            self.assertEqual(f.read(), sim.path + "\n")


def _close_quietly(fd):
    try:
        os.close(fd)
    except OSError:
        pass


if __name__ == "__main__":
    unittest.main()
