"""Helpers for the RINEX end-to-end tests: the GPS LNAV ephemerides of a
navigation file read independently of the converter, and their broadcast
orbit in TEME by the GPS user algorithm (IS-GPS-200, Table 20-IV)."""

import gzip
import math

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


def teme_km(eph, gps_seconds, gps_utc_offset):
    """TEME position (km) at a GPS time and that instant's UTC Julian date
    (whole, fraction)."""
    from sgp4.propagation import gstime
    x, y, z = ecef_m(eph, gps_seconds)
    jd_whole = GPS_EPOCH_JD + (gps_seconds - gps_utc_offset) // 86400
    jd_fraction = ((gps_seconds - gps_utc_offset) % 86400) / 86400.0
    theta = gstime(jd_whole + jd_fraction)
    return ((x * math.cos(theta) - y * math.sin(theta)) / 1000, (x * math.sin(theta) + y * math.cos(theta)) / 1000,
            z / 1000), (jd_whole, jd_fraction)


def nearest(ephemerides, gps_seconds, half_interval=7200):
    best = min(ephemerides, key=lambda e: abs(e["toe_gps"] - gps_seconds))
    return best if abs(best["toe_gps"] - gps_seconds) <= half_interval else None
