// GLONASS ephemerides written as RINEX 4.00 records (dostrup --ubx writes
// them so) and read back give the converter the same element sets as the
// file they came from.
#include "convert/rinex_sets.h"
#include "convert/navigation_checks.h"
#include "rinex/navigation_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <variant>

namespace {

// GPS - UTC in 2012 (IERS Bulletin C).
constexpr int gps_minus_utc_2012_s = 16;

rinex::NavigationFile parsed(const std::variant<rinex::NavigationFile, std::string>& result) {
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
    return std::holds_alternative<rinex::NavigationFile>(result) ? std::get<rinex::NavigationFile>(result)
                                                                 : rinex::NavigationFile{};
}

TEST(GlonassRinexWritten, GivesTheSetsOfTheFileItCameFrom) {
    auto gps_minus_utc = [](double) { return gps_minus_utc_2012_s; };
    rinex::NavigationFile day =
        parsed(rinex::read_navigation_file(CONVERT_TEST_DATA_DIR "/rinex/rtklib_brdc3050.12g", gps_minus_utc));
    convert::check_navigation_data(day);
    std::vector<gnss::GlonassEphemeris> glonass;
    for (const gnss::Ephemeris& e : day.ephemerides)
        if (auto* g = std::get_if<gnss::GlonassEphemeris>(&e.broadcast.orbit)) glonass.push_back(*g);
    ASSERT_GT(glonass.size(), 500u);

    std::string text = rinex::navigation_text({}, glonass, gps_minus_utc_2012_s, "dostrup", 0);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    rinex::NavigationFile written = parsed(rinex::parse_navigation(lines, gps_minus_utc));
    ASSERT_EQ(written.ephemerides.size(), glonass.size());
    convert::CheckedNavigation checked = convert::check_navigation_data(written);
    EXPECT_TRUE(checked.set_aside.empty()) << checked.set_aside.front();
    EXPECT_TRUE(checked.left_out.empty());

    auto identity = [](char, int slot, double) -> std::optional<satellites::SatelliteIdentity> {
        return satellites::SatelliteIdentity{90000 + slot, "2012-001A", 'U'};
    };
    auto from_day = convert::rinex_element_sets(day, time_scale::built_in_leap_seconds(), {}, identity);
    auto from_written = convert::rinex_element_sets(written, time_scale::built_in_leap_seconds(), {}, identity);
    ASSERT_EQ(from_written.size(), from_day.size());
    int fitted = 0;
    for (std::size_t i = 0; i < from_day.size(); ++i) {
        SCOPED_TRACE(from_day[i].name);
        EXPECT_EQ(from_written[i].name, from_day[i].name);
        EXPECT_EQ(from_written[i].outcome.kind, from_day[i].outcome.kind);
        EXPECT_EQ(from_written[i].lines, from_day[i].lines);
        fitted += from_written[i].fitted();
    }
    EXPECT_GE(fitted, 20);
}

} // namespace
