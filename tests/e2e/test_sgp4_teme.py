"""sgp4_teme as the accuracy benchmark meets it: element sets and minutes on
standard input, TEME states on standard output, compared with python3-sgp4
(improved mode, WGS-72) to 1 mm and 1 mm/s."""

import subprocess
import unittest

from sgp4.api import WGS72, Satrec

import harness

# Catalogue numbers of the verification set, one of each kind: near Earth
# (5), half-day resonance (9880), one-day resonance (14128), low-inclination
# Lyddane choice (4632), and one that decays (28872).
VERIFICATION_SETS = ["00005", "09880", "14128", "04632", "28872"]
MINUTES = [0.0, -720.0, 1.5, 55.0, 359.25, 1440.0, 2880.0, 10080.0]


def verification_lines():
    with open(harness.data("sgp4", "SGP4-VER.TLE")) as f:
        lines = [line.rstrip("\n") for line in f]
    sets = {}
    for i, line in enumerate(lines):
        if line.startswith("1 ") and line[2:7] not in sets:
            sets[line[2:7]] = (line[:69], lines[i + 1][:69])
    return [sets[n] for n in VERIFICATION_SETS]


def gps_lines():
    with open(harness.data("tle", "gps-ops_2020-12-21.txt")) as f:
        lines = [line.rstrip() for line in f]
    return [(lines[i + 1], lines[i + 2]) for i in range(0, 9, 3)]


class Sgp4Teme(harness.ScratchTest):

    def run_program(self, text):
        return subprocess.run([harness.program("sgp4_teme")], input=text.encode(), capture_output=True, timeout=60)

    def test_states_match_python_sgp4_to_a_millimetre(self):
        pairs = verification_lines() + gps_lines()
        text = "".join("%s\n%s\n%s\n" % (l1, l2, " ".join(repr(m) for m in MINUTES)) for l1, l2 in pairs)
        result = self.run_program(text)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        out = result.stdout.decode().splitlines()
        self.assertEqual(len(out), len(pairs) * len(MINUTES))

        errors = 0
        for k, (l1, l2) in enumerate(pairs):
            satellite = Satrec.twoline2rv(l1, l2, WGS72)
            for j, minutes in enumerate(MINUTES):
                fields = out[k * len(MINUTES) + j].split()
                with self.subTest(set=l1[2:7], minutes=minutes):
                    self.assertEqual(fields[0], repr(minutes))
                    error, r, v = satellite.sgp4_tsince(minutes)
                    if error:
                        errors += 1
                        self.assertEqual(fields[1:], ["error", str(error)])
                        continue
                    self.assertEqual(len(fields), 7)
                    for got, want in zip(fields[1:], list(r) + list(v)):
                        self.assertAlmostEqual(float(got), want, delta=1e-6)
                        self.assertRegex(got, r"^-?\d+\.\d{9}$")
        # 28872 lies below the Earth's surface at 55, 1440, 2880 and 10080
        # minutes: the error lines were met, not skipped.
        self.assertEqual(errors, 4)

    def test_a_block_that_does_not_read_ends_with_status_2_naming_the_reader_error(self):
        (l1, l2), (m1, m2) = gps_lines()[:2]
        bad = m1[:68] + str((int(m1[68]) + 1) % 10)
        result = self.run_program("%s\n%s\n0\n%s\n%s\n0\n" % (l1, l2, bad, m2))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stdout.decode().splitlines()), 1)
        self.assertEqual(result.stderr.decode(),
                         "sgp4_teme: input line 4: line 1, checksum: is %s, the line sums to %s\n" % (bad[68], m1[68]))

    def test_minutes_that_are_no_number_or_a_block_cut_short_end_with_status_2(self):
        (l1, l2), = gps_lines()[:1]
        for text, message in [("%s\n%s\n0 ten\n" % (l1, l2), 'input line 3: "ten" is not a number of minutes'),
                              ("%s\n%s\n0 nan\n" % (l1, l2), 'input line 3: "nan" is not a number of minutes'),
                              ("%s\n%s\n" % (l1, l2), "input line 1: a block needs element line 1, element line 2 "
                               "and a line of minutes")]:
            with self.subTest(message=message):
                result = self.run_program(text)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(), "sgp4_teme: " + message + "\n")


if __name__ == "__main__":
    unittest.main()
