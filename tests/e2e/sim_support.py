"""The receiver simulator (oncore_sim) for end-to-end tests: start it on a
pseudo-terminal, read its log, and talk to it from Python as the downloader
would (raw line, 4800 or 9600 baud, command frames)."""

import os
import select
import signal
import subprocess
import termios
import time
import tty

from harness import program

RATES = {4800: termios.B4800, 9600: termios.B9600, 19200: termios.B19200, 38400: termios.B38400}


class Simulator:
    """oncore_sim started with the given arguments and a log file; the
    terminal's path is in .path. Use as a context manager, or call stop()."""

    def __init__(self, args, log_path, time_limit=120, extra_env=None):
        self.log_path = log_path
        command = [program("oncore_sim"), "--log", log_path, "--time-limit", str(time_limit)] + list(args)
        env = dict(os.environ)
        if extra_env:
            env.update(extra_env)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.path = self.process.stdout.readline().decode().strip()
        if not self.path.startswith("/dev/"):
            self.process.kill()
            raise RuntimeError("oncore_sim did not start: " + self.process.stderr.read().decode())

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Ends the simulator with SIGTERM and returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=10)
        finally:
            self.process.stdout.close()
            self.process.stderr.close()

    def wait(self, timeout=20):
        return self.process.wait(timeout=timeout)

    def log(self):
        """The log as a list of (seconds, text) pairs."""
        entries = []
        if not os.path.exists(self.log_path):
            return entries
        with open(self.log_path, errors="replace") as f:
            for line in f:
                stamp, _, text = line.rstrip("\n").partition(" ")
                entries.append((float(stamp), text))
        return entries

    def log_texts(self):
        return [text for _, text in self.log()]

    def wait_for_log(self, prefix, timeout=20, occurrence=1):
        """Waits until the log holds `occurrence` lines that begin with
        `prefix`, and returns the last of them."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = [text for text in self.log_texts() if text.startswith(prefix)]
            if len(found) >= occurrence:
                return found[occurrence - 1]
            time.sleep(0.05)
        raise AssertionError("simulator log never showed %r:\n%s" % (prefix, "\n".join(self.log_texts())))


def open_port(path, rate=4800):
    """Opens the terminal raw at a rate, as a serial port would be."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    set_rate(fd, rate)
    return fd


def set_rate(fd, rate):
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = RATES[rate]
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def command_frame(text):
    """The bytes of a binary command: "@@", two letters, the parameter byte
    for a digit (9 gives 0xFF), the XOR checksum, CR LF."""
    body = bytearray(text[:2].encode())
    if len(text) > 2:
        digit = ord(text[2]) - ord("0")
        body.append(0xFF if digit == 9 else digit)
    checksum = 0
    for b in body:
        checksum ^= b
    return b"@@" + bytes(body) + bytes([checksum]) + b"\r\n"


def read_for(fd, seconds, until=None):
    """Reads what arrives within the given time, or until `until` bytes."""
    data = b""
    deadline = time.time() + seconds
    while time.time() < deadline and (until is None or len(data) < until):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.time()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except BlockingIOError:
            continue
        except OSError:
            break  # the other side hung up
        if not chunk:
            break
        data += chunk
    return data


def switch_to_binary(fd):
    """The downloader's switch: the NMEA command at 4800, then 9600."""
    os.write(fd, b"$PMOTG,FOR,0\r\n")
    time.sleep(0.2)
    set_rate(fd, 9600)
    time.sleep(0.1)
    termios.tcflush(fd, termios.TCIFLUSH)


def split_pages(data):
    """The 33-byte "@@Cb" messages in a byte stream, in order."""
    pages = []
    i = data.find(b"@@Cb")
    while i >= 0 and i + 33 <= len(data):
        pages.append(data[i:i + 33])
        i = data.find(b"@@Cb", i + 33)
    return pages
