// The station's settings: the configuration file's lines, the command
// line winning over it, and the values refused.
#include "gnss-station/options.h"

#include <gtest/gtest.h>

namespace gnss_station {
namespace {

// Parses against the station's option_specs under the program name that prefixes each error.
console::CommandLine parsed(const std::vector<std::string>& words) {
    return console::parse_command_line("gnss-station", words, option_specs);
}

// Expects the words to parse, then turns them into settings; problems of meaning are left in the
// returned problem.
CommandLine line_of(const std::vector<std::string>& words) {
    console::CommandLine line = parsed(words);
    EXPECT_EQ(line.error, "");
    return settings_given(line);
}

// Comments, blank lines and a bare flag line are accepted. The command line's values win over the
// file's, and of --listen given twice the last one wins.
TEST(StationSettings, ConfigurationOverlaidByTheCommandLine) {
    ConfigFile file = read_config_text("# the station\n"
                                       "ubx\n"
                                       "device = /dev/ttyUSB0   # a comment\n"
                                       "listen=0.0.0.0:8473\n"
                                       "site = 52.5, 13.4, 40\n"
                                       "\n");
    ASSERT_EQ(file.problem, "");
    CommandLine line = line_of({"--listen", "127.0.0.1:8000", "--watch=/srv/drop", "--listen", "127.0.0.1:9000",
                                "--config", "station.conf"});
    ASSERT_EQ(line.problem, "");
    EXPECT_EQ(line.config, "station.conf");
    // --config names the file to read; it is not a setting to overlay.
    EXPECT_FALSE(line.given.contains("config"));
    Resolved r = resolve(file.values, line.given);
    ASSERT_EQ(r.problem, "");
    EXPECT_TRUE(r.settings.ubx);
    EXPECT_EQ(r.settings.device, "/dev/ttyUSB0");
    EXPECT_EQ(r.settings.listen, "127.0.0.1:9000");
    EXPECT_EQ(r.settings.watch, "/srv/drop");
    ASSERT_TRUE(r.settings.site);
    EXPECT_DOUBLE_EQ(r.settings.site->latitude_deg, 52.5);
    EXPECT_DOUBLE_EQ(r.settings.site->height_m, 40);
    // refit_every_s comes out as 600, though neither the file nor the command line gave it.
    EXPECT_EQ(r.settings.refit_every_s, 600);
}

TEST(StationSettings, RefusedLinesAndValues) {
    // Each refused line is reported with its number, and config is refused inside the file.
    EXPECT_NE(read_config_text("port = 80\n").problem.find("line 1"), std::string::npos);
    EXPECT_NE(read_config_text("ubx = yes\njust words\n").problem.find("line 2"), std::string::npos);
    EXPECT_NE(read_config_text("config = other.conf\n").problem.find("line 1"), std::string::npos);
    EXPECT_NE(read_config_text("device\n").problem.find("line 1"), std::string::npos);
    struct {
        std::vector<std::string> words;
        const char* error;
    } wrong_lines[] = {
        {{"--device"}, "gnss-station: option '--device' needs a value (see gnss-station --help)"},
        {{"--bogus"}, "gnss-station: unknown option '--bogus' (see gnss-station --help)"},
        {{"--ubx=yes"}, "gnss-station: option '--ubx' takes no value (see gnss-station --help)"},
    };
    for (const auto& c : wrong_lines) EXPECT_EQ(parsed(c.words).error, c.error);
    // Words that are not options are refused, also after "--", which ends the options.
    EXPECT_EQ(line_of({"--ubx", "drop"}).problem, "unexpected argument \"drop\"");
    EXPECT_EQ(line_of({"--ubx", "--", "--watch"}).problem, "unexpected argument \"--watch\"");
    struct Case {
        std::map<std::string, std::string> given;
        const char* part;
    } cases[] = {
        {{{"ubx", ""}, {"baud", "fast"}}, "baud"},
        {{{"ubx", ""}, {"site", "95,10"}}, "site"},
        {{{"ubx", ""}, {"listen", "8473"}}, "listen"},
        {{{"ubx", ""}, {"refit-every", "0"}}, "refit-every"},
        {{{"device", "/dev/ttyACM0"}}, "no source"},
    };
    // Each case must name the setting at fault; a device without ubx gives "no source".
    for (const Case& c : cases) EXPECT_NE(resolve({}, c.given).problem.find(c.part), std::string::npos) << c.part;
}

TEST(StationSettings, Site) {
    auto site = resolve({}, {{"site", "-33.9, 18.4"}});
    ASSERT_TRUE(site.settings.site) << site.problem;
    EXPECT_DOUBLE_EQ(site.settings.site->longitude_deg, 18.4);
    EXPECT_DOUBLE_EQ(site.settings.site->height_m, 0);
    // Each of these forms is refused with the LAT,LON usage; two numbers alone are accepted, with
    // a height of 0.
    for (const char* bad : {"", "1", "1,2,3,4", "1,,2", "1,2,", "a,b"})
        EXPECT_NE(resolve({}, {{"site", bad}}).problem.find("site takes LAT,LON"), std::string::npos) << bad;
    // A longitude of 200 is refused by its range, and the message names the value.
    EXPECT_NE(resolve({}, {{"site", "10,200"}}).problem.find("the longitude 200 is outside"), std::string::npos);
}

} // namespace
} // namespace gnss_station
