/*
 * Tests the RINEX 4 navigation writer for Keplerian ephemerides. gps() gives one GPS LNAV
 * ephemeris, and one_of_each derives a QZSS, a Galileo and two BeiDou ones from it. The first test
 * compares a written record and header with exact text. The second writes all five with
 * navigation_text, parses them back with parse_navigation, and compares the orbits with those that
 * broadcast_ephemeris builds from the written values.
 */
#include "rinex/navigation_file.h"
#include "rinex/navigation_writer.h"

#include "orbit/broadcast_ephemeris.h"
#include "orbit/gnss_orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Values of the kind each system broadcasts (from the RINEX 4.00 examples
// in tests/data/rinex), one ephemeris per system.
gnss::KeplerianEphemeris gps() {
    gnss::KeplerianEphemeris e;
    e.system = 'G';
    e.prn = 3;
    e.message = "LNAV";
    e.week = 2117;
    // 446400 s into the week is 5 days plus 14400 s, which the record's epoch shows as 04 00 00.
    e.toc_s = 446400;
    e.toe_s = 446400;
    e.af0_s = -2.626678906381e-04;
    e.af1 = -1.114131009672e-11;
    e.iode = 94;
    e.iodc = 94;
    e.crs_m = -82.15625;
    e.delta_n_rad_per_s = 4.441613582463e-09;
    e.m0_rad = 1.041529986145;
    e.cuc_rad = -4.477798938751e-06;
    e.eccentricity = 3.130251308903e-03;
    e.cus_rad = 5.796551704407e-06;
    e.sqrt_a_m = 5153.774734497;
    e.cic_rad = -9.313225746155e-09;
    e.omega0_rad = 2.860741495903;
    e.cis_rad = 1.3e-08;
    e.i0_rad = 0.9667070967623;
    e.crc_m = 269.84375;
    e.omega_rad = 0.8183397679589;
    e.omega_dot_rad_per_s = -8.184269479103e-09;
    e.idot_rad_per_s = -2.032227507576e-10;
    e.codes = 1;
    e.accuracy_m = 2.4;
    e.tgd1_s = 1.862645149231e-09;
    e.transmission_s = 442590;
    return e;
}

std::vector<gnss::KeplerianEphemeris> one_of_each() {
    gnss::KeplerianEphemeris g = gps();
    // Each variant starts from the GPS values and changes only its system, number, message and a
    // few fields, keeping the rest.
    gnss::KeplerianEphemeris j = gps();
    j.system = 'J';
    j.prn = 2;
    j.sqrt_a_m = 6493.705060959;
    j.eccentricity = 7.498337992001e-02;
    j.fit_flag = 1;
    gnss::KeplerianEphemeris e = gps();
    e.system = 'E';
    e.prn = 1;
    e.message = "INAV";
    e.toc_s = e.toe_s = 261000;
    e.sqrt_a_m = 5440.599237442;
    e.codes = 516;  // I/NAV E1-B, E5b
    e.tgd2_s = 2.3e-10;
    // transmission_s is optional; clearing it makes the writer handle a record without a
    // transmission time.
    e.transmission_s.reset();
    gnss::KeplerianEphemeris c = gps();
    c.system = 'C';
    c.prn = 6;
    c.message = "D1";
    // For BeiDou the week, toc and toe are on BeiDou time.
    c.week = 874;  // BDT weeks
    c.toc_s = c.toe_s = 259200;
    c.sqrt_a_m = 6493.546108246;
    c.af2_per_s = 2.574980159653e-19;
    c.tgd2_s = -1.8e-09;
    // The second BeiDou ephemeris copies C06 and gets a D2 message, number 3 and an inclination of
    // 0.05 rad.
    gnss::KeplerianEphemeris geo = c;
    geo.prn = 3;
    geo.message = "D2";
    geo.i0_rad = 0.05;
    // The order matches the kinds listed in ReadBackGivesTheSameOrbits.
    return {g, j, e, c, geo};
}

TEST(NavigationWriter, GpsRecordLayout) {
    std::string record = rinex::ephemeris_record(gps());
    // Fields abut, and a negative value takes the place of the separating space.
    EXPECT_EQ(record,
              "> EPH G03 LNAV\n"
              "G03 2020 08 07 04 00 00-2.626678906381e-04-1.114131009672e-11 0.000000000000e+00\n"
              "     9.400000000000e+01-8.215625000000e+01 4.441613582463e-09 1.041529986145e+00\n"
              "    -4.477798938751e-06 3.130251308903e-03 5.796551704407e-06 5.153774734497e+03\n"
              "     4.464000000000e+05-9.313225746155e-09 2.860741495903e+00 1.300000000000e-08\n"
              "     9.667070967623e-01 2.698437500000e+02 8.183397679589e-01-8.184269479103e-09\n"
              "    -2.032227507576e-10 1.000000000000e+00 2.117000000000e+03 0.000000000000e+00\n"
              "     2.400000000000e+00 0.000000000000e+00 1.862645149231e-09 9.400000000000e+01\n"
              "     4.425900000000e+05 4.000000000000e+00\n");
    std::string header = rinex::navigation_header({gps()}, "dostrup", 1596801600);  // 2020-08-07 12:00:00 UTC
    // Header lines are padded to 80 columns, with the label starting at column 61.
    EXPECT_EQ(header,
              "     4.00           NAVIGATION DATA     G                   RINEX VERSION / TYPE\n"
              "dostrup             gps-almanac-tle     20200807 120000 UTC PGM / RUN BY / DATE \n"
              "                                                            END OF HEADER       \n");
    // Several systems make the type letter M; only the first 80 characters, the version line, are
    // compared.
    EXPECT_EQ(rinex::navigation_header(one_of_each(), "dostrup", 0).substr(0, 80),
              "     4.00           NAVIGATION DATA     M                   RINEX VERSION / TYPE");
}

// Written and read back by the suite's own RINEX reader, each ephemeris is
// the same orbit as the one written: the same kind, reference time, and
// positions within a millimetre over its fit interval.
TEST(NavigationWriter, ReadBackGivesTheSameOrbits) {
    std::vector<gnss::KeplerianEphemeris> written = one_of_each();
    std::string text = rinex::navigation_text(written, "dostrup", 1596801600);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto result = rinex::parse_navigation(lines);
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(result)) << std::get<std::string>(result);
    const rinex::NavigationFile& file = std::get<rinex::NavigationFile>(result);
    EXPECT_DOUBLE_EQ(file.version, 4.0);
    ASSERT_EQ(file.ephemerides.size(), written.size());
    // The expected kind of each entry of one_of_each, in its order.
    const char* kinds[] = {"GPS LNAV", "QZSS LNAV", "Galileo I/NAV", "BeiDou D1", "BeiDou D2"};
    for (std::size_t i = 0; i < written.size(); ++i) {
        const gnss::Ephemeris& read = file.ephemerides[i];
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(read.system, written[i].system);
        EXPECT_EQ(read.prn, written[i].prn);
        EXPECT_EQ(read.kind, kinds[i]);
        const gnss::KeplerianOrbit expected = std::get<gnss::KeplerianOrbit>(
            gnss::broadcast_ephemeris(written[i]).orbit);
        ASSERT_TRUE(std::holds_alternative<gnss::KeplerianOrbit>(read.broadcast.orbit));
        const gnss::KeplerianOrbit& got = std::get<gnss::KeplerianOrbit>(read.broadcast.orbit);
        EXPECT_DOUBLE_EQ(got.reference_gps_seconds, expected.reference_gps_seconds);
        // The seconds of week read back equal toe_s as written, in the system's own time.
        EXPECT_DOUBLE_EQ(got.reference_seconds_of_week, written[i].toe_s);
        EXPECT_EQ(got.beidou_geostationary, expected.beidou_geostationary);
        // Positions at the ends and the middle of a span of ±7200 s around the reference time, in
        // metres, so 1e-3 is a millimetre.
        for (double dt : {-7200.0, 0.0, 3600.0, 7200.0}) {
            auto a = orbit::position_ecef_m(got, got.reference_gps_seconds + dt);
            auto b = orbit::position_ecef_m(expected, expected.reference_gps_seconds + dt);
            double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            EXPECT_LT(distance, 1e-3) << dt;
        }
    }
}

} // namespace
