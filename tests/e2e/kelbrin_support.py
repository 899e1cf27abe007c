"""Helpers for the kelbrin end-to-end tests: the worked example, reading
YUMA records and element sets back, and an independent position check of
each element set against the almanac it came from."""

import math
import os
import re
import subprocess
import termios
import time

import harness

# The worked example record, as a USCG-style almanac carries it.
WORKED_EXAMPLE = (
    "******** Week 261 almanac for PRN-07 ********\r\n"
    "ID:                         07\r\n"
    "Health:                     000\r\n"
    "Eccentricity:               0.5123456789E-002\r\n"
    "Time of Applicability(s):  405504.0000\r\n"
    "Orbital Inclination(rad):   0.9612345678\r\n"
    "Rate of Right Ascen(r/s):  -0.8000000000E-008\r\n"
    "SQRT(A)  (m 1/2):           5153.654300\r\n"
    "Right Ascen at Week(rad):   0.2345678901E+001\r\n"
    "Argument of Perigee(rad):   0.8765432100\r\n"
    "Mean Anom(rad):            -0.2468013579E+001\r\n"
    "Af0(s):                     0.1200000000E-003\r\n"
    "Af1(s/s):                   0.0000000000E+000\r\n"
    "week:                        261\r\n"
    "\r\n")

WORKED_EXAMPLE_TLE = (
    b"GPS PRN=07\r\n"
    b"1 00007U 00  0  0 24102.69312500  .00000000  00000-0  00000-0 0  0005\r\n"
    b"2 00007  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00008\r\n")

WORKED_EXAMPLE_TLE_XRF_18 = (
    b"GPS PRN=07\r\n"
    b"1 12345U 98765B   24102.69312500  .00000000  00000-0  00000-0 0  0008\r\n"
    b"2 12345  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00006\r\n")

# PC clock that resolves week 261 to 2309.
CLOCK_2024 = "2024-04-12 10:00:00"

SANITIZER_MARKS = (b"AddressSanitizer", b"runtime error", b"LeakSanitizer", b"UndefinedBehaviorSanitizer")

# Each real almanac: file, week in its name,  full GPS week, a PC clock that
# resolves the one to the other, and GPS-UTC of its date (the leap seconds
# that kelbrin must find by itself).
REAL_ALMANACS = [
    ("maast_almyuma46.dat", 46, 1070, "2000-07-16 12:00:00", 13),
    ("maast_almyuma47.dat", 47, 1071, "2000-07-21 12:00:00", 13),
    ("maast_almyuma159_variant.dat", 159, 1183, "2002-09-12 12:00:00", 13),
    ("gpstk_yuma377_week1401_2006-11.txt", 377, 1401, "2006-11-16 12:00:00", 14),
    ("gpstk_week0819_2015-05.txt", 819, 1843, "2015-05-07 12:00:00", 16),
    ("orekit_week0862_2016-03.alm", 862, 1886, "2016-03-03 12:00:00", 17),
    ("orekit_week0866_20160331.alm", 866, 1890, "2016-04-01 12:00:00", 17),
    ("maast_current_week0015.alm", 15, 2063, "2019-07-25 12:00:00", 18),
    ("almanac.yuma.week0098.503808.txt", 98, 2146, "2021-02-27 12:00:00", 18),
    ("halsampson_current_week0147_233472.alm", 147, 2195, "2022-02-02 12:00:00", 18),
    ("halsampson_current_week0147_589824.alm", 147, 2195, "2022-02-05 12:00:00", 18),
    ("almanac.yuma.week0149.147456.txt", 149, 2197, "2022-02-14 12:00:00", 18),
    ("almanac.yuma.week0149.405504.txt", 149, 2197, "2022-02-17 12:00:00", 18),
    ("mariamank_almanac_week0150_messy.txt", 150, 2198, "2022-02-27 12:00:00", 18),
    # QZSS: a geosynchronous orbit, where sgp4's deep-space model alone
    # departs from a plain almanac orbit by some 80 km.
    ("orekit_qzss_week1015_q2019034.alm", 1015, 2039, "2019-02-06 12:00:00", 18),
    # Its records carry the full week 1930 (the name holds 1930 mod 1024); a
    # clock in 1999 leaves it as it is. Its epoch, GPS 2017-01-01 00:00:00,
    # is 17 s before the 18th leap second takes effect: 2016-12-31 UTC.
    ("maast_alm_gps_ed259_variant.txt", 906, 1930, "1999-06-01 12:00:00", 17),
]

MU = 3.986005e14           # m^3/s^2, WGS-84 as the GPS user algorithm has it
OMEGA_E = 7.2921151467e-5  # rad/s


def example_with(**changes):
    """The worked example with some value texts replaced, by label start."""
    text = WORKED_EXAMPLE
    for label, value in changes.items():
        label = label.replace("_", " ")
        text = re.sub(r"(?m)^(%s[^:\r\n]*:)[^\r\n]*" % re.escape(label), lambda m: m.group(1) + value, text)
    return text


def record_for_prn(prn, week=261):
    return (WORKED_EXAMPLE.replace("PRN-07", "PRN-%02d" % prn)
            .replace("ID:                         07", "ID:                         %02d" % prn)
            .replace("week:                        261", "week:                        %d" % week))


def tle_checksum(line):
    total = 0
    for c in line[:68]:
        if c.isdigit():
            total += int(c)
        elif c == "-":
            total += 1
    return total % 10


def element_sets(tle_bytes):
    """(name, line1, line2) for each set of a GPS.TLE; checks CR LF ends."""
    text = tle_bytes.decode("ascii")
    assert text == "" or text.endswith("\r\n"), "GPS.TLE does not end in CR LF"
    lines = text.split("\r\n")[:-1] if text else []
    assert all("\n" not in l and "\r" not in l for l in lines), "stray line end in GPS.TLE"
    assert len(lines) % 3 == 0, "GPS.TLE does not hold whole sets"
    return [tuple(lines[i:i + 3]) for i in range(0, len(lines), 3)]


def read_almanac(path):
    """The records of a YUMA file, read independently of the converter:
    a list of dicts with prn, e, toa, i0, sqrt_a, omega0, w, m0, week, and
    omega_dot where the record has its rate line."""
    with open(path, "rb") as f:
        data = f.read()
    data = data.split(b"\x1a")[0].decode("latin-1")
    labels = [("id", "prn"), ("eccentricity", "e"), ("time of app", "toa"), ("orbital incl", "i0"), ("rate of right ascen", "omega_dot"),
              ("sqrt(a)", "sqrt_a"), ("right ascen at", "omega0"), ("argument of perig", "w"),
              ("mean anom", "m0"), ("week", "week")]
    records, current = [], None
    for line in data.splitlines():
        if ":" not in line:
            continue
        label, value = line.split(":", 1)
        label = label.strip().lower()
        for start, key in labels:
            if label.startswith(start):
                if key == "prn":
                    current = {}
                    records.append(current)
                if current is not None:
                    current[key] = float(value.split()[0])
                break
    return records


EOP_SERIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "EOP-All.txt")


def ut1_utc_at(jd_utc):
    """UT1-UTC (s) at a UTC Julian date from the project's IERS series,
    linear in UT1-TAI between its days (a leap second's jump left out)."""
    mjd = jd_utc - 2400000.5
    day = math.floor(mjd)
    rows = {}
    with open(EOP_SERIES) as f:
        for line in f:
            v = line.split()
            if len(v) == 13 and v[0].isdigit() and int(v[3]) in (day, day + 1):
                rows[int(v[3])] = (float(v[6]), int(v[12]))
    (a, dat_a), (b, dat_b) = rows[day], rows[day + 1]
    return (a - dat_a) + ((b - dat_b) - (a - dat_a)) * (mjd - day) + dat_a


def ut1_utc_or_zero(jd_utc):
    """UT1-UTC as kelbrin takes it from the series: 0 where it holds no such
    day."""
    try:
        return ut1_utc_at(jd_utc)
    except KeyError:
        return 0.0


def almanac_position_teme(record, full_week, gps_utc_offset, seconds_from_toa=0.0, ut1_utc=0.0):
    """Satellite position (km) by the GPS user algorithm for almanac orbits
    at the time of applicability plus seconds_from_toa (GPS time), in the
    TEME frame turned by the sidereal angle of UTC + ut1_utc (the standard
    frame with UT1-UTC, the plain sets' with 0); and the UTC instant as a
    Julian date (whole, fraction)."""
    from sgp4.propagation import gstime
    a = record["sqrt_a"] ** 2
    e = record["e"]
    tk = seconds_from_toa
    m = record["m0"] + math.sqrt(MU / a ** 3) * tk
    ecc_anomaly = m
    for _ in range(50):
        ecc_anomaly = m + e * math.sin(ecc_anomaly)
    nu = math.atan2(math.sqrt(1 - e * e) * math.sin(ecc_anomaly), math.cos(ecc_anomaly) - e)
    phi = nu + record["w"]
    r = a * (1 - e * math.cos(ecc_anomaly))
    toa = record["toa"]
    node = record["omega0"] + (record.get("omega_dot", 0.0) - OMEGA_E) * tk - OMEGA_E * toa
    xp, yp = r * math.cos(phi), r * math.sin(phi)
    i0 = record["i0"]
    x = xp * math.cos(node) - yp * math.cos(i0) * math.sin(node)
    y = xp * math.sin(node) + yp * math.cos(i0) * math.cos(node)
    z = yp * math.sin(i0)

    jd_whole = 2444244.5 + full_week * 7
    jd_fraction = (toa + tk - gps_utc_offset) / 86400.0
    theta = gstime(jd_whole + jd_fraction + ut1_utc / 86400.0)
    teme = (x * math.cos(theta) - y * math.sin(theta), x * math.sin(theta) + y * math.cos(theta), z)
    return tuple(c / 1000.0 for c in teme), (jd_whole, jd_fraction)


def accuracy_against_almanac(line1, line2, record, full_week, gps_utc_offset, step_minutes=20, days=3, ut1_utc=0.0):
    """How far an element set, propagated with sgp4, lies from the almanac's
    own orbit at the samples every step_minutes over the toa plus and minus
    `days`, in TEME turned by UTC + ut1_utc: a dict with the distance at the
    toa, the rms, the largest distance (km), the sum of squares and the
    number of samples; or the sgp4 error code under "error"."""
    from sgp4.api import Satrec
    satellite = Satrec.twoline2rv(line1, line2)
    steps = int(days * 1440 // step_minutes)
    at_toa, worst, sum_of_squares = None, 0.0, 0.0
    for k in range(-steps, steps + 1):
        expected, jd = almanac_position_teme(record, full_week, gps_utc_offset, k * step_minutes * 60.0, ut1_utc)
        error, position, _ = satellite.sgp4(*jd)
        if error:
            return {"error": error}
        distance = math.dist(expected, position)
        if k == 0:
            at_toa = distance
        worst = max(worst, distance)
        sum_of_squares += distance * distance
    count = 2 * steps + 1
    return {"error": 0, "at_toa": at_toa, "rms": math.sqrt(sum_of_squares / count), "worst": worst,
            "sum_of_squares": sum_of_squares, "count": count}


def sgp4_position(line1, line2, jd):
    from sgp4.api import Satrec
    satellite = Satrec.twoline2rv(line1, line2)
    error, position, _ = satellite.sgp4(jd[0], jd[1])
    return error, position


def run_kelbrin(cwd, args=(), clock=CLOCK_2024, stdin=b"", timeout=60):
    return harness.run([harness.program("kelbrin")] + list(args), cwd, clock=clock, stdin=stdin, timeout=timeout)


def kepler_position_of_tle(line2):
    """Position (km) that the elements of line 2 give on a plain Kepler
    orbit at their own epoch, in the frame of their node."""
    fields = line2.split()
    i, node, e = math.radians(float(fields[2])), math.radians(float(fields[3])), float("0." + fields[4])
    w, m, revolutions = math.radians(float(fields[5])), math.radians(float(fields[6])), float(fields[7][:11])
    n = revolutions * 2 * math.pi / 86400
    a = (MU / (n * n)) ** (1 / 3)
    ecc_anomaly = m
    for _ in range(50):
        ecc_anomaly = m + e * math.sin(ecc_anomaly)
    nu = math.atan2(math.sqrt(1 - e * e) * math.sin(ecc_anomaly), math.cos(ecc_anomaly) - e)
    r = a * (1 - e * math.cos(ecc_anomaly))
    u = nu + w
    x = r * (math.cos(u) * math.cos(node) - math.sin(u) * math.cos(i) * math.sin(node))
    y = r * (math.cos(u) * math.sin(node) + math.sin(u) * math.cos(i) * math.cos(node))
    z = r * math.sin(u) * math.sin(i)
    return x / 1000, y / 1000, z / 1000


def tle_epoch_julian(line1):
    """Julian date of the epoch in columns 19-32 of line 1."""
    year = int(line1[18:20])
    year += 2000 if year < 57 else 1900
    day = float(line1[20:32])
    january_1 = 367 * year - (7 * year) // 4 + 31 + 1721013.5  # 0h UT, valid 1901..2099
    return january_1 + day - 1


class Screen(harness.Tmux):
    """kelbrin in tmux, started behind a short sleep so that keys sent at
    once arrive before the program reads any; the raw bytes it writes to
    the terminal are kept in raw_file."""

    def __init__(self, cwd, args=(), clock=CLOCK_2024, delay=2.5):
        command = "sleep %s; exec %s" % (delay, " ".join(harness.shell_quote(a)
                                                        for a in [harness.program("kelbrin")] + list(args)))
        super().__init__(["sh", "-c", command], cwd, clock=clock)
        self.raw_file = os.path.join(cwd, ".raw_" + self.name)
        subprocess.run(["tmux", "-L", self.socket, "pipe-pane", "-t", self.name, "-o",
                        "cat >> " + harness.shell_quote(self.raw_file)], check=True)

    def raw(self):
        with open(self.raw_file, "rb") as f:
            return f.read()

    def bell_rang(self):
        out = subprocess.run(["tmux", "-L", self.socket, "display-message", "-p", "-t", self.name,
                              "#{window_bell_flag}"], check=True, capture_output=True, text=True).stdout
        return out.strip() == "1"

    def still_running(self, wait=1.0):
        time.sleep(wait)
        return not os.path.exists(self.status_file)


def terminal_modes(screen):
    """Input, output, control and local flags of the screen's terminal."""
    tty = subprocess.run(["tmux", "-L", screen.socket, "display-message", "-p", "-t", screen.name,
                          "#{pane_tty}"], check=True, capture_output=True, text=True).stdout.strip()
    fd = os.open(tty, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return termios.tcgetattr(fd)[:4]
    finally:
        os.close(fd)


def process_in(directory, program_path):
    """Id of the one process that runs program_path in directory."""
    wanted = os.path.realpath(program_path)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if (os.readlink("/proc/%s/exe" % entry) == wanted
                    and os.path.realpath(os.readlink("/proc/%s/cwd" % entry)) == os.path.realpath(directory)):
                found.append(int(entry))
        except OSError:
            continue
    assert len(found) == 1, found
    return found[0]
