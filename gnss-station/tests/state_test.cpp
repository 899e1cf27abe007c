// The state file and the choice of sets: what is written reads back to the
// same sets, a file cut or altered does not read, and per satellite an
// ephemeris set wins over an almanac set, then the newer data.
#include "gnss-station/sets.h"
#include "gnss-station/state.h"
#include "tle/read.h"
#include "tle/write.h"

#include <gtest/gtest.h>

namespace gnss_station {
namespace {

// A GPS set read from two element lines, with every PublishedSet field given a value that a round
// trip must keep.
station::PublishedSet gps05() {
    auto raw = tle::read_element_lines(
        "1 35752U 09043A   20221.82645833  .00000000  00000-0  00000-0 0    05",
        "2 35752  54.6090 101.7760 0044617  47.0493 313.3809  2.00557011    03", {false});
    EXPECT_TRUE(std::holds_alternative<tle::ElementSet>(raw));
    station::PublishedSet p;
    if (auto* set = std::get_if<tle::ElementSet>(&raw)) p.set = *set;
    p.set.name = "GPS PRN=05";
    p.source = "u-blox capture";
    p.data_time_utc = "2020-08-08T19:50:06";
    p.fitted_unix = 1596916224;
    p.rms_km = 0.123456789012345;
    return p;
}

TEST(StateFile, WrittenSetsReadBackTheSame) {
    station::PublishedSet a = gps05();
    // b is an almanac set (rms_km -1) of another system, with spaces in its source.
    station::PublishedSet b = a;
    b.set.name = "GSAT0101 (GALILEO-PFM) E11";
    b.system = 'E';
    b.rms_km = -1;
    b.source = "watch/with spaces.rnx";
    std::string text = state_text({a, b});
    auto back = read_state_text(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(tle::three_lines((*back)[0].set), tle::three_lines(a.set));
    EXPECT_EQ((*back)[1].source, "watch/with spaces.rnx");
    EXPECT_EQ((*back)[1].system, 'E');
    EXPECT_EQ((*back)[0].rms_km, a.rms_km);
    EXPECT_EQ((*back)[0].data_time_utc, a.data_time_utc);
    // Writing what was read gives the same text, byte for byte.
    EXPECT_EQ(state_text(*back), text);

    // Damaged: cut anywhere, a line altered, something after the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, text.size() / 2, text.size() - 4})
        EXPECT_FALSE(read_state_text(text.substr(0, cut))) << cut;
    std::string altered = text;
    altered[text.find("\n1 ") + 5] = 'x';
    EXPECT_FALSE(read_state_text(altered));
    // Anything after "end" is refused.
    EXPECT_FALSE(read_state_text(text + "set"));
    // A file with no sets between the header and "end" reads back as an empty list.
    EXPECT_TRUE(read_state_text("gnss-station state 1\nend\n"));
}

// Each step is checked both ways: an ephemeris set beats an almanac set even when older, and
// between ephemeris sets the newer data wins.
TEST(SetChoice, EphemerisOverAlmanacThenNewer) {
    station::PublishedSet almanac = gps05();
    almanac.rms_km = -1;
    almanac.data_time_utc = "2020-08-09T00:00:00";
    station::PublishedSet ephemeris = almanac;
    ephemeris.rms_km = 0.2;
    ephemeris.data_time_utc = "2020-08-08T18:00:00";
    station::PublishedSet newer = ephemeris;
    newer.data_time_utc = "2020-08-08T20:00:00";

    EXPECT_TRUE(replaces(ephemeris, almanac));  // older, but from ephemerides
    EXPECT_FALSE(replaces(almanac, ephemeris));
    EXPECT_TRUE(replaces(newer, ephemeris));
    EXPECT_FALSE(replaces(ephemeris, newer));

    station::PublishedSet galileo = newer;
    galileo.set.name = "GSAT0101 E11";
    galileo.system = 'E';
    station::PublishedSet glonass = newer;
    glonass.set.name = "GLONASS R01";
    glonass.system = 'R';
    SetTable table;
    // All three names are new, so the offer reports a change.
    EXPECT_TRUE(table.offer({galileo, newer, glonass}));
    // The almanac set loses to the ephemeris set held, and the older ephemeris set loses to the
    // newer one held.
    EXPECT_FALSE(table.offer({almanac, ephemeris}));
    auto ordered = table.ordered();
    ASSERT_EQ(ordered.size(), 3u);
    // GPS comes before GLONASS and Galileo, and still holds the newer data.
    EXPECT_EQ(ordered[0].set.name, "GPS PRN=05");
    EXPECT_EQ(ordered[0].data_time_utc, "2020-08-08T20:00:00");
    EXPECT_EQ(ordered[1].system, 'R');
    EXPECT_EQ(ordered[2].system, 'E');
}

} // namespace
} // namespace gnss_station
