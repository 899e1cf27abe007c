"""Helpers for the wimbrell end-to-end tests: building sentences with their
checksum, installing the programs, reading YUMA records back."""

import os
import shutil

import harness

WORKED_EXAMPLE = "$GPALM,1,1,15,135,00,441D,4E,16BE,FD5E,A10C9F,4A2DA4,686E81,58CBE1,0A4,001*4C"

# The record the worked example decodes to, as wimbrell writes it (CR LF).
WORKED_EXAMPLE_RECORD = (
    b"\r\n"
    b"**wimbrell**   Week 135 almanac for PRN-15   **wimbrell**\r\n"
    b"ID:                         15\r\n"
    b"Health:                     000\r\n"
    b"Eccentricity:               8.3146095276E-03\r\n"
    b"Time of Applicability(s):   3.1948800000E+05\r\n"
    b"Orbital Inclination(rad):   9.7736387478E-01\r\n"
    b"Rate of Right Ascen(r/s):  -7.7031780111E-09\r\n"
    b"SQRT(A) (m^1/2):            5.1535776367E+03\r\n"
    b"Right Ascen at TOA(rad):    2.5631384604E+00\r\n"
    b"Argument of Perigee(rad):   1.8206089930E+00\r\n"
    b"Mean Anom(rad):             2.1793915947E+00\r\n"
    b"Af0(s):                     1.5640258789E-04\r\n"
    b"Af1(s/s):                   3.6379788071E-12\r\n"
    b"week:                       135\r\n"
)

# The first line of wimbrell's log (standard output without a terminal).
BANNER = b"\t\tWIMBRELL  - NMEA to YUMA format Conversion\n"

SANITIZER_MARKS = (b"AddressSanitizer", b"runtime error", b"LeakSanitizer", b"UndefinedBehaviorSanitizer")


def checksum(body):
    """XOR of the characters after "$" (body starts with "$", ends before "*")."""
    value = 0
    for c in body[1:].encode("latin-1"):
        value ^= c
    return value


def sentence(prn=15, week="135", fields=None, name="$GPALM", total="1", number="1"):
    """A "$GPALM" sentence with a right checksum. fields are fields 5..15;
    by default those of the worked example."""
    if fields is None:
        fields = WORKED_EXAMPLE.split("*")[0].split(",")[5:]
    return signed(",".join([name, total, number, str(prn), str(week)] + list(fields)))


def signed(body):
    """body followed by its right checksum."""
    return "%s*%02X" % (body, checksum(body))


def with_bad_checksum(line):
    body, received = line.split("*")
    return "%s*%02X" % (body, (int(received, 16) + 1) & 0xFF)


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def records(yuma_bytes):
    """The records of a YUMA file written by wimbrell: a list of (header,
    {label: value text}) in file order."""
    found = []
    for block in yuma_bytes.decode("latin-1").split("\r\n\r\n"):
        lines = [line for line in block.split("\r\n") if line]
        if not lines:
            continue
        values = {}
        for line in lines[1:]:
            label, _, value = line.partition(":")
            values[label] = value.strip()
        found.append((lines[0], values))
    return found


class WimbrellTest(harness.ScratchTest):
    """A scratch directory with wimbrell in it (and kelbrin when asked)."""

    def install(self, *names):
        self.install_programs("wimbrell", *names)

    def put_nmea(self, content, name="nmea.txt"):
        self.put(name, content)

    def run_wimbrell(self, clock=None, cwd=None, program=None, env=None):
        result = harness.run([program or self.path("wimbrell")], cwd=cwd or self.dir, clock=clock, env=env)
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, result.stderr, result.stderr.decode("latin-1", "replace"))
        return result

    def assertHandOverFailed(self, result, converter_dir=None):
        """Status 255 and one line on standard error naming the converter
        beside wimbrell and the reason."""
        self.assertEqual(result.returncode, 255, result.stdout)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(os.path.join(os.path.realpath(converter_dir or self.dir), "kelbrin"), lines[0])
        self.assertRegex(lines[0], r": \S.*")

    def assertQuit(self, result, message):
        """Ended through the error routine with this message: the failure
        lines are all that standard error holds, and none of them is on
        standard output."""
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(result.stderr, b"Error ---> " + message + b"\nPress any key to quit\n")
        self.assertNotIn(b"Error", result.stdout)

    def yuma_files(self):
        return sorted(name for name in os.listdir(self.dir) if name.upper().startswith("YUMA"))


def fake_converter(directory, status=7):
    """A stand-in for kelbrin that records its arguments and environment and
    ends with `status`."""
    path = os.path.join(directory, "kelbrin")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > converter_arguments\n"
                "printf '%s' \"$WIMBRELL_E2E_MARK\" > converter_environment\n"
                "exit " + str(status) + "\n")
    os.chmod(path, 0o755)
    return path


def copy_program(name, directory):
    target = os.path.join(directory, name)
    shutil.copyfile(harness.program(name), target)
    os.chmod(target, 0o755)
    return target
