"""kelbrin on SEM almanacs: the SEM and the YUMA file of the same almanac
give the same element sets, and a damaged SEM file is refused as a YUMA file
damaged the same way."""

import os
import re
import unittest

import harness
import kelbrin_support as ks
from test_kelbrin import KelbrinTest

SEM_862 = harness.data("sem", "orekit_current_w862.al3")
YUMA_862 = harness.data("yuma", "orekit_week0862_2016-03.alm")
CLOCK_2016 = "2016-03-03 12:00:00"
OLD_TLE = b"earlier output\r\n"


def text_of(path):
    with open(path, "rb") as f:
        return f.read().decode("ascii")


def sem_records(text):
    """The header lines and the records (lists of lines) of a SEM text."""
    lines = text.split("\n")
    records = [block.strip("\n").split("\n") for block in "\n".join(lines[2:]).split("\n\n") if block.strip()]
    return lines[:2], records


def sem_text(header, records):
    return "\n".join(header) + "\n" + "".join("\n" + "\n".join(r) + "\n" for r in records)


def changed_sem(change):
    """The week 862 SEM text after change(header, records) edited its lists."""
    header, records = sem_records(text_of(SEM_862))
    change(header, records)
    return sem_text(header, records)


def changed_yuma(prn, label, value=None, cut_after=None):
    """The week 862 YUMA text with the value of `label` in PRN's record
    replaced (or the line dropped when value is None), or cut after the
    line of `label` in that record when cut_after."""
    text = text_of(YUMA_862)
    start = text.index("ID:                         %02d" % prn)
    line = text.index(label, start)
    end = text.index("\n", line) + 1
    if cut_after:
        return text[:end]
    if value is None:
        return text[:line] + text[end:]
    colon = text.index(":", line)
    return text[:colon + 1] + value + text[end - 2:]  # the file's lines end in CR LF


def replace_word(line, index, word):
    words = line.split()
    words[index] = word
    return " ".join(words)


class SemAgainstYuma(KelbrinTest):

    def convert(self, name, args, clock=CLOCK_2016, stdin=b""):
        result = self.run_kelbrin(args=args, clock=clock, stdin=stdin)
        self.assertEqual(result.returncode, 0, result.stderr.decode("latin-1"))
        tle = self.read("GPS.TLE")
        os.rename(self.path("GPS.TLE"), self.path(name))
        return tle, result.stdout.decode("latin-1")

    def test_the_same_almanac_gives_the_same_sets(self):
        self.copy_in(SEM_862, "current.al3")
        self.copy_in(SEM_862, "862.al3")
        self.copy_in(YUMA_862, "yuma.alm")
        # Plain sets: SEM prints 15 significant digits in semicircles and YUMA
        # 10 in radians, and the two files still give every printed digit alike.
        yuma_tle, yuma_console = self.convert("yuma.tle", ("yuma.alm", "1886"))
        for args, clock in ((("current.al3", "1886"), "2030-01-01 00:00:00"),  # the full week gives the era
                            (("1886", "./862.al3"), CLOCK_2016),
                            (("current.al3",), CLOCK_2016)):                 # the clock year does
            with self.subTest(args):
                sem_tle, sem_console = self.convert("sem.tle", args, clock)
                self.assertEqual(sem_tle, yuma_tle)
                self.assertEqual(len(self.assert_sound_tle(sem_tle)), 31)
                self.assertIn("TLE REF = 16062.69758102", sem_console)
                self.assertIn("Output file = GPS.TLE with 31 satellite(s).", sem_console)

        # Fitted sets: the fit magnifies the last digits of the inputs into
        # the last printed digit of the mean motion, at most 1e-8 rev/day;
        # every other field is the same.
        yuma_fit, _ = self.convert("yuma_fit.tle", ("--fit", "yuma.alm", "1886"))
        sem_fit, fit_console = self.convert("sem_fit.tle", ("current.al3", "1886", "--fit"))
        self.assertRegex(fit_console, r"Fitted 31 of 31 sets: rms \d+\.\d\d km")
        yuma_sets, sem_sets = ks.element_sets(yuma_fit), ks.element_sets(sem_fit)
        self.assertEqual(len(sem_sets), 31)
        for yuma_set, sem_set in zip(yuma_sets, sem_sets):
            self.assertEqual(sem_set[:2], yuma_set[:2])
            self.assertEqual(sem_set[2][:52], yuma_set[2][:52], sem_set[2])
            self.assertAlmostEqual(float(sem_set[2][52:63]), float(yuma_set[2][52:63]), delta=1.5e-8)

    def test_recognised_by_content_under_any_name_and_from_a_pipe(self):
        with open(SEM_862, "rb") as f:
            sem = f.read()
        self.copy_in(YUMA_862, "yuma.alm")
        expected, _ = self.convert("yuma.tle", ("yuma.alm", "1886"))
        # A SEM almanac under a YUMA file's name, with CR LF line ends.
        self.put("YUMA862.TXT", sem.replace(b"\n", b"\r\n"))
        tle, _ = self.convert("named.tle", ("862",))
        self.assertEqual(tle, expected)
        # Standard input is a pipe: the head is read once and kept.
        tle, _ = self.convert("piped.tle", ("/dev/stdin", "1886"), stdin=sem)
        self.assertEqual(tle, expected)


class SemIdentify(KelbrinTest):

    def test_the_svn_names_the_satellite(self):
        self.copy_in(YUMA_862, "yuma.alm")
        result = self.run_kelbrin(args=("--identify", "yuma.alm", "1886"), clock=CLOCK_2016)
        self.assertEqual(result.returncode, 0, result.stderr)
        by_prn_holder = self.read("GPS.TLE")

        # In March 2016 every SVN of the SEM file held its record's PRN: the
        # same catalogue numbers as the PRN's holder gives for the YUMA file.
        def svn_of_prn_01(svn):
            return changed_sem(lambda header, records: records[0].__setitem__(1, svn))
        self.put("current.al3", svn_of_prn_01("63"))
        result = self.run_kelbrin(args=("--identify", "current.al3", "1886"), clock=CLOCK_2016)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("GPS.TLE"), by_prn_holder)
        self.assertIn(b"Identified 31 of 31 sets by the satellite table", result.stdout)
        self.assertIn(b"1 37753U 11036A   16062", by_prn_holder)

        # The SVN decides, not the PRN: SVN 49 (2009-014A, 34661) held PRN 01
        # until 2011; an SVN that the table does not know keeps the PRN.
        for svn, line1_start, console in (("49", "1 34661U 09014A   16062", "Identified 31 of 31"),
                                          ("999", "1 00001U", "SVN 999 of PRN 01 is not in the satellite table")):
            with self.subTest(svn):
                self.put("current.al3", svn_of_prn_01(svn))
                result = self.run_kelbrin(args=("--identify", "current.al3", "1886"), clock=CLOCK_2016)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(console, result.stdout.decode())
                sets = ks.element_sets(self.read("GPS.TLE"))
                self.assertTrue(sets[0][1].startswith(line1_start), sets[0][1])
                self.assertEqual(sets[1:], ks.element_sets(by_prn_holder)[1:])


class SemErrors(KelbrinTest):

    def run_on(self, name, text):
        """Status, console text and GPS.TLE of a run on the almanac text,
        with an earlier GPS.TLE in place. The console text is the failure
        texts (standard error) of a failing run, the others (standard
        output) of a run that succeeds."""
        self.put(name, text)
        self.put("GPS.TLE", OLD_TLE)
        result = self.run_kelbrin(args=(name, "1886"), clock=CLOCK_2016)
        console = result.stderr if result.returncode else result.stdout
        return result.returncode, console.decode("latin-1"), self.read("GPS.TLE")

    def test_damaged_files_are_refused_as_yuma_files(self):
        def set_line(record, line, index=None, word=None, text=None):
            def change(header, records):
                records[record][line] = text if text is not None else replace_word(records[record][line], index, word)
            return change

        def drop_line(record, line):
            return lambda header, records: records[record].pop(line)

        def cut_file(header, records):
            del records[-1][-2:]

        # Each case: the damage to the SEM file; the same damage to the YUMA
        # file (or None where a YUMA file has no such fault); the status, the
        # sets written (None: GPS.TLE left as it was) and the SEM message.
        # Record 5 is PRN 06, the last record (31) PRN 32.
        cases = [
            ("a bad number", set_line(4, 3, 0, "x"), changed_yuma(6, "Eccentricity", "  x"),
             1, 30, "BAD < Eccentricity > value x for record 5 (PRN 06) ..."),
            ("a value out of range", set_line(4, 4, 0, "1.0E+03"), changed_yuma(6, "SQRT(A)", "  1000.0"),
             1, 30, "BAD < SQRT(A) > value 1.0E+03 for record 5 (PRN 06) ..."),
            ("a record cut short in the middle", drop_line(4, 6), changed_yuma(6, "Mean Anom"),
             1, 30, "Only 7 of the 8 lines found for record 5 (PRN 06) ..."),
            ("the file cut in its last record", cut_file, changed_yuma(32, "Mean Anom", cut_after=True),
             1, None, "Only 6 of the 8 lines found for record 31 (PRN 32) ...\nOutput data INVALID !!!"),
            ("junk after a number", set_line(4, 5, 2, "0.0E+00x"), None,
             1, 30, "BAD < Af1 > value 0.0E+00x for record 5 (PRN 06) ..."),
            ("a decimal comma", set_line(4, 3, 0, "5,1E-03"), None,
             1, 30, "BAD < Eccentricity > value 5,1E-03 for record 5 (PRN 06) ..."),
            ("a fourth number on a line", set_line(4, 4, 2, "1.4E-01 7"), None,
             1, 30, "BAD < Argument of Perigee > value 1.4E-01 7 for record 5 (PRN 06) ..."),
            ("a PRN that is no number", set_line(4, 0, text="6a"), None,
             1, 30, "BAD < PRN > value 6a for record 5 ..."),
            ("fewer records than announced", lambda header, records: records.pop(), None,
             1, None, "The file ends after 30 of the 31 records its first line announces ..."),
            ("more records than announced", lambda header, records: header.__setitem__(0, "30  CURRENT.ALM"), None,
             0, 31, "The file holds 31 records; its first line announces 30."),
            ("a negative week", lambda header, records: header.__setitem__(1, "-1 319488"),
             None, 1, None, "BAD < Week > value -1 for record 1 (PRN 01) ..."),
            ("a time of applicability beyond the week", lambda header, records: header.__setitem__(1, "862 604800"),
             None, 1, None, "BAD < Time of Applicability > value 604800 for record 31 (PRN 32) ..."),
        ]
        for label, sem_change, yuma_text, status, sets, message in cases:
            with self.subTest(label):
                got_status, console, tle = self.run_on("damaged.al3", changed_sem(sem_change))
                self.assertEqual(got_status, status, console)
                self.assertIn(message, console)
                if sets is None:
                    self.assertEqual(tle, OLD_TLE)
                    self.assertIn("GPS.TLE has been left as it was.", console)
                else:
                    self.assertEqual(len(self.assert_sound_tle(tle)), sets)
                    if sets == 30:
                        self.assertNotIn("GPS PRN=06", tle.decode())
                if yuma_text is not None:
                    yuma_status, yuma_console, yuma_tle = self.run_on("damaged.alm", yuma_text)
                    self.assertEqual(yuma_status, got_status, yuma_console)
                    self.assertEqual(yuma_tle, tle)


if __name__ == "__main__":
    unittest.main()
