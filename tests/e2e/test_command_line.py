"""The command lines of the four programs as a user meets them: --help, -h,
--version and unknown options; kelbrin's almanac by path and by full week and
-o; wimbrell's capture by name or on standard input; dostrup --device; the
options handed over to kelbrin; the log without a terminal and the screen at
the end of a run."""

import os
import re
import shutil
import time
import unittest

import dostrup_support as ds
import harness
import kelbrin_support as ks
from wimbrell_support import copy_program, fake_converter

ALMANAC_2015 = harness.data("yuma", "gpstk_week0819_2015-05.txt")  # GPS week 1843
ALMANAC_2022 = harness.data("yuma", "almanac.yuma.week0149.405504.txt")  # GPS week 2197
CAPTURE_2021 = harness.data("nmea", "assembled_week0098_gpalm.txt")  # week field 98
CLOCK_2015 = "2015-05-07 12:00:00"
CLOCK_2022 = "2022-02-17 12:00:00"
PROGRAMS = ("kelbrin", "wimbrell", "dostrup", "oncore_sim", "ubx_sim")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(directory):
    files = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, directory)] = f.read()
    return files


def nmea_checksum(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "%02X" % value


def with_week(capture, week):
    """The capture's $GPALM sentences with another week field, checksums
    made right again."""
    lines = []
    for line in capture.decode().split("\r\n"):
        if line.startswith("$GPALM,"):
            fields = line[1:line.index("*")].split(",")
            fields[4] = str(week)
            body = ",".join(fields)
            line = "$" + body + "*" + nmea_checksum(body)
        lines.append(line)
    return "\r\n".join(lines).encode()


class CommandLineTest(harness.ScratchTest):

    def kelbrin(self, *args, clock=CLOCK_2022, cwd=None):
        return harness.run([harness.program("kelbrin")] + list(args), cwd=cwd or self.dir, clock=clock)

    def tle_of(self, directory, *args, clock, name="GPS.TLE"):
        result = self.kelbrin(*args, clock=clock, cwd=directory)
        with open(os.path.join(directory, name), "rb") as f:
            return result.returncode, f.read()

    def subdirectory(self, name, files=()):
        directory = self.path(name)
        os.mkdir(directory)
        for source, target in files:
            shutil.copyfile(source, os.path.join(directory, target))
        return directory


class HelpVersionUnknown(CommandLineTest):

    def test_help_version_and_unknown_options_touch_nothing(self):
        self.copy_in(ALMANAC_2022, "YUMA149.TXT")
        self.copy_in(CAPTURE_2021, "nmea.txt")
        self.put("GPS.TLE", b"earlier sets\r\n")
        for name in PROGRAMS:
            self.install_programs(name)
        before = snapshot(self.dir)
        for name in PROGRAMS:
            for args, status in [(["--help"], 0), (["149", "-h"], 0), (["--version"], 0),
                                 (["1", "--frobnicate", "--help"], 2), (["-x"], 2)]:
                with self.subTest(program=name, args=args):
                    result = harness.run(["./" + name] + args, cwd=self.dir, timeout=20)
                    self.assertEqual(result.returncode, status, result.stderr)
                    if args == ["--version"]:
                        self.assertEqual(result.stdout, b"%s (gps-almanac-tle) 1.11.0\n" % name.encode())
                    elif status == 0:
                        usage = result.stdout.decode()
                        self.assertTrue(usage.startswith("Usage: " + name), usage)
                        self.assertNotIn("\r", usage)
                        self.assertNotIn("\x1b", usage)
                        for section in ("Options", "Exit status"):
                            self.assertIn(section, usage)
                        self.assertIn("--version", usage)
                    else:
                        bad = [a for a in args if a.startswith("-") and a not in ("--help",)][0]
                        self.assertEqual(result.stdout, b"")
                        self.assertEqual(result.stderr, ("%s: unknown option '%s' (see %s --help)\n"
                                                         % (name, bad, name)).encode())
                    if status == 0:
                        self.assertEqual(result.stderr, b"")
                    self.assertEqual(snapshot(self.dir), before)

    def test_version_on_a_terminal_leaves_the_screen(self):
        screen = harness.Tmux(["sh", "-c", "echo EARLIER OUTPUT; " + harness.shell_quote(
            harness.program("kelbrin")) + " --version"], cwd=self.dir)
        self.addCleanup(screen.close)
        self.assertEqual(screen.exit_status(), 0)
        self.assertIn("EARLIER OUTPUT\nkelbrin (gps-almanac-tle) 1.11.0\n", screen.screen())


class KelbrinAlmanacs(CommandLineTest):

    def test_almanac_by_path_and_by_full_week(self):
        # The 2015 almanac with today's clock, by its full week, is byte for
        # byte what the clock of 2015 gives; so is the same file by path.
        reference = self.subdirectory("reference", [(ALMANAC_2015, "YUMA819.TXT")])
        status, expected = self.tle_of(reference, "819", clock=CLOCK_2015)
        self.assertEqual(status, 0)
        self.assertIn(b" 15126.", expected)
        today = None
        for args, files in [(["1843"], [(ALMANAC_2015, "YUMA819.TXT")]),
                            (["1843x"], [(ALMANAC_2015, "YUMA819.TXT")]),
                            (["gpstk.txt", "1843"], [(ALMANAC_2015, "gpstk.txt")]),
                            (["1843", "alm/gpstk.txt"], [(ALMANAC_2015, "gpstk.txt")]),
                            (["--", "1843", "./62x"], [(ALMANAC_2015, "62x")])]:
            with self.subTest(args=args):
                directory = self.subdirectory("run%d" % len(os.listdir(self.dir)), files)
                if args[-1].startswith("alm/"):
                    os.mkdir(os.path.join(directory, "alm"))
                    os.rename(os.path.join(directory, "gpstk.txt"), os.path.join(directory, args[-1]))
                status, tle = self.tle_of(directory, *args, clock=today)
                self.assertEqual(status, 0)
                self.assertEqual(tle, expected)
        # Without the full week, today's clock puts week 819 into another era.
        directory = self.subdirectory("by_clock", [(ALMANAC_2015, "current.alm")])
        status, tle = self.tle_of(directory, "current.alm", clock=today)
        self.assertNotEqual(tle, expected)

        # The published name, without a full week, by the clock of its year.
        reference = self.subdirectory("week149", [(ALMANAC_2022, "YUMA149.TXT")])
        published = self.subdirectory("published", [(ALMANAC_2022, "almanac.yuma.week0149.405504.txt")])
        self.assertEqual(self.tle_of(published, "almanac.yuma.week0149.405504.txt", clock=CLOCK_2022),
                         self.tle_of(reference, "149", clock=CLOCK_2022))

    def test_paths_that_fail_and_arguments_dropped(self):
        self.put("GPS.TLE", b"earlier sets\r\n")
        os.mkdir(self.path("folder"))
        for args, message in [(["missing/current.alm"], b"Could not open < missing/current.alm >: "
                                                        b"No such file or directory"),
                              (["folder"], b"Could not open < folder >: Is a directory"),
                              (["-5"], None)]:
            with self.subTest(args=args):
                result = self.kelbrin(*args)
                self.assertEqual(result.returncode, 1)
                if message is None:
                    self.assertIn(b"Please enter week number", result.stdout)
                    self.assertIn(b"  No week number: the input has ended.\n", result.stderr)
                else:
                    self.assertNotIn(b"Please enter week number", result.stdout)
                    self.assertIn(b"      " + message + b"\n", result.stderr)
                self.assertEqual(self.read("GPS.TLE"), b"earlier sets\r\n")

    def test_output_option(self):
        reference = self.subdirectory("reference", [(ALMANAC_2022, "YUMA149.TXT")])
        status, expected = self.tle_of(reference, "149", clock=CLOCK_2022)
        directory = self.subdirectory("run", [(ALMANAC_2022, "YUMA149.TXT")])
        for args in (["-o", "gps.tle", "149"], ["149", "--output", "gps.tle"], ["--output=gps.tle", "149"]):
            with self.subTest(args=args):
                result = self.kelbrin(*args, cwd=directory)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(read_file(os.path.join(directory, "gps.tle")), expected)
                self.assertFalse(os.path.exists(os.path.join(directory, "GPS.TLE")))
                self.assertIn(b"Output file = gps.tle with 31 satellite(s).\n", result.stdout)
        result = self.kelbrin("-o", "nowhere/gps.tle", "149", cwd=directory)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"  Could not open nowhere/gps.tle: No such file or directory", result.stderr)
        result = self.kelbrin("149", "-o", cwd=directory)
        self.assertEqual((result.returncode, result.stderr),
                         (2, b"kelbrin: option '-o' needs a value (see kelbrin --help)\n"))


class ProducersHandOver(CommandLineTest):

    def test_wimbrell_capture_by_name_and_on_standard_input(self):
        with open(CAPTURE_2021, "rb") as f:
            capture = f.read()
        for args, stdin in [(["log/capture.nmea"], b""), (["-"], capture), (["--fit", "-", "-o", "gps.tle"], capture)]:
            with self.subTest(args=args):
                directory = self.subdirectory("run%d" % len(os.listdir(self.dir)))
                wimbrell = copy_program("wimbrell", directory)
                fake_converter(directory, status=0)
                if stdin == b"":
                    os.mkdir(os.path.join(directory, "log"))
                    with open(os.path.join(directory, args[0]), "wb") as f:
                        f.write(capture)
                result = harness.run([wimbrell] + args, cwd=directory, stdin=stdin)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"ID:", read_file(os.path.join(directory, "YUMA98.TXT")))
                handed = read_file(os.path.join(directory, "converter_arguments"))
                self.assertEqual(handed, b"--fit\n-o\ngps.tle\n98\n" if "--fit" in args else b"98\n")
        result = harness.run([harness.program("wimbrell"), "missing.nmea"], cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"Error ---> Could NOT find file < missing.nmea >: No such file or directory\n", result.stderr)

    def test_capture_with_full_weeks_of_2015_converts_with_todays_clock(self):
        with open(CAPTURE_2021, "rb") as f:
            capture = with_week(f.read(), 1843)
        directory = self.subdirectory("run")
        self.install_programs("wimbrell", "kelbrin")
        for name in ("wimbrell", "kelbrin"):
            shutil.copy(self.path(name), directory)
        with open(os.path.join(directory, "nmea.txt"), "wb") as f:
            f.write(capture)
        result = harness.run([os.path.join(directory, "wimbrell")], cwd=directory)
        self.assertEqual(result.returncode, 0, result.stderr)
        yuma = read_file(os.path.join(directory, "YUMA819.TXT"))
        self.assertIn(b"week:                       819\r\n", yuma)
        reference = self.subdirectory("reference")
        with open(os.path.join(reference, "YUMA819.TXT"), "wb") as f:
            f.write(yuma)
        status, expected = self.tle_of(reference, "819", clock=CLOCK_2015)
        self.assertEqual(status, 0)
        self.assertEqual(read_file(os.path.join(directory, "GPS.TLE")), expected)

    def test_dostrup_device_option_and_hand_over(self):
        directory = self.subdirectory("run")
        shutil.copyfile(harness.program("dostrup"), os.path.join(directory, "dostrup"))
        os.chmod(os.path.join(directory, "dostrup"), 0o755)
        fake_converter(directory, status=0)
        receiver = ds.Receiver(directory, harness.data("yuma", "almanac.yuma.week0149.147456.txt"))
        try:
            env = dict(os.environ, DOSTRUP_COM1="/nonexistent/ttyS0")
            result = harness.run([os.path.join(directory, "dostrup"), "--fit", "--device", receiver.path,
                                  "-o", "gps.tle"], cwd=directory, clock=CLOCK_2022, env=env, timeout=120)
        finally:
            receiver.stop()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(os.path.exists(os.path.join(directory, "YUMA149.TXT")))
        self.assertEqual(read_file(os.path.join(directory, "converter_arguments")),
                         b"--fit\n-o\ngps.tle\n149\n")
        # Without --device the variable names the device, and its failure
        # ends with the system's reason.
        result = harness.run([os.path.join(directory, "dostrup")], cwd=directory, clock=CLOCK_2022, env=env)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"Cannot open COM1 (/nonexistent/ttyS0): No such file or directory", result.stderr)


class LogAndScreen(CommandLineTest):

    def redirected(self, command, cwd=None, clock=CLOCK_2022, stdin=b""):
        """Runs command with standard output and standard error in two files,
        as `command >out.log 2>err.log` would; returns (status, out, err)."""
        cwd = cwd or self.dir
        out_path, err_path = os.path.join(cwd, "out.log"), os.path.join(cwd, "err.log")
        script = " ".join(harness.shell_quote(a) for a in command) + " >out.log 2>err.log"
        result = harness.run(["sh", "-c", script], cwd=cwd, clock=clock, stdin=stdin)
        out, err = read_file(out_path), read_file(err_path)
        os.unlink(out_path)
        os.unlink(err_path)
        for log in (out, err):
            self.assertNotRegex(log, rb"[\x1b\a\r]|\n\n|^\n")
            self.assertTrue(log == b"" or log.endswith(b"\n"), log)
        return result.returncode, out.decode(), err.decode()

    def test_redirected_kelbrin_writes_whole_lines_failures_on_standard_error(self):
        # One record refused among good ones: the summary arrives whole on
        # standard output, the refusal alone on standard error.
        with open(ALMANAC_2022) as f:
            almanac = f.read()
        first = almanac.index("ID:")
        second = almanac.index("ID:", first + 1)
        broken = almanac[:second] + almanac[second:].replace("SQRT(A)", "SQRT(B)", 1)
        self.put("YUMA149.TXT", broken)
        status, out, err = self.redirected([harness.program("kelbrin"), "149"])
        self.assertEqual(status, 1)
        self.assertIn("kelbrin - converts GPS YUMA almanac to TLE file\n", out)
        self.assertIn("\nEnd of ALMANAC file reached - Output file = GPS.TLE with 30 satellite(s).\n", out)
        self.assertRegex(err, r"^NO < SQRT\(A\) > keyword found for PRN \d+ \.\.\.\n$")

    def test_redirected_producers_put_their_fatal_errors_on_standard_error(self):
        # The reason reaches standard error even when standard output is thrown away.
        for command, failure in [
                ([harness.program("wimbrell"), "capture.log"],
                 "Error ---> Could NOT find file < capture.log >: No such file or directory\n"
                 "Press any key to quit\n"),
                ([harness.program("dostrup"), "--device", "/nonexistent/ttyUSB0"],
                 "Fatal Error ---> Cannot open COM1 (/nonexistent/ttyUSB0): No such file or directory\n"
                 "Press any key to quit\n")]:
            with self.subTest(command[0]):
                status, out, err = self.redirected(command)
                self.assertEqual((status, err), (1, failure))
                self.assertNotIn("Error", out)

    def test_redirected_wimbrell_and_kelbrin_after_it(self):
        # A capture with one damaged sentence, passed over: nothing failed, so
        # every line, kelbrin's whole summary too, is on standard output.
        with open(CAPTURE_2021, "rb") as f:
            capture = f.read().replace(b"$GPALM,31,1,", b"$GPALM,31,9,", 1)
        self.put("nmea.txt", capture)
        self.install_programs("wimbrell", "kelbrin")
        status, out, err = self.redirected([self.path("wimbrell")], clock="2021-02-27 12:00:00")
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertRegex(out, r"\nLine \d+ has a BAD CRC - line not used\n")
        self.assertIn("Orbital data for 30 Satellites found.\n", out)
        self.assertIn("Output Almanac file < YUMA98.TXT >\n", out)
        self.assertTrue(out.endswith("End of ALMANAC file reached - Output file = GPS.TLE with 30 satellite(s).\n"), out)

    def test_the_prompt_follows_on_a_fresh_line(self):
        # wimbrell's last text has no line end; dostrup leaves the cursor in
        # the middle of its screen after a fatal error.
        for command, last_text in [(["wimbrell"], "Press any key to quit"),
                                   (["dostrup", "--device", "/nonexistent/tty"], "Press any key to quit")]:
            with self.subTest(command=command[0]):
                script = " ".join(harness.shell_quote(a) for a in [harness.program(command[0])] + command[1:])
                screen = harness.Tmux(["sh", "-c", "sleep 0.5; " + script + "; printf PROMPT; sleep 60"],
                                      cwd=self.dir, clock=CLOCK_2022)
                self.addCleanup(screen.close)
                screen.wait_for(last_text)
                screen.send("x")
                screen.wait_for("PROMPT")
                lines = screen.lines()
                prompt_row = [i for i, line in enumerate(lines) if "PROMPT" in line][0]
                text_rows = [i for i, line in enumerate(lines) if line.strip() and "PROMPT" not in line]
                self.assertEqual(lines[prompt_row], "PROMPT")
                self.assertGreater(prompt_row, max(text_rows))
                self.assertIn(last_text, "\n".join(lines))

    def test_no_color_and_dumb_terminal(self):
        for env, colours in [({"NO_COLOR": "1"}, False), ({"NO_COLOR": ""}, True)]:
            with self.subTest(env=env):
                screen = harness.Tmux(["sh", "-c", "sleep 0.5; exec " + harness.shell_quote(
                    harness.program("kelbrin")) + " 62"], cwd=self.dir, clock=CLOCK_2022,
                    env=dict(os.environ, **env))
                self.addCleanup(screen.close)
                text = screen.wait_for("Press any key")
                self.assertEqual("\x1b[" in screen.screen(colours=True).replace("\x1b[0m", ""), colours)
                screen.send("x")
                self.assertEqual(screen.exit_status(), 1)
        # TERM=dumb: plain lines, yet the key wait still reads the terminal.
        screen = harness.Tmux(["sh", "-c", "sleep 0.5; TERM=dumb " + harness.shell_quote(
            harness.program("kelbrin")) + " 62 2>err.log"], cwd=self.dir, clock=CLOCK_2022)
        self.addCleanup(screen.close)
        deadline = time.time() + 20
        while time.time() < deadline and b"Press any key" not in (
                read_file(self.path("err.log")) if os.path.exists(self.path("err.log")) else b""):
            time.sleep(0.1)
        time.sleep(0.5)
        self.assertFalse(os.path.exists(screen.status_file), "ended without waiting for a key")
        screen.send("x")
        self.assertEqual(screen.exit_status(), 1)
        log = self.read("err.log").decode()
        self.assertNotRegex(log, "[\x1b\a\r]")
        self.assertIn("\n      Could not open < YUMA62.TXT >: No such file or directory\n", log)


if __name__ == "__main__":
    unittest.main()
