"""gnss-station end to end: the real program against the u-blox simulator
(ubx_sim) on a pseudo-terminal and a watched folder, asked over HTTP on a
free port of the loopback, in scratch directories."""

import glob
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.request

import harness
from harness import ScratchTest, data
import dostrup_support as ds
import ubx_support as ux

M8T_LOG = data("ubx", "gpsd_ublox-ned-m8t-sbfrx3.log")
# Of its 165 subframes, those that come before the rate is set are not sent.
SUBFRAMES_SENT_AT_LEAST = 150
SPEED = "100"
SETS_URL = "/gp.php?GROUP=gnss&FORMAT=tle"


def three_line_sets(text):
    """{name: (line 1, line 2)} of a text of three-line sets."""
    lines = [line for line in text.replace("\r", "").replace("\x1a", "").split("\n") if line]
    sets = {}
    for i in range(0, len(lines) - 2, 3):
        assert lines[i + 1].startswith("1 ") and lines[i + 2].startswith("2 "), lines[i:i + 3]
        sets[lines[i].rstrip()] = (lines[i + 1], lines[i + 2])
    assert len(lines) % 3 == 0, "not whole sets: %d lines" % len(lines)
    return sets


def wait_until(condition, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError("not within %g s: %s" % (timeout, what() if callable(what) else what))


def subframes_sent(receiver):
    return receiver.log().count(" send RXM-SFRBX")


class Station:
    """One gnss-station run, its log on a file, its port read from it."""

    def __init__(self, workdir, args, state="state"):
        self.dir = workdir
        self.state = os.path.join(workdir, state) if state else None
        if self.state:
            os.makedirs(self.state, exist_ok=True)
        runs = len(glob.glob(os.path.join(workdir, "station-*.err")))
        self.log_path = os.path.join(workdir, "station-%d.err" % (runs + 1))
        command = [harness.program("gnss-station"), "--listen", "127.0.0.1:0", "--refit-every", "1",
                   "--config", os.devnull] + list(args)
        if self.state:
            command += ["--state", self.state]
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(command, cwd=workdir, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=log)
        self.port = None

        def serving():
            found = re.search(r"serving on \S+ \(port (\d+)\)", self.log())
            if found:
                self.port = int(found.group(1))
            assert self.process.poll() is None, "gnss-station ended: " + self.log()
            return self.port is not None
        wait_until(serving, 20, "gnss-station serving")

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def get(self, path):
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (self.port, path), timeout=10) as answer:
            return answer.status, answer.read().decode("ascii")

    def sets(self):
        status, body = self.get(SETS_URL)
        assert status == 200, status
        return three_line_sets(body)

    def wait_for_log(self, pattern, timeout=30, count=1):
        wait_until(lambda: len(re.findall(pattern, self.log())) >= count, timeout,
                   "%r in the log:\n%s" % (pattern, self.log()))

    def stop(self, signal_number=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(signal_number)
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise


def kelbrin_sets(directory, source):
    """The sets kelbrin writes for a file, run in a folder of its own."""
    os.makedirs(directory)
    shutil.copyfile(source, os.path.join(directory, os.path.basename(source)))
    result = harness.run([harness.program("kelbrin"), os.path.basename(source)], cwd=directory, timeout=120)
    assert result.returncode in (0, 1), result.stdout
    with open(os.path.join(directory, "GPS.TLE"), "rb") as f:
        return three_line_sets(f.read().decode("ascii"))


class StationTest(ScratchTest):
    def receiver(self, *args, name="sim"):
        workdir = self.path(name)
        os.makedirs(workdir, exist_ok=True)
        receiver = ds.Receiver(workdir, "--speed", SPEED, *args, M8T_LOG, program="ubx_sim")
        self.addCleanup(receiver.stop)
        return receiver

    def station(self, *args, **kwargs):
        station = Station(self.dir, args, **kwargs)
        self.addCleanup(station.stop, signal.SIGKILL)
        return station

    def replay_whole_log(self):
        """A station that has heard the whole log and refitted from it."""
        receiver = self.receiver()
        station = self.station("--ubx", "--device", receiver.path)
        sent = [0]

        def replayed():
            now = subframes_sent(receiver)
            done, sent[0] = now == sent[0] and now >= SUBFRAMES_SENT_AT_LEAST, now
            return done
        wait_until(lambda: replayed() or time.sleep(2), 90, "the whole log replayed")
        # The last messages taken and refitted from (--refit-every 1).
        captured = os.path.join(station.state, "capture.ubx")
        last = [None]

        def settled():
            now = (os.path.getmtime(captured), station.log().count("refitted")) if os.path.exists(captured) else None
            same, last[0] = now == last[0], now
            return same
        time.sleep(2)
        wait_until(settled, 20, "the refits settled")
        return receiver, station


class ServedSets(StationTest):
    def test_sets_are_kelbrins_of_its_own_capture_and_sigterm_puts_the_rate_back(self):
        receiver, station = self.replay_whole_log()
        served = station.sets()
        capture = os.path.join(station.state, "capture.ubx")
        expected = kelbrin_sets(self.path("kelbrin"), capture)
        self.assertGreaterEqual(len(expected), 30)
        self.assertEqual(served, expected)
        # Only the subframes are kept, and no repeat: the capture is no
        # bigger than the log it came from.
        self.assertLessEqual(os.path.getsize(capture), os.path.getsize(M8T_LOG))
        # A tracker's library updates from the URL: Skyfield's loader.
        from skyfield.api import Loader
        loaded = Loader(self.path("skyfield")).tle_file("http://127.0.0.1:%d%s" % (station.port, SETS_URL),
                                                         filename="gnss.txt")
        self.assertEqual(sorted(s.name for s in loaded), sorted(served))
        self.assertEqual(sorted(s.model.satnum for s in loaded),
                         sorted(int(line1[2:7]) for line1, _ in served.values()))

        self.assertEqual(station.stop(signal.SIGTERM), 0)
        time.sleep(0.3)
        rates = [line.split()[3:9] for line in receiver.log().splitlines() if " rates RXM-SFRBX " in line]
        self.assertIn("1", rates[-2])
        self.assertEqual(rates[-1], ["0"] * 6)
        self.assertIn("its output rate is back as it was", station.log())
        with open(os.path.join(station.state, "state.txt")) as f:
            state = f.read()
        self.assertTrue(state.startswith("gnss-station state 1\n") and state.endswith("end\n"))
        self.assertEqual(state.count("\nset "), len(served))

    def test_state_survives_a_restart_and_a_damaged_one_is_set_aside(self):
        _, station = self.replay_whole_log()
        served = station.sets()
        self.assertEqual(station.stop(signal.SIGINT), 0)
        os.makedirs(self.path("drop"))

        again = self.station("--watch", self.path("drop"))
        self.assertEqual(again.sets(), served)
        self.assertEqual(again.stop(), 0)

        state = os.path.join(again.state, "state.txt")
        with open(state, "r+b") as f:
            f.truncate(os.path.getsize(state) // 2)
        clean = self.station("--watch", self.path("drop"))
        self.assertEqual(clean.sets(), {})
        aside = glob.glob(state + ".damaged-*")
        self.assertEqual(len(aside), 1)
        self.assertEqual(len(re.findall("is damaged: set aside as " + re.escape(aside[0]), clean.log())), 1)
        self.assertEqual(clean.stop(), 0)


class ReceiverTrouble(StationTest):
    def test_unplugged_and_replugged(self):
        first = self.receiver("--hang-up-after", "60")
        device = self.path("ttyACM0")
        os.symlink(first.path, device)
        station = self.station("--ubx", "--device", device)
        station.wait_for_log(r"receiver \S+: \S+ hung up \(the device was disconnected\)")
        wait_until(lambda: station.sets(), 10, "sets served")
        held = station.sets()
        # Unplugged for a while: the reopening fails a few times, said once.
        time.sleep(4)
        self.assertEqual(station.sets(), held)
        self.assertEqual(len(re.findall(r"receiver \S+: ", station.log().split("hung up")[1])), 0)

        second = self.receiver(name="sim2")
        os.symlink(second.path, device + ".new")
        os.replace(device + ".new", device)
        station.wait_for_log(r"connected, CFG-MSG", timeout=70, count=2)
        wait_until(lambda: subframes_sent(second) > 80, 60, "the replugged receiver sending")
        self.assertEqual(station.log().count("hung up"), 1)
        self.assertEqual(station.stop(), 0)
        time.sleep(0.3)
        rates = [line.split()[3:9] for line in second.log().splitlines() if " rates RXM-SFRBX " in line]
        self.assertEqual(rates[-1], ["0"] * 6)

    def test_a_silent_receiver_is_said_once_and_the_sets_stay(self):
        receiver = self.receiver("--silent-after", "60")
        station = self.station("--ubx", "--device", receiver.path)
        station.wait_for_log(r"nothing came for 20 s; reopening", timeout=60)
        held = station.sets()
        self.assertGreater(len(held), 10)
        # Reopened, the receiver still answers nothing: no second line.
        time.sleep(8)
        self.assertEqual(len(re.findall(r"receiver \S+: (?!connected)", station.log())), 1)
        self.assertEqual(station.sets(), held)
        self.assertEqual(station.stop(), 0)

    def test_a_state_folder_that_takes_no_file_is_said_once_and_serving_goes_on(self):
        receiver = self.receiver()
        station = self.station("--ubx", "--device", receiver.path)
        wait_until(lambda: subframes_sent(receiver) >= 20, 60, "20 subframes")
        # Gone at once (a removal could race the station's own writes in it).
        os.rename(station.state, station.state + ".gone")
        wait_until(lambda: subframes_sent(receiver) >= 60, 60, "60 subframes")
        station.wait_for_log(r"cannot write \S+capture.ubx: No such file or directory")
        self.assertGreater(len(station.sets()), 5)  # the sets from before, still served
        self.assertEqual(station.stop(), 0)
        log = station.log()
        self.assertEqual(len(re.findall(r"cannot write \S+capture.ubx", log)), 1)
        self.assertEqual(len(re.findall(r"cannot write the state \S+: No such file or directory; serving goes on",
                                        log)), 1)

    def test_garbage_on_the_line_is_skipped(self):
        """A receiver played here: it answers the link's questions, then sends
        the log's subframes with garbage between them (bytes of no message,
        a sync pair, a frame with a wrong checksum)."""
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        device = os.ttyname(slave)
        station = self.station("--ubx", "--device", device)
        os.close(slave)
        with open(M8T_LOG, "rb") as f:
            subframes = [ux.frame(c, i, p) for _, c, i, p in ux.frames(f.read()) if (c, i) == (0x02, 0x13)]
        mon_ver = (b"ROM CORE 3.01 (107888)".ljust(30, b"\0") + b"00080000".ljust(10, b"\0") +
                   b"PROTVER=18.00".ljust(30, b"\0"))
        rng = random.Random(36)
        pending, taken, answered = b"", 0, 0

        def answer():
            nonlocal pending, taken, answered
            if select.select([master], [], [], 0.01)[0]:
                pending += os.read(master, 4096)
            for _, c, i, payload in ux.frames(pending):
                if (c, i) == (0x0A, 0x04):
                    os.write(master, ux.frame(0x0A, 0x04, mon_ver))
                elif (c, i) == (0x06, 0x01) and len(payload) == 2:
                    os.write(master, ux.frame(0x06, 0x01, payload + bytes(6)) + ux.frame(0x05, 0x01, b"\x06\x01"))
                elif (c, i) == (0x06, 0x01):
                    os.write(master, ux.frame(0x05, 0x01, b"\x06\x01"))
                answered += 1
            found = ux.frames(pending)
            if found:
                at, _, _, payload = found[-1]
                pending = pending[at + 8 + len(payload):]
        wait_until(lambda: answer() or "connected, CFG-MSG" in station.log(), 20, "the link set up")
        bad = bytearray(subframes[0])
        bad[-1] ^= 0xFF
        for subframe in subframes:
            garbage = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40)))
            os.write(master, garbage + rng.choice([b"", b"\xb5\x62", bytes(bad)]) + subframe)
            answer()
            time.sleep(0.005)
        # A sync pair begun waits for the length it states (up to 8 KB): a
        # receiver goes on sending, and so does this one.
        for _ in range(10):
            os.write(master, bytes(1000))
            time.sleep(0.01)
        captured = os.path.join(station.state, "capture.ubx")
        expected_count = [None]

        def settled():
            answer()
            sets = station.sets()
            same, expected_count[0] = sets == expected_count[0], sets
            return same and len(sets) >= 30
        time.sleep(3)
        wait_until(lambda: settled() or time.sleep(1), 30, lambda: "the refits settled:\n" + station.log())
        with open(captured, "rb") as f:
            capture = f.read()
        kept = [ux.frame(c, i, p) for _, c, i, p in ux.frames(capture)]
        self.assertEqual(b"".join(kept), capture)  # nothing but whole messages
        self.assertTrue(set(kept) <= set(subframes))
        self.assertEqual(station.sets(), kelbrin_sets(self.path("kelbrin"), captured))
        self.assertNotIn("hung up", station.log())
        self.assertEqual(station.stop(), 0)


class WatchedFolder(StationTest):
    def test_a_rinex_file_dropped_in_gives_its_sets(self):
        drop = self.path("drop")
        os.makedirs(drop)
        station = self.station("--watch", drop)
        self.assertEqual(station.sets(), {})
        source = data("rinex", "navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz")
        # Written under a hidden name and moved in whole, as a cron job does.
        shutil.copyfile(source, os.path.join(drop, ".part"))
        os.rename(os.path.join(drop, ".part"), os.path.join(drop, "KMS3.rnx.gz"))
        station.wait_for_log(r"watch/KMS3.rnx.gz: RINEX file, \d+ sets")
        expected = kelbrin_sets(self.path("kelbrin"), source)
        self.assertGreater(len(expected), 50)
        self.assertEqual(station.sets(), expected)
        # Something that is no navigation file: a line, and nothing changes.
        with open(os.path.join(drop, "notes.bin"), "wb") as f:
            f.write(bytes(range(256)) * 4)
        station.wait_for_log(r"watch/notes.bin: not a navigation or almanac file")
        self.assertEqual(station.sets(), expected)
        self.assertEqual(station.stop(), 0)

    def test_sighup_reads_the_configuration_again(self):
        first, second = self.path("first"), self.path("second")
        os.makedirs(first)
        os.makedirs(second)
        config = self.path("station.conf")
        with open(config, "w") as f:
            f.write("# the first folder\nwatch = %s\n" % first)
        station = self.station("--config", config)
        station.wait_for_log("watching " + re.escape(first))
        with open(config, "w") as f:
            f.write("watch = %s  # moved\nsite = 55.7, 12.5, 30\n" % second)
        station.process.send_signal(signal.SIGHUP)
        station.wait_for_log("SIGHUP: configuration read again")
        shutil.copyfile(data("rinex", "brdc1150_prn02_05_13.17n"), os.path.join(second, "brdc1150.17n"))
        station.wait_for_log(r"watch/brdc1150.17n: RINEX file, 3 sets")
        self.assertEqual(sorted(station.sets()), ["GPS PRN=02", "GPS PRN=05", "GPS PRN=13"])
        # A configuration refused: a line, and the station goes on as it was.
        with open(config, "w") as f:
            f.write("watch %s\n" % first)
        station.process.send_signal(signal.SIGHUP)
        station.wait_for_log("SIGHUP: the configuration is refused, nothing changed: .*line 1")
        self.assertEqual(len(station.sets()), 3)
        self.assertEqual(station.stop(), 0)


class CommandLine(ScratchTest):
    """A wrong command line or setting ends the program at once with one
    line and status 2, before anything starts; --help and --version end it
    with status 0."""

    def test_wrong_lines_and_settings_each_get_their_line_and_status_2(self):
        self.put("station.conf", "# the station\nport = 80\n")
        quiet = ["--config", os.devnull]
        cases = [
            (quiet + ["--bogus"], "unknown option '--bogus' (see gnss-station --help)"),
            (quiet + ["--watch", ".", "--device"], "option '--device' needs a value (see gnss-station --help)"),
            (quiet + ["--ubx=yes"], "option '--ubx' takes no value (see gnss-station --help)"),
            (quiet + ["--watch", ".", "drop"], "unexpected argument \"drop\" (see gnss-station --help)"),
            (quiet + ["--ubx", "--baud", "fast"], "baud: \"fast\" is not a baud rate"),
            (quiet + ["--watch", ".", "--site", "91,10"], "site 91,10: the latitude 91 is outside -90 to 90 degrees"),
            (quiet + ["--device", "/dev/null"], "no source: give --ubx --device PATH, --watch DIR, or both"),
            (["--watch", ".", "--config", "missing.conf"], "cannot read the configuration missing.conf"),
            (["--watch", ".", "--config", "station.conf"],
             "station.conf: line 2: \"port = 80\" is not a known key = value"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                result = harness.run([harness.program("gnss-station")] + args, self.dir, timeout=20)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr.decode(), "gnss-station: %s\n" % line)

    def test_help_and_version(self):
        for args, start in ((["--help"], "Usage: gnss-station [--ubx --device PATH"), (["-h"], "Usage: gnss-station"),
                            (["--version"], "gnss-station (")):
            with self.subTest(args=args):
                result = harness.run([harness.program("gnss-station")] + args, self.dir, timeout=20)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertTrue(result.stdout.decode().startswith(start), result.stdout)
        usage = harness.run([harness.program("gnss-station"), "--help"], self.dir).stdout.decode()
        for option in ("--ubx", "--device PATH", "--baud N", "--watch DIR", "--state DIR", "--listen ADDR:PORT",
                       "--site LAT,LON[,H]", "--refit-every S", "--config FILE"):
            self.assertIn("\n  " + option + " ", usage)


class ServiceUnit(unittest.TestCase):
    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd-analyze is not installed")
    def test_the_unit_verifies(self):
        source = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "gnss-station.service")
        with open(source) as f:
            unit = f.read()
        self.assertIn("ExecStart=/usr/bin/gnss-station --config /etc/gnss-station.conf --state ${STATE_DIRECTORY}",
                      unit)
        for line in ("DynamicUser=yes", "SupplementaryGroups=dialout", "ProtectSystem=strict",
                     "StateDirectory=gnss-station", "Restart=on-failure"):
            self.assertIn("\n" + line + "\n", unit)
        # The installed program and page are not there: the built one stands in.
        unit = unit.replace("/usr/bin/gnss-station", harness.program("gnss-station"))
        unit = unit.replace("Documentation=man:gnss-station(1)\n", "")
        directory = tempfile.mkdtemp(prefix="e2e_unit_")
        self.addCleanup(shutil.rmtree, directory, True)
        path = os.path.join(directory, "gnss-station.service")
        with open(path, "w") as f:
            f.write(unit)
        result = subprocess.run(["systemd-analyze", "verify", path], capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr.strip()), (0, ""))


if __name__ == "__main__":
    unittest.main()
