"""Helpers for the RINEX end-to-end tests: the GPS LNAV ephemerides and the
GLONASS records of a navigation file read independently of the converter,
their broadcast orbits (the GPS user algorithm, IS-GPS-200, Table 20-IV; the
GLONASS equations of motion by RK4), and the rms distance of a set from an
orbit."""

import gzip
import math

import kelbrin_support as ks

MU = 3.986005e14           # m^3/s^2, as the GPS user algorithm has it
OMEGA_E = 7.2921151467e-5  # rad/s
GPS_EPOCH_JD = 2444244.5   # 1980-01-06 00:00:00


def _number(text):
    text = text.strip().replace("D", "E").replace("d", "E")
    return float(text) if text else 0.0


def gps_ephemerides(path):
    """{prn: [ephemeris dict, ...]} of the GPS LNAV records of a RINEX 2, 3
    or 4 file, each with toe_gps (seconds since the GPS epoch)."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", errors="replace") as f:
        lines = f.read().splitlines()
    version = float(lines[0][:9])
    body = lines[next(i for i, l in enumerate(lines) if "END OF HEADER" in l) + 1:]
    starts = []
    for i, line in enumerate(body):
        if version >= 4:
            if line.startswith("> EPH G") and line.split()[3] == "LNAV":
                starts.append((i + 1, 4))
        elif version >= 3:
            if line.startswith("G"):
                starts.append((i, 4))
        elif len(line) > 1 and line[1] != " ":
            starts.append((i, 3))
    result = {}
    for start, indent in starts:
        first = body[start]
        if version < 3:
            prn = int(first[:2])
            year, month, day = int(first[2:5]) + 2000, int(first[5:8]), int(first[8:11])  # files of 2000 on
        else:
            prn = int(first[1:3])
            year, month, day = int(first[4:8]), int(first[9:11]), int(first[12:14])
        fields = [[_number(body[start + k][indent + 19 * j:indent + 19 * (j + 1)]) for j in range(4)]
                  for k in range(1, 6)]
        (_, crs, dn, m0), (cuc, e, cus, sqrt_a), (toe, cic, omega0, cis), (i0, crc, w, omega_dot), (idot, _, _, _) = fields
        # The GPS week that holds the record's clock date.
        days = (_julian_day(year, month, day) - GPS_EPOCH_JD)
        week = int(days // 7)
        toe_gps = week * 604800 + toe
        if toe_gps - days * 86400 > 302400:
            toe_gps -= 604800
        if days * 86400 - toe_gps > 302400:
            toe_gps += 604800
        result.setdefault(prn, []).append(dict(crs=crs, dn=dn, m0=m0, cuc=cuc, e=e, cus=cus, sqrt_a=sqrt_a, toe=toe,
                                               cic=cic, omega0=omega0, cis=cis, i0=i0, crc=crc, w=w,
                                               omega_dot=omega_dot, idot=idot, toe_gps=toe_gps))
    return result


def _julian_day(year, month, day):
    a = (14 - month) // 12
    y, m = year + 4800 - a, month + 12 * a - 3
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045 - 0.5


def ecef_m(eph, gps_seconds):
    a = eph["sqrt_a"] ** 2
    tk = gps_seconds - eph["toe_gps"]
    n = math.sqrt(MU / a ** 3) + eph["dn"]
    m = eph["m0"] + n * tk
    e = eph["e"]
    ecc = m
    for _ in range(60):
        ecc = m + e * math.sin(ecc)
    nu = math.atan2(math.sqrt(1 - e * e) * math.sin(ecc), math.cos(ecc) - e)
    phi = nu + eph["w"]
    s2, c2 = math.sin(2 * phi), math.cos(2 * phi)
    u = phi + eph["cus"] * s2 + eph["cuc"] * c2
    r = a * (1 - e * math.cos(ecc)) + eph["crs"] * s2 + eph["crc"] * c2
    i = eph["i0"] + eph["idot"] * tk + eph["cis"] * s2 + eph["cic"] * c2
    node = eph["omega0"] + (eph["omega_dot"] - OMEGA_E) * tk - OMEGA_E * eph["toe"]
    xp, yp = r * math.cos(u), r * math.sin(u)
    return (xp * math.cos(node) - yp * math.cos(i) * math.sin(node),
            xp * math.sin(node) + yp * math.cos(i) * math.cos(node),
            yp * math.sin(i))


def sgp4_rms_km(line1, line2, ecef_km, start, end, step, gps_utc_offset):
    """The rms distance (km) between a set propagated by sgp4 and an orbit,
    sampled every step from start to end (GPS times): ecef_km(t) gives the
    orbit's Earth-fixed position in km, or None where it has none; both are
    compared in TEME at the UTC instant, turned by the sidereal angle of UT1
    as the sets are fitted (UT1-UTC from the IERS series at the middle of
    the span, 0 where the series holds no such day, as kelbrin takes it)."""
    from sgp4.api import Satrec
    satellite = Satrec.twoline2rv(line1, line2)
    middle_utc = (start + end) / 2 - gps_utc_offset
    ut1_utc = ks.ut1_utc_or_zero(GPS_EPOCH_JD + middle_utc / 86400.0)
    squares, count, t = 0.0, 0, start
    while t <= end:
        position = ecef_km(t)
        if position is not None:
            expected, jd = ecef_to_teme_km(position, t, gps_utc_offset, ut1_utc)
            error, propagated, _ = satellite.sgp4(*jd)
            assert error == 0, (line1, error)
            squares += math.dist(expected, propagated) ** 2
            count += 1
        t += step
    return math.sqrt(squares / count)


def nearest(ephemerides, gps_seconds, half_interval=7200):
    best = min(ephemerides, key=lambda e: abs(e["toe_gps"] - gps_seconds))
    return best if abs(best["toe_gps"] - gps_seconds) <= half_interval else None


# GLONASS: a state vector at tb in PZ-90, integrated here by RK4 with the
# GLONASS ICD's equations of motion (edition 5.1, appendix A.3.1.2).
GLO_MU = 398600.4418       # km^3/s^2
GLO_AE = 6378.136          # km
GLO_J2 = 1082.62575e-6
GLO_OMEGA = 7.292115e-5    # rad/s


def glonass_ephemerides(path, gps_utc):
    """{slot: [record dict, ...]} of the GLONASS records of a RINEX 2.x or
    3.x file, each with tb_gps (seconds since the GPS epoch: the UTC epoch
    plus gps_utc), p (km), v (km/s) and a (km/s^2) and its channel."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", errors="replace") as f:
        lines = f.read().splitlines()
    version = float(lines[0][:9])
    body = lines[next(i for i, l in enumerate(lines) if "END OF HEADER" in l) + 1:]
    result = {}
    for i, first in enumerate(body):
        if version >= 3:
            if not first.startswith("R"):
                continue
            slot, indent = int(first[1:3]), 4
            year, month, day, hour, minute = (int(first[4:8]), int(first[9:11]), int(first[12:14]),
                                              int(first[15:17]), int(first[18:20]))
        else:
            if len(first) < 2 or first[1] == " ":
                continue
            slot, indent = int(first[:2]), 3
            year, month, day, hour, minute = (int(first[2:5]) + 2000, int(first[5:8]), int(first[8:11]),
                                              int(first[11:14]), int(first[14:17]))
        rows = [[_number(body[i + k][indent + 19 * j:indent + 19 * (j + 1)]) for j in range(4)] for k in (1, 2, 3)]
        tb = (_julian_day(year, month, day) - GPS_EPOCH_JD) * 86400 + hour * 3600 + minute * 60 + gps_utc
        result.setdefault(slot, []).append(dict(tb_gps=tb, p=[r[0] for r in rows], v=[r[1] for r in rows],
                                                a=[r[2] for r in rows], channel=int(rows[1][3])))
    return result


def _glonass_derivative(state, lunisolar):
    x, y, z, vx, vy, vz = state
    r2 = x * x + y * y + z * z
    r = math.sqrt(r2)
    central = GLO_MU / (r2 * r)
    oblate = 1.5 * GLO_J2 * GLO_MU * GLO_AE ** 2 / r ** 5
    zz = 5 * z * z / r2
    w2 = GLO_OMEGA ** 2
    return (vx, vy, vz,
            -central * x - oblate * x * (1 - zz) + w2 * x + 2 * GLO_OMEGA * vy + lunisolar[0],
            -central * y - oblate * y * (1 - zz) + w2 * y - 2 * GLO_OMEGA * vx + lunisolar[1],
            -central * z - oblate * z * (3 - zz) + lunisolar[2])


def glonass_ecef_km(record, gps_seconds, step=30.0):
    """The record's position (km, Earth-fixed) at a GPS time, by RK4."""
    state = tuple(record["p"] + record["v"])
    span = gps_seconds - record["tb_gps"]
    steps = max(1, int(math.ceil(abs(span) / step)))
    h = span / steps
    for _ in range(steps):
        k1 = _glonass_derivative(state, record["a"])
        k2 = _glonass_derivative([s + h / 2 * k for s, k in zip(state, k1)], record["a"])
        k3 = _glonass_derivative([s + h / 2 * k for s, k in zip(state, k2)], record["a"])
        k4 = _glonass_derivative([s + h * k for s, k in zip(state, k3)], record["a"])
        state = tuple(s + h / 6 * (a + 2 * b + 2 * c + d) for s, a, b, c, d in zip(state, k1, k2, k3, k4))
    return state[:3]


def ecef_to_teme_km(position_km, gps_seconds, gps_utc_offset, ut1_utc=0.0):
    """TEME position of an Earth-fixed one at a GPS time, turned by the
    sidereal angle of UTC + ut1_utc, with that instant's UTC Julian date
    (whole, fraction)."""
    from sgp4.propagation import gstime
    x, y, z = position_km
    jd_whole = GPS_EPOCH_JD + (gps_seconds - gps_utc_offset) // 86400
    jd_fraction = ((gps_seconds - gps_utc_offset) % 86400) / 86400.0
    theta = gstime(jd_whole + jd_fraction + ut1_utc / 86400.0)
    return (x * math.cos(theta) - y * math.sin(theta), x * math.sin(theta) + y * math.cos(theta), z), \
        (jd_whole, jd_fraction)
