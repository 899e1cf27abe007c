"""kelbrin's progress line: a run that fits for more than two seconds shows
"Fitting: N of M satellites" on a terminal, rewritten in place, and a pipe
gets none of it. The runs are slowed by libfaketime: its clocks, the
monotonic one included, run forty times as fast as real time, so that a
station day's fits of well under a second take many seconds of the clock
kelbrin reads."""

import os
import re
import subprocess
import unittest

import harness
from test_kelbrin import KelbrinTest

STATION_DAY = "ESBC00DNK_R_20201770000_01D_MN.rnx.gz"  # every system, 2020-06-25
FAST_CLOCK = ["faketime", "-f", "+0 x40"]
PROGRESS = re.compile(rb"\rFitting: (\d+) of (\d+) satellites")


class ProgressLine(KelbrinTest):

    def test_a_long_run_on_a_terminal_counts_its_satellites(self):
        self.copy_in(harness.data("rinex", STATION_DAY), STATION_DAY)
        harness.clear_faketime_leftovers()
        command = " ".join(harness.shell_quote(a) for a in FAST_CLOCK + [harness.program("kelbrin"), STATION_DAY])
        screen = harness.Tmux(["sh", "-c", "sleep 1; exec " + command], self.dir, width=100)
        self.addCleanup(screen.close)
        raw_file = os.path.join(self.dir, ".raw")
        subprocess.run(["tmux", "-L", screen.socket, "pipe-pane", "-t", screen.name, "-o",
                        "cat >> " + harness.shell_quote(raw_file)], check=True)
        self.assertEqual(screen.exit_status(timeout=120), 0)
        with open(raw_file, "rb") as f:
            raw = f.read()
        counts = [(int(done), int(all)) for done, all in PROGRESS.findall(raw)]
        self.assertTrue(counts, raw[-2000:])
        done, all = counts[-1]
        self.assertEqual(done, all)
        self.assertGreater(all, 100)
        # Counted up, one row rewritten: the line ends once, after the last count.
        self.assertEqual([d for d, _ in counts], sorted(d for d, _ in counts))
        last = raw.rindex(b"\rFitting: ")
        self.assertEqual(raw[last:].count(b"\rFitting: "), 1)
        self.assertTrue(os.path.exists(self.path("GPS.TLE")))

    def test_a_pipe_gets_no_progress(self):
        self.copy_in(harness.data("rinex", STATION_DAY), STATION_DAY)
        harness.clear_faketime_leftovers()
        result = subprocess.run(["setsid", "-w"] + FAST_CLOCK + [harness.program("kelbrin"), STATION_DAY],
                                cwd=self.dir, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"Fitting:", result.stdout + result.stderr)
        self.assertIn(b"satellites fitted", result.stdout)


if __name__ == "__main__":
    unittest.main()
