// The checks of a source's navigation data, the same for a RINEX file and a
// u-blox log: GLONASS records with values no satellite sends or dated on a
// day apart are set aside, ephemerides whose own values or neighbours fail
// are left out, each named where its source held it.
#include "convert/navigation_checks.h"

#include "convert/ubx_candidates.h"
#include "rinex/navigation_file.h"
#include "text/line_reader.h"
#include "ubx/navigation_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string data_dir = CONVERT_TEST_DATA_DIR;

// A 2.10 GLONASS file of three records of 2012-10-31 (slot 3 at 00:15 and
// 00:45 UTC, slot 4 at 00:15), whose second record is spoiled case by case.
const std::string good_z = "    8.442449218750D+03 3.324668884277D+00-1.862645149231D-09 0.000000000000D+00";
std::vector<std::string> glonass_file(const std::string& first_line, const std::string& x_line,
                                      const std::string& y_line, const std::string& z_line = good_z) {
    return {
        "     2.10           G: GLONASS NAV DATA                     RINEX VERSION / TYPE",
        "                                                            END OF HEADER",
        " 3 12 10 31  0 15  0.0-1.236097887158D-04 0.000000000000D+00 1.077000000000D+04",
        "   -2.380982128906D+04 2.289457321167D-01-3.725290298462D-09 0.000000000000D+00",
        "   -8.908935546875D+03 2.536134719849D-01 9.313225746155D-10 5.000000000000D+00",
        "    2.209434082031D+03 3.556049346924D+00-1.862645149231D-09 0.000000000000D+00",
        first_line,
        x_line,
        y_line,
        z_line,
        " 4 12 10 31  0 15  0.0 2.330075949430D-05 0.000000000000D+00 1.077000000000D+04",
        "   -2.079326220703D+04-1.964067459106D+00-4.656612873077D-09 0.000000000000D+00",
        "    5.603735351562D+02-5.023946762085D-01 0.000000000000D+00 6.000000000000D+00",
        "   -1.474711718750D+04 2.746641159058D+00-9.313225746155D-10 0.000000000000D+00",
    };
}
const std::string good_first = " 3 12 10 31  0 45  0.0-1.236079260707D-04 0.000000000000D+00 1.257000000000D+04";
const std::string good_x = "   -2.261202880859D+04 1.100064277649D+00-2.793967723846D-09 0.000000000000D+00";
const std::string good_y = "   -8.311363281250D+03 3.686943054199D-01 9.313225746155D-10 5.000000000000D+00";

rinex::NavigationFile parsed(const std::vector<std::string>& lines) {
    auto result = rinex::parse_navigation(lines, [](double) { return 16.0; });
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
    return std::holds_alternative<rinex::NavigationFile>(result) ? std::get<rinex::NavigationFile>(result)
                                                                 : rinex::NavigationFile{};
}

TEST(NavigationChecks, FileRecordsNoSatelliteSendsAreSetAsideWithTheirLine) {
    struct Case {
        std::string what;
        std::string first, x, y;
        std::string message;  // found in the line that sets the record aside
        std::string z = good_z;
    };
    const Case cases[] = {
        {"slot 0", " 0" + good_first.substr(2), good_x, good_y, "R00 set aside: the slot 0 is outside 1..32"},
        {"slot 33", "33" + good_first.substr(2), good_x, good_y, "R33 set aside: the slot 33 is outside 1..32"},
        {"channel 14", good_first, good_x, good_y.substr(0, 60) + " 1.400000000000D+01",
         "R03 set aside: the frequency channel 14 is outside -7..+13"},
        {"channel -8", good_first, good_x, good_y.substr(0, 60) + "-8.000000000000D+00",
         "R03 set aside: the frequency channel -8 is outside -7..+13"},
        {"inside the Earth", good_first, "   -2.261202880859D+03" + good_x.substr(22),
         "   -3.311363281250D+03" + good_y.substr(22),
         "the position lies inside the Earth (", "    4.442449218750D+03" + good_z.substr(22)},
        {"beyond 30 000 km", good_first, "   -4.261202880859D+04" + good_x.substr(22), good_y,
         "the position lies beyond 30 000 km (44228.3 km"},
        {"velocity", good_first, good_x.substr(0, 22) + " 9.100064277649D+00" + good_x.substr(41), good_y,
         "the velocity 9.695 km/s is above 8 km/s"},
        {"acceleration", good_first, good_x.substr(0, 41) + " 2.000000000000D-05" + good_x.substr(60), good_y,
         "the lunisolar acceleration 2e-05 km/s^2 is above 1e-5 km/s^2"},
        {"another day", " 3 12 11 05  0 45  0.0" + good_first.substr(22), good_x, good_y,
         "R03 set aside: its epoch lies outside the file's days"},
        {"another year", " 3 13 10 31  0 45  0.0" + good_first.substr(22), good_x, good_y,
         "its epoch lies outside the file's days"},
    };
    rinex::NavigationFile good = parsed(glonass_file(good_first, good_x, good_y));
    convert::CheckedNavigation none = convert::check_navigation_data(good);
    EXPECT_EQ(good.ephemerides.size(), 3u);
    EXPECT_TRUE(none.set_aside.empty());
    EXPECT_TRUE(none.left_out.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rinex::NavigationFile file = parsed(glonass_file(c.first, c.x, c.y, c.z));
        // The reader keeps the record as it stands; the checks set it aside.
        ASSERT_EQ(file.ephemerides.size(), 3u);
        EXPECT_EQ(file.records.at("GLONASS FDMA"), 3);
        convert::CheckedNavigation checked = convert::check_navigation_data(file);
        ASSERT_EQ(file.ephemerides.size(), 2u);
        EXPECT_EQ(file.ephemerides[0].place.line, 3);
        EXPECT_EQ(file.ephemerides[1].place.line, 11);
        ASSERT_EQ(checked.set_aside.size(), 1u);
        EXPECT_EQ(checked.set_aside[0].rfind("line 7: GLONASS FDMA record of R", 0), 0u) << checked.set_aside[0];
        EXPECT_NE(checked.set_aside[0].find(c.message), std::string::npos) << checked.set_aside[0];
    }
}

TEST(NavigationChecks, TheFilesDaysRunThroughTheMedianEpoch) {
    const double day = 86400;
    // A daily file with the evening before: both days.
    convert::FileDays daily = convert::file_days({10 * day - 3600, 10 * day + 900, 10 * day + 40000, 10 * day + 80000});
    EXPECT_EQ(daily.from_seconds, 9 * day);
    EXPECT_EQ(daily.to_seconds, 11 * day);
    // A merged file of three days keeps all three; a lone date apart is none of them.
    convert::FileDays merged = convert::file_days({10 * day, 11 * day + 5, 11 * day + 6, 12 * day + 7, 40 * day});
    EXPECT_TRUE(merged.holds(10 * day) && merged.holds(12 * day + 7) && merged.holds(13 * day - 1));
    EXPECT_FALSE(merged.holds(40 * day));
    EXPECT_FALSE(merged.holds(13 * day));
}

TEST(NavigationChecks, ALogsDaysRunThroughTheReceiversTime) {
    const double day = 86400;
    // One ephemeris alone, dated years before or months after the receiver's
    // time, is none of the log's days; one of the evening before is.
    for (double apart : {-1095 * day, 150 * day}) {
        convert::FileDays days = convert::file_days({10 * day + apart}, 10 * day + 3600);
        EXPECT_FALSE(days.holds(10 * day + apart)) << apart;
        EXPECT_TRUE(days.holds(10 * day + 7200));
    }
    convert::FileDays evening = convert::file_days({10 * day - 900}, 10 * day + 300);
    EXPECT_TRUE(evening.holds(10 * day - 900));
}

// A log's data, of the week its receiver gave.
gnss::NavigationData log_data(const std::string& name) {
    text::LineReader reader;
    EXPECT_TRUE(reader.open(data_dir + "/ubx/" + name));
    ubx::NavigationCollector collector;
    EXPECT_TRUE(convert::collect_log(reader, collector));
    auto week = convert::log_week(collector, std::nullopt, 2448).week;
    EXPECT_TRUE(week);
    return ubx::navigation_data(collector, static_cast<int>(week.value_or(0)), 18);
}

std::vector<gnss::Ephemeris>::iterator first_of(gnss::NavigationData& data, char system) {
    return std::find_if(data.ephemerides.begin(), data.ephemerides.end(),
                        [system](const gnss::Ephemeris& e) { return e.system == system; });
}

// The three GLONASS faults a log can hold get the lines a file's get, with
// the log's byte and time where a file has its line.
TEST(NavigationChecks, ALogsGlonassRecordsAreSetAsideAsAFilesAre) {
    const gnss::NavigationData heard = log_data("gpsd_ublox-glo.log");
    gnss::NavigationData clean = heard;
    convert::CheckedNavigation none = convert::check_navigation_data(clean);
    ASSERT_TRUE(none.set_aside.empty()) << none.set_aside.front();

    struct Case {
        std::string what;
        void (*spoil)(gnss::GlonassEphemeris&);
        std::string message;
    };
    const Case cases[] = {
        {"at the Earth's centre", [](gnss::GlonassEphemeris& g) { g.position_km = {0, 0, 0}; },
         "set aside: the position lies inside the Earth (0.0 km from its centre)"},
        {"three years later", [](gnss::GlonassEphemeris& g) { g.reference_utc_seconds += 3 * 365 * 86400.0; },
         "set aside: its epoch lies outside the log's days"},
        {"channel 14", [](gnss::GlonassEphemeris& g) { g.frequency_channel = 14; },
         "set aside: the frequency channel 14 is outside -7..+13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gnss::NavigationData data = heard;
        auto r = first_of(data, 'R');
        ASSERT_NE(r, data.ephemerides.end());
        c.spoil(std::get<gnss::GlonassEphemeris>(r->broadcast.orbit));
        // The record's own date moves with it.
        if (c.what == "three years later") data.record_epochs_s[r - data.ephemerides.begin()] += 3 * 365 * 86400.0;
        std::string place = r->place.text();
        convert::CheckedNavigation checked = convert::check_navigation_data(data);
        ASSERT_EQ(checked.set_aside.size(), 1u);
        EXPECT_EQ(place.rfind("byte ", 0), 0u) << place;
        EXPECT_EQ(checked.set_aside[0].rfind(place + ": GLONASS FDMA ephemeris of R", 0), 0u) << checked.set_aside[0];
        EXPECT_NE(checked.set_aside[0].find(c.message), std::string::npos) << checked.set_aside[0];
        EXPECT_EQ(data.ephemerides.size(), heard.ephemerides.size() - 1);
    }
}

// An ephemeris of a log left out is named by its byte and the log's time,
// never by a line the log has not.
TEST(NavigationChecks, ALogsLeftOutEphemerisNamesItsByte) {
    gnss::NavigationData data = log_data("gpsd_ublox-ned-m8t-sbfrx3.log");
    auto g = first_of(data, 'G');
    ASSERT_NE(g, data.ephemerides.end());
    std::get<gnss::KeplerianOrbit>(g->broadcast.orbit).sqrt_a_m = 9000;  // beyond the 32-bit field
    convert::CheckedNavigation checked = convert::check_navigation_data(data);
    ASSERT_FALSE(checked.left_out.empty());
    const convert::LeftOutEphemeris& spoiled = checked.left_out.front();
    EXPECT_TRUE(spoiled.value_fault);
    EXPECT_TRUE(spoiled.place.in_log());
    EXPECT_EQ(spoiled.place.text().rfind("byte ", 0), 0u) << spoiled.place.text();
    for (const convert::LeftOutEphemeris& e : checked.left_out) {
        EXPECT_EQ(e.place.text().find("line"), std::string::npos) << e.place.text();
        EXPECT_EQ(e.reason.find("line 0"), std::string::npos) << e.reason;
    }
}

} // namespace
