#include "yuma/almanac_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecordLines, DostrupExampleRecord) {
    yuma::AlmanacRecord r;
    r.prn = 7; r.health = 0; r.eccentricity = 0.0048; r.time_of_applicability = 61440;
    r.inclination = 0.95; r.rate_of_right_ascension = -8.0E-09; r.sqrt_a = 5153.6;
    r.right_ascension_at_toa = -1.25; r.argument_of_perigee = 2.5; r.mean_anomaly = 0.75;
    r.af0 = 1.2E-04; r.af1 = 0; r.week = 62;
    EXPECT_EQ(yuma::record_lines(r, yuma::RecordWriter::dostrup),
              "\n"
              "**dostrup** Week 62 almanac for PRN-07 **dostrup**\n"
              "ID:                         07\n"
              "Health:                     000\n"
              "Eccentricity:               4.8000000000E-03\n"
              "Time of Applicability(s):   6.1440000000E+04\n"
              "Orbital Inclination(rad):   9.5000000000E-01\n"
              "Rate of Right Ascen(r/s):  -8.0000000000E-09\n"
              "SQRT(A) (m^1/2):            5.1536000000E+03\n"
              "Right Ascen at TOA(rad):   -1.2500000000E+00\n"
              "Argument of Perigee(rad):   2.5000000000E+00\n"
              "Mean Anom(rad):             7.5000000000E-01\n"
              "Af0(s):                     1.2000000000E-04\n"
              "Af1(s/s):                   0.0000000000E+00\n"
              "week:                       062\n");
    std::string w = yuma::record_lines(r, yuma::RecordWriter::wimbrell);
    EXPECT_EQ(w.substr(0, 58), "\n**wimbrell**   Week 62 almanac for PRN-07   **wimbrell**\n");
    // Identical eccentricity lines for an eccentricity of zero or more.
    EXPECT_NE(w.find("\nEccentricity:               4.8000000000E-03\n"), std::string::npos);
}

TEST(RecordLines, Preamble) {
    EXPECT_EQ(yuma::week_line(148, 2022, 148), "GPS Almanac Week 148 (8bit) translates in <2022> to Week 148 (10bit) \n\n");
    EXPECT_EQ(yuma::toa_line(319488.0, 78), "ToA    319488 (secs)        78 (units)\n\n");
    EXPECT_EQ(yuma::active_count_line(32), "Active NAVSTAR Space Vehicles = 32\n\n");
    EXPECT_EQ(yuma::health_line(11, 255), "PRN = 11  Health = 255\n");
    EXPECT_EQ(yuma::health_line(5, 63), "PRN = 05  Health =  63\n");
}

} // namespace
