"""The downloader's serial layer on a pseudo-terminal played by the receiver
simulator, driven by serial_probe: the rates the receiver sees, the line
settings, bytes kept over a re-open, flush, the exclusive open, the settings
put back on every way out, and a device that hangs up."""

import os
import shutil
import signal
import subprocess
import termios
import time
import unittest

from harness import ScratchTest, data, program
from sim_support import Simulator, command_frame

ALMANAC = data("yuma", "gpstk_week0819_2015-05.txt")
NMEA_SWITCH = "text=$PMOTG,FOR,0"
CJ = "send=" + command_frame("Cj").hex()
BE0 = "send=" + command_frame("Be0").hex()


def line_settings(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return termios.tcgetattr(fd)
    finally:
        os.close(fd)


def set_distinctive_settings(path):
    """Settings no serial layer would choose: cooked, echo, 38400, hang-up
    on close, software flow control."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        attrs = termios.tcgetattr(fd)
        attrs[0] |= termios.IXON | termios.ICRNL
        attrs[1] |= termios.OPOST | termios.ONLCR
        attrs[2] |= termios.HUPCL | termios.CREAD
        attrs[3] |= termios.ICANON | termios.ECHO | termios.ISIG
        attrs[4] = attrs[5] = termios.B38400
        attrs[6][termios.VMIN] = 5
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        return termios.tcgetattr(fd)
    finally:
        os.close(fd)


class SerialTest(ScratchTest):
    def setUp(self):
        super().setUp()
        # The simulator stays up while probes come and go.
        self.sim = Simulator(["--linger", "0", ALMANAC], self.path("sim.log"), time_limit=120)
        self.addCleanup(self.sim.stop)
        self.env = dict(os.environ, DOSTRUP_COM1=self.sim.path)

    def probe(self, *steps, timeout=60):
        return subprocess.run([program("serial_probe")] + list(steps), capture_output=True, env=self.env,
                              timeout=timeout, start_new_session=True)

    def holding_probe(self, *steps):
        process = subprocess.Popen([program("serial_probe")] + list(steps) + ["hold"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env,
                                   start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        line = process.stdout.readline()
        while line and line != b"holding\n":
            line = process.stdout.readline()
        if line != b"holding\n":
            process.kill()
            self.fail("serial_probe did not hold the port: " + process.stderr.read().decode())
        return process

    def finish(self, process):
        process.stdin.close()
        status = process.wait(timeout=20)
        process.stdout.close()
        process.stderr.close()
        return status

    def test_the_receiver_sees_the_rates_set_and_a_raw_line_without_hang_up(self):
        before = set_distinctive_settings(self.sim.path)
        self.sim.wait_for_log("line 38400")
        switched = self.probe("open=4800", NMEA_SWITCH, "wait=5", "close")
        self.assertEqual(switched.returncode, 0, switched.stderr)
        # Until the receiver has taken the switch it may still send NMEA;
        # what it sent before is dropped with the flush.
        self.sim.wait_for_log("nmea 4800 $PMOTG,FOR,0")
        done = self.probe("open=9600", "wait=5", "flush", CJ, "read=4:36")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(b"read 4040436a", done.stdout)
        texts = self.sim.log_texts()
        self.assertIn("nmea 4800 $PMOTG,FOR,0", texts)
        self.assertIn("frame 9600 40 40 43 6a 29 0d 0a Cj ok", texts)
        # The line as the receiver saw it from the moment the test set its
        # own settings: 4800, then 9600, raw 8N1 without hang-up on close.
        lines = [t for t in texts if t.startswith("line ")]
        first = next(i for i, t in enumerate(lines) if t.startswith("line 38400"))
        lines = lines[first:]
        rates = [t.split()[1] for t in lines]
        self.assertIn("4800", rates)
        self.assertIn("9600", rates)
        self.assertLess(rates.index("4800"), rates.index("9600"))
        for text in lines:
            if text.startswith("line 4800") or text.startswith("line 9600"):
                cflag = int(text.split()[3], 16)
                lflag = int(text.split()[9], 16)
                self.assertEqual(cflag & termios.CSIZE, termios.CS8, text)
                self.assertEqual(cflag & (termios.PARENB | termios.CSTOPB | termios.CRTSCTS | termios.HUPCL), 0, text)
                self.assertEqual(cflag & (termios.CLOCAL | termios.CREAD), termios.CLOCAL | termios.CREAD, text)
                self.assertEqual(lflag & (termios.ICANON | termios.ECHO | termios.ISIG), 0, text)
        # After the last close the device has the settings found before.
        self.assertEqual(line_settings(self.sim.path), before)

    def test_bytes_received_before_a_reopen_are_kept_and_flush_removes_them(self):
        done = self.probe("open=4800", "wait=25", "close", "available", "open=9600", "read=3:5",
                          "wait=25", "flush", "available", "wait=25", "available")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().split("\n"),
                         ["opened 4800", "closed", "available yes", "opened 9600", "read 244750",
                          "available no", "available yes", ""])

    def test_a_second_program_cannot_open_the_port_while_the_first_holds_it(self):
        first = self.holding_probe("open=4800")
        second = self.probe("open=9600")
        self.assertEqual(second.returncode, 1)
        self.assertEqual(second.stderr.decode(),
                         "fatal: Cannot open COM1 (%s): it is in use by another program\n" % self.sim.path)
        self.assertEqual(self.finish(first), 0)
        self.assertEqual(self.probe("open=9600").returncode, 0)

    def test_settings_are_put_back_on_every_way_out(self):
        for way in ("end", signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(way=str(way)):
                before = set_distinctive_settings(self.sim.path)
                process = self.holding_probe("open=4800", "close", "open=9600")
                self.assertNotEqual(line_settings(self.sim.path), before)
                if way == "end":
                    self.assertEqual(self.finish(process), 0)
                else:
                    process.send_signal(way)
                    self.assertEqual(self.finish(process), -way)
                self.assertEqual(line_settings(self.sim.path), before)

    def test_a_port_the_user_may_not_open_names_the_dialout_group(self):
        setpriv = shutil.which("setpriv")
        if os.geteuid() != 0 or not setpriv:
            self.skipTest("needs root and setpriv to run as another user")
        # A copy the other user can reach; the terminal is root's alone.
        os.chmod(self.dir, 0o755)
        probe = self.path("serial_probe")
        shutil.copyfile(program("serial_probe"), probe)
        os.chmod(probe, 0o755)
        done = subprocess.run([setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", probe, "open=4800"],
                              capture_output=True, env=self.env, timeout=60, start_new_session=True)
        if done.stderr.startswith(b"setpriv"):
            self.skipTest(done.stderr.decode())
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), "fatal: Cannot open COM1 (%s): Permission denied - is the user in "
                                               "the dialout group?\n" % self.sim.path)

    def test_the_modem_line_request_is_made(self):
        strace = shutil.which("strace")
        if not strace:
            self.skipTest("strace is not installed")
        done = subprocess.run([strace, "-f", "-qq", "-e", "trace=ioctl", program("serial_probe"), "open=4800",
                               "close"], capture_output=True, env=self.env, timeout=60, start_new_session=True)
        if b"PTRACE" in done.stderr.upper() and b"TIOCM" not in done.stderr:
            self.skipTest("strace cannot trace here: " + done.stderr.decode()[:200])
        self.assertEqual(done.returncode, 0, done.stderr)
        trace = done.stderr.decode()
        # DTR and RTS are cleared; a pseudo-terminal has no modem lines and
        # says so, which is not an error.
        self.assertRegex(trace, r"TIOCMBIC, \[TIOCM_DTR\|TIOCM_RTS\]\) = -1 (ENOTTY|EINVAL)")
        self.assertIn("TIOCEXCL", trace)
        self.assertIn("TIOCNXCL", trace)

    def test_a_device_that_hangs_up_mid_run_is_fatal(self):
        self.sim.stop()
        self.sim = Simulator(["--hangup-after", "3", ALMANAC], self.path("hangup.log"), time_limit=120)
        self.addCleanup(self.sim.stop)
        self.env["DOSTRUP_COM1"] = self.sim.path
        started = time.monotonic()
        done = self.probe("open=4800", NMEA_SWITCH, "wait=5", "close", "open=9600", "wait=10", BE0, "idle=900")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertEqual(done.stderr.decode(),
                         "fatal: COM1 (%s) hung up (the device was disconnected)\n" % self.sim.path)
        # It ends at the hang-up, not at the end of its 50-second wait.
        self.assertLess(time.monotonic() - started, 30)


if __name__ == "__main__":
    unittest.main()
