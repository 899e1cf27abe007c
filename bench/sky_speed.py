#!/usr/bin/python3
"""gnss-sky's speed: 150 element sets over 24 hours at a one-minute step,
that is 1441 rows of 150 satellites (216,150 positions with their azimuth,
elevation, range and each row's DOP), plus the passes, in one process. Prints
the CPU time (user + system) of the whole process, the best of five runs; the
budget is 0.3 s.

The sets are the public catalogue's GPS sets of 2020-12-21
(tests/data/tle), each copied under the names of six systems with its node
and mean anomaly turned, so that 150 distinct satellites fill the sky.

    bench/sky_speed.py [build/bin]
"""

import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin"))
SOURCE = os.path.join(HERE, "..", "tests", "data", "tle", "gps-ops_2020-12-21.txt")
BUDGET_S = 0.3
SYSTEMS = [("GPS", 32), ("GLO", 24), ("GAL", 30), ("BDS", 46), ("QZS", 9), ("IRN", 9)]  # 150 in all


def checksum(line):
    return str(sum(int(c) if c.isdigit() else 1 if c == "-" else 0 for c in line[:68]) % 10)


def sets_text():
    with open(SOURCE) as f:
        lines = [line.rstrip("\n") for line in f]
    base = [(lines[i + 1], lines[i + 2]) for i in range(0, len(lines) - 2, 3) if lines[i + 1].startswith("1 ")]
    out, k = [], 0
    for label, count in SYSTEMS:
        for number in range(1, count + 1):
            line1, line2 = base[k % len(base)]
            node = (float(line2[17:25]) + 37.0 * k) % 360
            anomaly = (float(line2[43:51]) + 53.0 * k) % 360
            line2 = line2[:17] + "%8.4f" % node + line2[25:43] + "%8.4f" % anomaly + line2[51:68]
            out += ["%s PRN=%02d" % (label, number), line1[:68] + checksum(line1), line2 + checksum(line2)]
            k += 1
    return "\n".join(out) + "\n"


def cpu_of_one_run(path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([os.path.join(BIN, "gnss-sky"), path, "--site", "52.0,4.4,10", "--at", "2020-12-21T00:00:00Z",
                    "--hours", "24", "--step", "1", "--mask", "5"], stdout=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "sets.tle")
        with open(path, "w") as f:
            f.write(sets_text())
        best = min(cpu_of_one_run(path) for _ in range(5))
    print("gnss-sky, 150 sets, 24 h at 1 min (216150 positions, DOP, passes): %.3f s CPU (budget %.1f s)"
          % (best, BUDGET_S))
    return 0 if best <= BUDGET_S else 1


if __name__ == "__main__":
    sys.exit(main())
