"""Helpers for the downloader's end-to-end tests: the receiver simulator on a
pseudo-terminal, the serial device's settings, and an independent decoding of
almanac pages into the YUMA file the downloader should write."""

import os
import subprocess
import termios
import time

import harness

# ---------------------------------------------------------------------------
# The YUMA file expected from a set of pages (pages as the receiver sends
# them), computed here on its own from the page bit layout.

PI = 3.1415926535898


def degrees_to_radians(x):
    return PI * x / 180.0


def widen_receiver_week(week_8bit, year):
    if week_8bit < 128:
        bounds = [(2002, 0), (2006, 256), (2011, 512), (2016, 768),
                  (2021, 0), (2026, 256), (2031, 512), (2036, 768)]
    else:
        bounds = [(2004, 0), (2009, 256), (2014, 512), (2019, 768),
                  (2024, 0), (2029, 256), (2033, 512), (2036, 768)]
    for last_year, offset in bounds:
        if year <= last_year:
            return week_8bit + offset
    raise ValueError(year)


def split_pages(recording):
    """(subframe, page, 24 data bytes) of every "@@Cb" message with a right
    checksum, in the order received."""
    pages = []
    i = 0
    while True:
        i = recording.find(b"@@Cb", i)
        if i < 0 or i + 33 > len(recording):
            return pages
        m = recording[i:i + 33]
        checksum = 0
        for b in m[2:30]:
            checksum ^= b
        if checksum == m[30]:
            pages.append((m[4], m[5], bytes(m[6:30])))
            i += 33
        else:
            i += 1


def _s8(b):
    return b - 256 if b >= 128 else b


def _s16(b0, b1):
    v = b0 << 8 | b1
    return v - 65536 if v >= 32768 else v


def _s24(b0, b1, b2):
    return _s8(b0) * 65536 + (b1 << 8 | b2)


def e(v):
    return "%13.10E" % v


def se(v):
    return "% 13.10E" % v


def record_text(d, week):
    """The record of one satellite page (empty line first), LF line ends."""
    prn = d[0] & 0x3F
    af0 = _s8(d[21]) * 8 + ((d[23] >> 2) & 7)
    af1 = _s8(d[22]) * 8 + (d[23] >> 5)
    lines = [
        "",
        "**dostrup** Week %d almanac for PRN-%02d **dostrup**" % (week, prn),
        "ID:                         %02d" % prn,
        "Health:                     %03d" % d[8],
        "Eccentricity:              " + se((d[1] << 8 | d[2]) * 4.76837158203125e-07),
        "Time of Applicability(s):   " + e(d[3] * 4096.0),
        "Orbital Inclination(rad):   " + e(degrees_to_radians(_s16(d[4], d[5]) * 1.9073486328125e-06 * 180.0 + 54.0)),
        "Rate of Right Ascen(r/s):  " + se(degrees_to_radians(_s16(d[6], d[7]) * 3.637978807091713e-12 * 180.0)),
        "SQRT(A) (m^1/2):            " + e((d[9] << 16 | d[10] << 8 | d[11]) * 0.00048828125),
        "Right Ascen at TOA(rad):   " + se(degrees_to_radians(_s24(d[12], d[13], d[14]) * 1.1920928955078125e-07 * 180.0)),
        "Argument of Perigee(rad):  " + se(degrees_to_radians(_s24(d[15], d[16], d[17]) * 1.1920928955078125e-07 * 180.0)),
        "Mean Anom(rad):            " + se(degrees_to_radians(_s24(d[18], d[19], d[20]) * 1.1920928955078125e-07 * 180.0)),
        "Af0(s):                    " + se(af0 * 9.5367431640625e-07),
        "Af1(s/s):                  " + se(af1 * 3.637978807091713e-12),
        "week:                       %03d" % week,
    ]
    return "\n".join(lines) + "\n"


class ExpectedFile:
    """The file for a complete download: its week, name and content (CR LF)."""

    def __init__(self, pages, clock_year):
        table = [bytes(24)] * 34
        for n, (_, _, data) in enumerate(pages[:34]):
            table[n] = data
        toa_units = table[32][1]
        week_8bit = table[32][2]
        self.week = widen_receiver_week(week_8bit, clock_year)
        self.name = "YUMA%d.TXT" % self.week
        active = [i for i in range(32) if table[i][0] & 0x3F == i + 1]
        self.active = active
        self.toa_mismatch = [i + 1 for i in active if table[i][3] != toa_units]
        text = "GPS Almanac Week %d (8bit) translates in <%d> to Week %d (10bit) \n\n" % (
            week_8bit, clock_year, self.week)
        text += "ToA    %.0f (secs)        %d (units)\n\n" % (toa_units * 4096.0, toa_units)
        self.summary = text + "Active NAVSTAR Space Vehicles = %d\n\n" % len(active)
        unhealthy = [i for i in active if table[i][8] != 0]
        if unhealthy:
            self.summary += "Satellite(s) with NON Zero Health Status\n"
            for i in unhealthy:
                self.summary += "PRN = %02d  Health = %3d\n" % (i + 1, table[i][8])
        self.records = {i + 1: record_text(table[i], self.week) for i in active}
        self.text = self.summary + "".join(self.records[i + 1] for i in active)

    def content(self):
        return self.text.replace("\n", "\r\n").encode()


# ---------------------------------------------------------------------------
# The receiver simulator.

class Receiver:
    """A receiver simulator (oncore_sim, or ubx_sim) on a pseudo-terminal,
    with a log of what crossed the line."""

    def __init__(self, workdir, *args, program="oncore_sim"):
        self.program = program
        self.log_path = os.path.join(workdir, "sim.log")
        path_file = os.path.join(workdir, "sim.path")
        command = [harness.program(program), "--log", self.log_path, "--path-file", path_file,
                   "--linger", "0", "--time-limit", "120"] + list(args)
        error_path = os.path.join(workdir, "sim.err")
        with open(error_path, "wb") as errors:
            self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
        deadline = time.time() + 10
        self.path = ""
        while time.time() < deadline and not self.path:
            if os.path.exists(path_file):
                with open(path_file) as f:
                    self.path = f.read().strip()
            if self.process.poll() is not None:
                with open(error_path, "rb") as errors:
                    raise AssertionError(program + " ended: " + errors.read().decode())
            time.sleep(0.02)
        if not self.path:
            self.stop()
            raise AssertionError(program + " gave no terminal path")
        self.settings_before = device_settings(self.path)

    def env(self, port=1):
        env = dict(os.environ)
        env["DOSTRUP_COM%d" % port] = self.path
        return env

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("latin-1")


def device_settings(path):
    """The termios settings of a serial device (None when it cannot be read)."""
    try:
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        return termios.tcgetattr(fd)
    finally:
        os.close(fd)


# ---------------------------------------------------------------------------
# Pages of a YUMA almanac: the broadcast integers nearest to its values, in
# the page layout and the order a receiver sends them.

_FULL_PI = 3.14159265358979323846


def _nearest(x):
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)


def _clamp(v, low, high):
    return max(low, min(high, v))


def _angle(radians):
    v = _nearest(radians / _FULL_PI / 2.0 ** -23) % (1 << 24)
    return v - (1 << 24) if v >= 1 << 23 else v


def read_yuma_records(path):
    labels = ["id", "health", "eccentricity", "time of applicability", "orbital inclination",
              "rate of right ascen", "sqrt(a)", "right ascen at", "argument of perigee", "mean anom",
              "af0", "af1", "week"]
    records, current = [], {}
    with open(path, "rb") as f:
        text = f.read().split(b"\x1a")[0].decode("latin-1").replace("\r", "")
    for line in text.split("\n"):
        if ":" not in line:
            continue
        label, value = line.split(":", 1)
        label = label.strip().lower()
        for name in labels:
            if label.startswith(name):
                current[name] = float(value.split()[0])
                if name == "week":
                    records.append(current)
                    current = {}
                break
    return records


def satellite_page_data(r):
    prn = int(r["id"]) & 0x3F
    ecc = _clamp(_nearest(r["eccentricity"] / 2.0 ** -21), 0, 0xFFFF)
    toa = _clamp(_nearest(r["time of applicability"] / 4096.0), 0, 255)
    incl = _clamp(_nearest((r["orbital inclination"] / _FULL_PI - 0.3) / 2.0 ** -19), -32768, 32767)
    odot = _clamp(_nearest(r["rate of right ascen"] / _FULL_PI / 2.0 ** -38), -32768, 32767)
    sqrt_a = _clamp(_nearest(r["sqrt(a)"] / 2.0 ** -11), 0, 0xFFFFFF)
    af0 = _clamp(_nearest(r["af0"] / 2.0 ** -20), -1024, 1023) & 0x7FF
    af1 = _clamp(_nearest(r["af1"] / 2.0 ** -38), -1024, 1023) & 0x7FF
    d = bytearray(24)
    d[0] = 0x40 | prn
    d[1:3] = ecc.to_bytes(2, "big")
    d[3] = toa
    d[4:6] = (incl & 0xFFFF).to_bytes(2, "big")
    d[6:8] = (odot & 0xFFFF).to_bytes(2, "big")
    d[8] = _clamp(int(r["health"]), 0, 255)
    d[9:12] = sqrt_a.to_bytes(3, "big")
    for at, name in ((12, "right ascen at"), (15, "argument of perigee"), (18, "mean anom")):
        d[at:at + 3] = (_angle(r[name]) & 0xFFFFFF).to_bytes(3, "big")
    d[21] = af0 >> 3
    d[22] = af1 >> 3
    d[23] = (af1 & 7) << 5 | (af0 & 7) << 2
    return bytes(d)


def yuma_pages(path):
    """(subframe, page, data) of the 34 pages for a YUMA almanac: satellites
    1..32 (a page with satellite ID 0 where the almanac has none), the page
    with toa (of the first record) and 8-bit week, and the end page."""
    records = read_yuma_records(path)
    by_prn = {}
    for r in records:
        by_prn.setdefault(int(r["id"]), r)
    pages = []
    for prn in range(1, 33):
        data = satellite_page_data(by_prn[prn]) if prn in by_prn else bytes([0x40]) + bytes(23)
        pages.append((0, 0, data))
    reference = bytearray(24)
    reference[1] = satellite_page_data(records[0])[3]
    reference[2] = int(records[0]["week"]) % 256
    pages.append((5, 25, bytes(reference)))
    pages.append((4, 25, bytes(24)))
    return pages


# ---------------------------------------------------------------------------
# What crossed the line, from the simulator's log.

def wire_bytes(log):
    """The bytes the downloader sent, as [(rate, bytes)] with runs at the
    same rate joined."""
    runs = []
    for line in log.splitlines():
        parts = line.split(" ", 3)
        if len(parts) < 4 or parts[1] != "rx":
            continue
        rate, data = int(parts[2]), bytes.fromhex(parts[3])
        if runs and runs[-1][0] == rate:
            runs[-1] = (rate, runs[-1][1] + data)
        else:
            runs.append((rate, data))
    return runs
