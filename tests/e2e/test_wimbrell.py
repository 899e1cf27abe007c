"""wimbrell as a user meets it: the real program in a scratch directory with
an NMEA capture as nmea.txt, the YUMA file it writes, its messages, its exit
status and the hand-over to the converter beside it."""

import os
import random
import subprocess
import time
import unittest

import harness
from wimbrell_support import (BANNER, WORKED_EXAMPLE, WORKED_EXAMPLE_RECORD, WimbrellTest, copy_program, crlf,
                              fake_converter, records, sentence, signed, with_bad_checksum)

# A 2021 date at which kelbrin resolves week 98 to GPS week 2146.
CLOCK_2021 = "2021-03-01 12:00:00"


class WorkedExample(WimbrellTest):

    def test_record_lines_and_messages_byte_for_byte(self):
        self.install()
        self.put_nmea(crlf(WORKED_EXAMPLE))
        result = self.run_wimbrell()
        self.assertHandOverFailed(result)
        self.assertEqual(self.yuma_files(), ["YUMA135.TXT"])
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)
        self.assertEqual(result.stdout, BANNER +
                         b"Orbital data for 1 Satellites found.\n"
                         b"Output Almanac file < YUMA135.TXT >\n")

    def test_capture_found_without_regard_to_case_and_with_bare_line_feeds(self):
        self.install()
        self.put_nmea((WORKED_EXAMPLE + "\n").encode(), name="NMEA.TXT")
        self.assertHandOverFailed(self.run_wimbrell())
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)


class HandOver(WimbrellTest):

    def test_converter_receives_the_week_and_its_status_is_the_runs(self):
        self.install()
        fake_converter(self.dir, status=7)
        self.put_nmea(crlf(WORKED_EXAMPLE))
        env = dict(os.environ, WIMBRELL_E2E_MARK="passed on")
        result = self.run_wimbrell(env=env)
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertEqual(self.read("converter_arguments"), b"135\n")
        self.assertEqual(self.read("converter_environment"), b"passed on")
        self.assertEqual(result.stderr, b"")

    def test_converter_that_cannot_be_run(self):
        self.install()
        self.put_nmea(crlf(WORKED_EXAMPLE))
        self.put("kelbrin", "#!/bin/sh\nexit 0\n")
        os.chmod(self.path("kelbrin"), 0o644)
        result = self.run_wimbrell()
        self.assertHandOverFailed(result)
        self.assertIn("Permission denied", result.stderr.decode())
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)

    def test_a_kelbrin_in_the_working_directory_is_never_run(self):
        program_dir = os.path.join(self.dir, "programs")
        work_dir = os.path.join(self.dir, "data")
        os.mkdir(program_dir)
        os.mkdir(work_dir)
        wimbrell = copy_program("wimbrell", program_dir)
        fake_converter(work_dir)
        with open(os.path.join(work_dir, "nmea.txt"), "wb") as f:
            f.write(crlf(WORKED_EXAMPLE))
        result = self.run_wimbrell(cwd=work_dir, program=wimbrell)
        self.assertHandOverFailed(result, converter_dir=program_dir)
        self.assertFalse(os.path.exists(os.path.join(work_dir, "converter_arguments")))
        self.assertTrue(os.path.exists(os.path.join(work_dir, "YUMA135.TXT")))


class ReceiverWeeks(WimbrellTest):
    """Full GPS weeks from receivers become the week modulo 1024."""

    def test_manual_examples_in_one_run(self):
        self.install()
        self.copy_in(harness.data("nmea", "manual_examples_gpalm.txt"), "nmea.txt")
        result = self.run_wimbrell()
        self.assertHandOverFailed(result)
        self.assertIn(b"Orbital data for 2 Satellites found.", result.stdout)
        # PRN 1 comes three times (weeks 2210, 0899, 1423), PRN 28 once (653):
        # the last accepted sentence, week 1423, names the file.
        self.assertEqual(self.yuma_files(), ["YUMA399.TXT"])
        found = records(self.read("YUMA399.TXT"))
        self.assertEqual([header for header, _ in found],
                         ["**wimbrell**   Week 399 almanac for PRN-01   **wimbrell**",
                          "**wimbrell**   Week 653 almanac for PRN-28   **wimbrell**"])
        self.assertEqual([values["week"] for _, values in found], ["399", "653"])
        # The record of PRN 1 is that of its last sentence (eccentricity 35BF).
        self.assertEqual(found[0][1]["Eccentricity"], "%.10E" % (0x35BF * 2.0**-21))

    def test_each_manual_example_alone(self):
        with open(harness.data("nmea", "manual_examples_gpalm.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")[:4]
        # A full week sent by the receiver is handed over whole.
        for line, week, handed_over in zip(lines, [162, 899, 653, 399], [2210, 899, 653, 1423]):
            with self.subTest(week=week):
                run_dir = self.path(str(week))
                os.mkdir(run_dir)
                wimbrell = copy_program("wimbrell", run_dir)
                fake_converter(run_dir, status=0)
                with open(os.path.join(run_dir, "nmea.txt"), "wb") as f:
                    f.write(line + b"\r\n")
                result = self.run_wimbrell(cwd=run_dir, program=wimbrell)
                self.assertEqual(result.returncode, 0, result.stderr)
                yuma_name = os.path.join(run_dir, "YUMA%d.TXT" % week)
                with open(yuma_name, "rb") as f:
                    ((header, values),) = records(f.read())
                self.assertIn("Week %d almanac" % week, header)
                self.assertEqual(values["week"], "%03d" % week)
                with open(os.path.join(run_dir, "converter_arguments"), "rb") as f:
                    self.assertEqual(f.read(), b"%d\n" % handed_over)


    def test_full_week_capture_reaches_gps_tle(self):
        # Week 2210 ends in May 2022; kelbrin takes 162 and widens it by the
        # clock year back to 2210.
        self.install("kelbrin")
        with open(harness.data("nmea", "manual_examples_gpalm.txt"), "rb") as f:
            self.put_nmea(f.read().split(b"\r\n")[0] + b"\r\n")
        result = self.run_wimbrell(clock="2022-05-20 12:00:00")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.yuma_files(), ["YUMA162.TXT"])
        tle = self.read("GPS.TLE").decode().splitlines()
        self.assertEqual([line[:2] for line in tle if line[:2] in ("1 ", "2 ")], ["1 ", "2 "], tle)
        # Epoch year 22, day of year 130 to 140.
        self.assertRegex([line for line in tle if line.startswith("1 ")][0][18:23], r"^221[34]\d$")


class AssembledCapture(WimbrellTest):

    def test_capture_to_gps_tle(self):
        self.install("kelbrin")
        self.copy_in(harness.data("nmea", "assembled_week0098_gpalm.txt"), "nmea.txt")
        result = self.run_wimbrell(clock=CLOCK_2021)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"Orbital data for 31 Satellites found.", result.stdout)
        self.assertIn(b"Output Almanac file < YUMA98.TXT >", result.stdout)
        self.assertEqual(self.yuma_files(), ["YUMA98.TXT"])

        # The decoded values are those of the USCG almanac the capture was
        # assembled from, to its last printed digit.
        written = records(self.read("YUMA98.TXT"))
        with open(harness.data("yuma", "almanac.yuma.week0098.503808.txt"), "rb") as f:
            source = [block.split("\n")[1:14] for block in f.read().decode().split("\n\n") if block.strip()]
        self.assertEqual(len(written), 31)
        self.assertEqual(len(source), 31)
        for (header, values), lines in zip(written, source):
            expected = [line.split(":", 1)[1].strip() for line in lines]
            self.assertEqual(len(values), 13, header)
            for label, got, text in zip(values, values.values(), expected):
                tolerance = 0.5 * last_digit_unit(text) + abs(float(text)) * 1e-10
                self.assertLessEqual(abs(float(got) - float(text)), tolerance, (header, label, got, text))

        tle = self.read("GPS.TLE").decode().splitlines()
        element_lines = [line for line in tle if line[:2] in ("1 ", "2 ") and len(line) >= 69]
        self.assertEqual(len(element_lines), 62, tle)
        for line in element_lines:
            digits = sum(int(c) for c in line[:68] if c.isdigit()) + line[:68].count("-")
            self.assertEqual(digits % 10, int(line[68]), line)

    def test_capture_without_gpalm(self):
        self.install()
        self.copy_in(harness.data("nmea", "gpsd_test_daemon_oncore.log"), "nmea.txt")
        result = self.run_wimbrell(clock=CLOCK_2021)
        self.assertQuit(result, b"No $GPALM Messages found in nmea.txt !!!")
        self.assertEqual(result.stdout, BANNER)
        self.assertEqual(self.yuma_files(), [])
        self.assertFalse(os.path.exists(self.path("GPS.TLE")))


def last_digit_unit(number_text):
    """The value of one unit in the last printed digit ("0.1043367386E-001"
    gives 1E-13, "503808.0000" gives 1E-4)."""
    mantissa, _, exponent = number_text.lower().partition("e")
    decimals = len(mantissa.partition(".")[2])
    return 10.0 ** (int(exponent or 0) - decimals)


def prn_week(prn, week, **kw):
    return sentence(prn=prn, week=week, **kw)


OTHER_FIELDS = "00,1E8C,24,080B,FD49,A10D58,EB4562,BFEF85,227A5B,011,000".split(",")


class SentenceRules(WimbrellTest):
    """The reading rules, case by case: the capture, the BAD CRC messages it
    gives, and the records written (PRN, week) with the file's week; None
    for the "No $GPALM" error."""

    CASES = [
        ("lower-case name and hex digits",
         [sentence(name="$gpalm", fields=[f.lower() for f in OTHER_FIELDS])], [], [(15, 135)], 135),
        ("blank before the dollar", [" " + WORKED_EXAMPLE], [], None, None),
        ("tab before the dollar", ["\t" + WORKED_EXAMPLE], [], None, None),
        ("checksum in lower case with a leading zero", [WORKED_EXAMPLE.replace("*4C", "*04c")], [], [(15, 135)], 135),
        ("all checksums wrong", [with_bad_checksum(WORKED_EXAMPLE), "$GPGSA,A,2*00",
                                 with_bad_checksum(prn_week(3, 135))], [1, 3], None, None),
        ("bad checksum does not stop the run", [with_bad_checksum(prn_week(3, 135)), prn_week(4, 135)],
         [1], [(4, 135)], 135),
        ("1000-character line is one line", ["x" * 1000, with_bad_checksum(WORKED_EXAMPLE), prn_week(5, 135)],
         [2], [(5, 135)], 135),
        ("100000-character line is passed over as one line",
         ["$GPALM," + "A," * 50000, with_bad_checksum(WORKED_EXAMPLE), prn_week(6, 135)], [2], [(6, 135)], 135),
        ("sentence in a line of 4096 bytes is read whole",
         [WORKED_EXAMPLE + " " * (4096 - len(WORKED_EXAMPLE))], [], [(15, 135)], 135),
        ("sentence in a line of 4097 bytes is passed over",
         [WORKED_EXAMPLE + " " * (4097 - len(WORKED_EXAMPLE)), with_bad_checksum(WORKED_EXAMPLE)], [2], None, None),
        ("a sentence never continues past 889 characters", ["x" * 889 + WORKED_EXAMPLE], [], None, None),
        ("week with a sign, a letter or a blank dropped: no YUMA0.TXT",
         [prn_week(3, "-5"), prn_week(4, "+135"), prn_week(5, "135x"), prn_week(6, " 135"), prn_week(7, "abc")],
         [], None, None),
        ("repeated PRN keeps the last", [prn_week(7, 135, fields=OTHER_FIELDS), prn_week(7, 140)], [],
         [(7, 140)], 140),
        ("PRN order, not sentence order", [prn_week(31, 135), prn_week(2, 135), prn_week(17, 135)], [],
         [(2, 135), (17, 135), (31, 135)], 135),
        ("last accepted week names the file", [prn_week(3, 135), prn_week(9, 136)], [],
         [(3, 135), (9, 136)], 136),
        ("dropped sentence does not name the file", [prn_week(3, 135), prn_week(33, 136), prn_week(9, "")], [],
         [(3, 135)], 135),
        ("PRN 0, 33, empty and empty week dropped",
         [prn_week(0, 135), prn_week(33, 135), prn_week("", 135), prn_week(4, "")], [], None, None),
        ("Ctrl-Z ends the capture", [prn_week(3, 135), "\x1a" + prn_week(4, 135)], [], [(3, 135)], 135),
        ("fields wider than the ALM sentence makes them dropped, right checksum or not",
         [prn_week(3, 135, fields=OTHER_FIELDS[:5] + ["61117b0"] + OTHER_FIELDS[6:]),
          prn_week(4, 135, fields=OTHER_FIELDS[:1] + ["1E8C0"] + OTHER_FIELDS[2:]),
          prn_week("01x", 135), prn_week("007", 135), prn_week(8, 65535), prn_week(9, 4096), prn_week(10, "00135"),
          prn_week("05", "4095")],
         [], [(5, 1023)], 1023),
    ]

    def test_cases(self):
        self.install()
        for what, lines, bad_lines, expected, week in self.CASES:
            with self.subTest(what):
                for name in self.yuma_files():
                    os.unlink(self.path(name))
                self.put_nmea(crlf(*lines))
                result = self.run_wimbrell()
                messages = b"".join(b"Line %d has a BAD CRC - line not used\n" % n for n in bad_lines)
                self.assertTrue(result.stdout.startswith(BANNER + messages), result.stdout[:400])
                if expected is None:
                    self.assertEqual(result.stdout, BANNER + messages)
                    self.assertQuit(result, b"No $GPALM Messages found in nmea.txt !!!")
                    self.assertEqual(self.yuma_files(), [])
                    continue
                self.assertHandOverFailed(result)
                self.assertEqual(self.yuma_files(), ["YUMA%d.TXT" % week])
                found = records(self.read("YUMA%d.TXT" % week))
                self.assertEqual([(int(v["ID"]), int(v["week"])) for _, v in found], expected)
                self.assertIn(b"Orbital data for %d Satellites found." % len(expected), result.stdout)

    def test_repeated_prn_holds_the_second_sentence_only(self):
        self.install()
        self.put_nmea(crlf(prn_week(15, 135, fields=OTHER_FIELDS), WORKED_EXAMPLE))
        self.assertHandOverFailed(self.run_wimbrell())
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)


class BadInput(WimbrellTest):
    """Damaged captures and file troubles: each gives its message or a silent
    drop and its status, and nothing is read outside a line (the sanitizer
    build reports any such read on standard error)."""

    def damaged_sentences(self):
        body = WORKED_EXAMPLE.split("*")[0]
        cut = [body[:n] for n in range(6, len(body), 5)]
        lines = []
        for text in cut:
            lines.append(signed(text))                     # right checksum, fields missing
            lines.append(text)                              # no checksum at all
        fields = WORKED_EXAMPLE.split("*")[0].split(",")
        for index in range(5, 16):
            short = fields[:index] + [fields[index][:-1]] + fields[index + 1:]
            lines.append(signed(",".join(short)))
            bad = fields[:index] + ["G" + fields[index][1:]] + fields[index + 1:]
            lines.append(signed(",".join(bad)))
        lines.append(body + "*")
        lines.append(body + "*\x00")
        lines.append(body + "*Z4C")
        return lines

    def test_damaged_sentences_are_dropped_silently(self):
        self.install()
        self.put_nmea(crlf(*self.damaged_sentences()))
        result = self.run_wimbrell()
        self.assertQuit(result, b"No $GPALM Messages found in nmea.txt !!!")
        self.assertNotIn(b"BAD CRC", result.stdout)

    def test_damaged_sentences_leave_a_good_one_alone(self):
        self.install()
        self.put_nmea(crlf(*self.damaged_sentences(), WORKED_EXAMPLE, *self.damaged_sentences()))
        self.assertHandOverFailed(self.run_wimbrell())
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)

    def test_binary_noise(self):
        noise = random.Random(2146).randbytes(200000).replace(b"\x1a", b"\x00")
        self.install()
        self.put_nmea(noise[:100000] + b"\n" + crlf(WORKED_EXAMPLE) + noise[100000:] + b"$GPALM,\x00\xff*")
        result = self.run_wimbrell()
        self.assertHandOverFailed(result)
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)

    def test_missing_capture(self):
        self.install()
        result = self.run_wimbrell()
        self.assertQuit(result, b"Could NOT find file < NMEA.TXT >: No such file or directory")
        self.assertEqual(result.stdout, BANNER)
        self.assertEqual(self.yuma_files(), [])

    def test_capture_that_is_a_directory(self):
        self.install()
        os.mkdir(self.path("nmea.txt"))
        self.assertQuit(self.run_wimbrell(), b"Could NOT find file < NMEA.TXT >: Is a directory")
        # The default capture is NMEA.TXT in every case of its name.
        os.rmdir(self.path("nmea.txt"))
        os.mkdir(self.path("Nmea.Txt"))
        self.assertQuit(self.run_wimbrell(), b"Could NOT find file < NMEA.TXT >: Is a directory")

    def test_yuma_file_that_cannot_be_created(self):
        self.install()
        self.put_nmea(crlf(WORKED_EXAMPLE))
        os.mkdir(self.path("YUMA135.TXT"))
        result = self.run_wimbrell()
        self.assertQuit(result, b"Could not open file < YUMA135.TXT >: Is a directory")
        self.assertNotIn(b"Output Almanac file", result.stdout)

    def test_yuma_file_that_cannot_be_written_whole(self):
        self.install()
        self.put_nmea(crlf(WORKED_EXAMPLE))
        os.symlink("/dev/full", self.path("YUMA135.TXT"))
        fake_converter(self.dir)
        result = self.run_wimbrell()
        self.assertIn(b"Output Almanac file < YUMA135.TXT >", result.stdout)
        self.assertQuit(result, b"Could not write file < YUMA135.TXT >: No space left on device")
        self.assertFalse(os.path.exists(self.path("converter_arguments")))

    def test_existing_yuma_file_is_replaced(self):
        self.install()
        self.put_nmea(crlf(WORKED_EXAMPLE))
        self.put("YUMA135.TXT", b"old content that is longer than the new record " * 100)
        self.assertHandOverFailed(self.run_wimbrell())
        self.assertEqual(self.read("YUMA135.TXT"), WORKED_EXAMPLE_RECORD)


class Screen(WimbrellTest):
    """On a terminal the screen is cleared and an error waits for a key."""

    def test_error_waits_for_a_key(self):
        self.install()
        screen = harness.Tmux(["sh", "-c", "echo EARLIER OUTPUT; sleep 0.3; exec ./wimbrell"], cwd=self.dir)
        self.addCleanup(screen.close)
        text = screen.wait_for("Press any key to quit")
        self.assertNotIn("EARLIER OUTPUT", text)
        self.assertIn("WIMBRELL  - NMEA to YUMA format Conversion", text)
        self.assertIn("Error ---> Could NOT find file < NMEA.TXT >", text)
        time.sleep(0.5)
        self.assertFalse(os.path.exists(screen.status_file), "ended without waiting for a key")
        screen.send("x")
        self.assertEqual(screen.exit_status(), 1)

    def test_redirected_messages_and_keys_typed_before_the_error(self):
        # Standard output redirected: its lines go to the file, the failure
        # lines to standard error (here the terminal), the screen is not
        # cleared, and a key typed before the error does not answer its
        # prompt: the key wait still reads the terminal on standard input.
        self.install()
        screen = harness.Tmux(["sh", "-c", "echo EARLIER OUTPUT; sleep 2; exec ./wimbrell > messages.txt"],
                              cwd=self.dir)
        self.addCleanup(screen.close)
        screen.wait_for("EARLIER OUTPUT")
        screen.send("x", "Enter")
        text = screen.wait_for("Press any key to quit")
        self.assertIn("EARLIER OUTPUT", text)
        self.assertIn("Error ---> Could NOT find file < NMEA.TXT >: No such file or directory", text)
        self.assertEqual(self.read("messages.txt"), BANNER)
        time.sleep(0.5)
        self.assertFalse(os.path.exists(screen.status_file), "the key typed ahead answered the prompt")
        screen.send("y")
        self.assertEqual(screen.exit_status(), 1)


if __name__ == "__main__":
    unittest.main()
