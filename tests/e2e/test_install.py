"""The suite as a package: built without any test tool, installed into a
prefix, run from PATH, packed as a Debian package; and its manual pages."""

import os
import re
import shutil
import subprocess
import unittest

import harness

SOURCE_DIR = os.path.abspath(os.path.join(harness.DATA_DIR, "..", ".."))
PAGES = ("kelbrin", "wimbrell", "dostrup", "gnss-sky", "gnss-station", "oncore_sim", "ubx_sim")


class ManualPages(unittest.TestCase):

    def test_groff_prints_no_warning(self):
        for name in PAGES:
            with self.subTest(page=name):
                result = subprocess.run(["groff", "-ww", "-man", "-Tutf8", os.path.join(SOURCE_DIR, "man", name + ".1")],
                                        capture_output=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))
                self.assertIn(b"EXIT STATUS", re.sub(rb".\x08", b"", result.stdout))


class InstallAndPackage(harness.ScratchTest):

    def test_build_without_tests_install_run_and_pack(self):
        build, prefix = self.path("build"), self.path("prefix")
        # GoogleTest hidden: a configuration that looked for it would fail.
        # No build type named: a Release build.
        configure = subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", build, "-DBUILD_TESTING=OFF",
                                    "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"],
                                   capture_output=True, timeout=300)
        self.assertEqual(configure.returncode, 0, configure.stderr.decode())
        built = subprocess.run(["cmake", "--build", build, "-j%d" % (os.cpu_count() or 1)],
                               capture_output=True, timeout=1200)
        self.assertEqual(built.returncode, 0, built.stderr.decode())
        self.assertFalse([name for name in os.listdir(os.path.join(build, "bin")) if name.endswith("_tests")])
        installed = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True,
                                   timeout=300)
        self.assertEqual(installed.returncode, 0, installed.stderr.decode())
        files = sorted(os.path.relpath(os.path.join(root, name), prefix)
                       for root, _, names in os.walk(prefix) for name in names)
        self.assertEqual(files, sorted(
            ["bin/" + name for name in PAGES] + ["share/man/man1/%s.1.gz" % name for name in PAGES] +
            ["share/doc/gps-almanac-tle/" + name for name in
             ("README.md", "SOURCES.md", "copyright", "changelog.gz", "examples/YUMA147.TXT", "examples/nmea.txt",
              "examples/gpsd_ublox-ned-m8t-sbfrx3.log", "examples/gnss-station.conf")] +
            ["share/gps-almanac-tle/igs_satellite_metadata.snx", "share/gps-almanac-tle/EOP-All.txt",
             "lib/systemd/system/gnss-station.service"]))
        # Compressed as Debian wants them: gzip -9n, no name and no time in the header.
        for name in PAGES:
            with open(os.path.join(prefix, "share/man/man1/%s.1.gz" % name), "rb") as f:
                header = f.read(10)
            self.assertEqual((header[:4], header[4:8], header[8]), (b"\x1f\x8b\x08\x00", b"\0\0\0\0", 2), name)

        # The installed wimbrell from PATH on the bundled capture hands over
        # to the installed kelbrin: the same GPS.TLE as the build tree's.
        outputs = []
        for name, env in [("installed", dict(os.environ, PATH=os.path.join(prefix, "bin") + ":/usr/bin:/bin")),
                          ("built", dict(os.environ, PATH=os.path.abspath(harness.BIN_DIR) + ":/usr/bin:/bin"))]:
            run_dir = self.path(name)
            os.mkdir(run_dir)
            shutil.copyfile(os.path.join(SOURCE_DIR, "samples", "nmea.txt"), os.path.join(run_dir, "nmea.txt"))
            result = harness.run(["wimbrell"], cwd=run_dir, env=env)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            with open(os.path.join(run_dir, "GPS.TLE"), "rb") as f:
                outputs.append(f.read())
        self.assertEqual(outputs[0], outputs[1])
        self.assertEqual(outputs[0].count(b"GPS PRN="), 31)
        # The installed kelbrin finds the satellite table installed beside its bin/.
        installed_env = dict(os.environ, PATH=os.path.join(prefix, "bin") + ":/usr/bin:/bin")
        identified = harness.run(["kelbrin", "--identify", "YUMA98.TXT"], cwd=self.path("installed"), env=installed_env)
        self.assertEqual(identified.returncode, 0, identified.stderr)
        self.assertIn(b"Identified 31 of 31 sets", identified.stdout)
        with open(os.path.join(self.path("installed"), "GPS.TLE"), "rb") as f:
            self.assertIn(b"GPS PRN=01\r\n1 37753U 11036A   ", f.read())
        version = subprocess.run([os.path.join(prefix, "bin", "dostrup"), "--version"], capture_output=True)
        self.assertEqual(version.stdout, b"dostrup (gps-almanac-tle) 1.11.0\n")
        version = subprocess.run([os.path.join(prefix, "bin", "ubx_sim"), "--version"], capture_output=True)
        self.assertEqual(version.stdout, b"ubx_sim (gps-almanac-tle) 1.11.0\n")

        packed = subprocess.run(["cpack", "-G", "DEB"], cwd=build, capture_output=True, timeout=600)
        self.assertEqual(packed.returncode, 0, packed.stdout.decode() + packed.stderr.decode())
        (deb,) = [name for name in os.listdir(build) if name.endswith(".deb")]
        self.assertEqual(deb, "gps-almanac-tle_1.11.0_amd64.deb")
        fields = subprocess.run(["dpkg-deb", "-f", os.path.join(build, deb), "Package", "Version", "Depends"],
                                capture_output=True, text=True).stdout
        self.assertIn("Package: gps-almanac-tle\nVersion: 1.11.0\n", fields)
        depends = fields.split("Depends:")[1]
        for dependency in ("tzdata", "libc6", "libstdc++6", "libcairo2"):
            self.assertIn(dependency, depends)
        contents = subprocess.run(["dpkg-deb", "-c", os.path.join(build, deb)], capture_output=True,
                                  text=True).stdout
        for path in ["./usr/bin/" + name for name in PAGES] + ["./usr/share/man/man1/kelbrin.1.gz",
                                                               "./usr/share/gps-almanac-tle/igs_satellite_metadata.snx"]:
            self.assertIn(path, contents)
        description = subprocess.run(["dpkg-deb", "-f", os.path.join(build, deb), "Description", "Maintainer"],
                                     capture_output=True, text=True).stdout
        self.assertGreaterEqual(len(description.splitlines()), 4, description)
        self.assertNotIn("localhost", description)

        # The packed programs carry no symbols or debug information.
        unpacked = self.path("unpacked")
        subprocess.run(["dpkg-deb", "-x", os.path.join(build, deb), unpacked], check=True)
        for name in PAGES:
            sections = subprocess.run(["readelf", "-S", "-W", os.path.join(unpacked, "usr/bin", name)],
                                      capture_output=True, text=True, check=True).stdout
            self.assertNotIn(".symtab", sections, name)
            self.assertNotIn(".debug_", sections, name)
        with open(os.path.join(unpacked, "usr/share/doc/gps-almanac-tle/copyright")) as f:
            self.assertTrue(f.readline().startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                                    "copyright-format/1.0/"))

        # lintian finds no error in the package.
        lintian = subprocess.run(["lintian", "--tag-display-limit", "0", os.path.join(build, deb)],
                                 capture_output=True, text=True, timeout=600)
        tags = [line for line in lintian.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(tags, [], lintian.stdout + lintian.stderr)


if __name__ == "__main__":
    unittest.main()
