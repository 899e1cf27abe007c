"""Our SGP4/SDP4 (through sgp4_teme) against python3-sgp4 (improved mode,
WGS-72) on element sets drawn from a fixed seed in classes that reach every
branch of the model: low orbits with drag, eccentric orbits up to e = 0.95,
deep space, the half-day and one-day resonances, retrograde and
near-equatorial orbits, with epochs from 1957 to 2056. Each set is asked for
times from -1 day to +3 days (+30 days in deep space): every state within
1 mm and 1 mm/s, and the same error codes at the same times."""

import math
import random
import subprocess
import unittest
from collections import Counter

from sgp4.api import WGS72, Satrec

import harness

SEED = 20261213
SETS_PER_CLASS = 340
TIMES_PER_SET = 10
NEAR_EARTH_DAYS, DEEP_SPACE_DAYS = 3, 30

# WGS-72 model units, to turn a semi-major axis into a mean motion.
XKE = 60.0 / math.sqrt(6378.135 ** 3 / 398600.8)
MIN_PER_DAY = 1440.0


def rev_per_day(a_earth_radii):
    return XKE / a_earth_radii ** 1.5 * MIN_PER_DAY / (2 * math.pi)


def checksum(line):
    return sum(int(c) if c.isdigit() else c == "-" for c in line) % 10


def exponent_field(x):
    """' 12345-3' for 0.12345e-3, as line 1 writes B* and the second derivative."""
    if x == 0:
        return " 00000-0"
    exponent = math.floor(math.log10(abs(x))) + 1
    mantissa = round(abs(x) / 10.0 ** exponent * 1e5)
    if mantissa == 100000:
        mantissa, exponent = 10000, exponent + 1
    return "%s%05d%s%d" % ("-" if x < 0 else " ", mantissa, "-" if exponent < 0 else "+", abs(exponent))


def element_lines(number, e):
    year = e["year"]
    ndot = "%s.%08d" % ("-" if e["ndot"] < 0 else " ", round(abs(e["ndot"]) * 1e8))
    line1 = "1 %05dU %02d%03dA   %02d%012.8f %s %s %s 0 %4d" % (
        number, year % 100, number % 1000, year % 100, e["day"], ndot, exponent_field(0.0),
        exponent_field(e["bstar"]), number % 10000)
    line2 = "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%5d" % (
        number, e["i"], e["node"], round(e["e"] * 1e7), e["omega"], e["m"], e["n"], number % 100000)
    return line1 + str(checksum(line1)), line2 + str(checksum(line2))


def common(rng):
    year = rng.randint(1957, 2056)
    leap = year % 4 == 0
    return {"year": year, "day": rng.uniform(1.0, 366.0 if leap else 365.0) - 1e-8,
            "node": rng.uniform(0, 359.9999), "omega": rng.uniform(0, 359.9999), "m": rng.uniform(0, 359.9999),
            "ndot": rng.uniform(-1e-4, 1e-4), "bstar": 0.0, "i": rng.uniform(0, 180)}


def low_with_drag(rng):
    e = common(rng)
    e.update(n=rng.uniform(14.0, 16.5), e=0.0 if rng.random() < 0.1 else rng.uniform(0, 0.02),
             bstar=rng.choice([1, 1, 1, -1]) * 10 ** rng.uniform(-5.5, -2.3))
    return e


def eccentric(rng):
    e = common(rng)
    ecc = rng.uniform(0.1, 0.95)
    perigee = rng.uniform(1.02, 1.6)
    e.update(e=ecc, n=rev_per_day(perigee / (1 - ecc)), bstar=10 ** rng.uniform(-6, -3.5))
    return e


def deep_space(rng):
    e = common(rng)
    e.update(n=rng.uniform(0.3, 6.3), e=rng.uniform(0, 0.6), bstar=10 ** rng.uniform(-6, -4))
    return e


def half_day(rng):
    e = common(rng)
    e.update(n=rng.uniform(1.90, 2.11), e=rng.uniform(0.5, 0.75), bstar=10 ** rng.uniform(-6, -4),
             i=rng.choice([rng.uniform(55, 70), rng.uniform(0, 180)]))
    return e


def one_day(rng):
    e = common(rng)
    e.update(n=rng.uniform(0.85, 1.15), e=rng.uniform(0, 0.2), bstar=10 ** rng.uniform(-6, -4),
             i=rng.choice([rng.uniform(0, 20), rng.uniform(0, 180)]))
    return e


def retrograde_or_equatorial(rng):
    e = common(rng)
    # Around 0, the 3-degree and 0.2-rad (11.46-degree) thresholds of the
    # lunar-solar terms, retrograde, and near 180 degrees.
    band = rng.choice([(0, 0.5), (2.5, 3.5), (10.5, 12.5), (90, 180), (176.5, 180)])
    e.update(n=rng.choice([rng.uniform(0.9, 6.3), rng.uniform(6.5, 16.0)]), e=rng.uniform(0, 0.1),
             bstar=10 ** rng.uniform(-6, -3.5), i=rng.uniform(*band))
    return e


CLASSES = [low_with_drag, eccentric, deep_space, half_day, one_day, retrograde_or_equatorial]


def draw_sets():
    rng = random.Random(SEED)
    sets = []
    for draw in CLASSES:
        for _ in range(SETS_PER_CLASS):
            elements = draw(rng)
            lines = element_lines(len(sets) + 1, elements)
            days = DEEP_SPACE_DAYS if elements["n"] < MIN_PER_DAY / 225.0 else NEAR_EARTH_DAYS
            span = days * MIN_PER_DAY
            times = [-MIN_PER_DAY, 0.0, span] + [round(rng.uniform(-MIN_PER_DAY, span), 6)
                                                 for _ in range(TIMES_PER_SET - 3)]
            sets.append((draw.__name__, lines, times))
    return sets


class Sgp4AgainstPythonSgp4(unittest.TestCase):

    def test_random_sets_in_every_class_match_to_a_millimetre_with_the_same_errors(self):
        sets = draw_sets()
        text = "".join("%s\n%s\n%s\n" % (l1, l2, " ".join(repr(t) for t in times)) for _, (l1, l2), times in sets)
        result = subprocess.run([harness.program("sgp4_teme")], input=text.encode(), capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = iter(result.stdout.decode().splitlines())

        mismatches = []
        errors = Counter()
        states = Counter()
        resonances = Counter()
        worst_km = worst_km_per_s = 0.0
        for name, (l1, l2), times in sets:
            satellite = Satrec.twoline2rv(l1, l2, WGS72)
            resonances[name, satellite.method, satellite.irez] += 1
            for t in times:
                fields = next(out).split()
                self.assertEqual(float(fields[0]), t)
                error, r, v = satellite.sgp4_tsince(t)
                if error or fields[1] == "error":
                    errors[error] += 1
                    if fields[1:] != ["error", str(error)]:
                        mismatches.append((name, l1, l2, t, error, fields[1:]))
                    continue
                got = [float(x) for x in fields[1:]]
                dr = max(abs(a - b) for a, b in zip(got[:3], r))
                dv = max(abs(a - b) for a, b in zip(got[3:], v))
                worst_km, worst_km_per_s = max(worst_km, dr), max(worst_km_per_s, dv)
                if dr > 1e-6 or dv > 1e-6:
                    mismatches.append((name, l1, l2, t, dr, dv))
                states[name] += 1
        self.assertIsNone(next(out, None))
        print("\n%d sets, %d states, worst %.4f mm and %.4f mm/s; errors %s" % (
            len(sets), sum(states.values()), worst_km * 1e6, worst_km_per_s * 1e6, dict(errors)))
        self.assertEqual(mismatches[:10], [])

        # The draw reaches what it is for: states in every class, both
        # resonances, near-Earth and deep-space sets, and the model's errors.
        for draw in CLASSES:
            self.assertGreater(states[draw.__name__], SETS_PER_CLASS * TIMES_PER_SET // 2, draw.__name__)
        self.assertEqual(resonances["half_day", "d", 2], SETS_PER_CLASS)
        self.assertEqual(resonances["one_day", "d", 1], SETS_PER_CLASS)
        self.assertEqual(resonances["low_with_drag", "n", 0], SETS_PER_CLASS)
        self.assertGreater(resonances["eccentric", "n", 0], 0)
        self.assertGreater(resonances["eccentric", "d", 0], 0)
        self.assertGreater(errors[1], 0)
        self.assertGreater(errors[6], 0)


if __name__ == "__main__":
    unittest.main()
