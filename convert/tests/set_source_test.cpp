#include "convert/set_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace convert {
namespace {

constexpr SetSource eph = SetSource::ephemeris;
constexpr SetSource alm = SetSource::almanac;
constexpr SetSource none = SetSource::none;

TEST(BestOffer, EphemeridesOverAlmanacsThenTheNewer) {
    struct Case {
        const char* what;
        std::vector<SourceOffer> offers;
        std::optional<std::size_t> best;
    };
    const Case cases[] = {
        {"nothing offered", {}, std::nullopt},
        {"no set from any source", {{none, 9e8}, {none, 1e9}}, std::nullopt},
        {"an older ephemeris set beats a newer almanac", {{alm, 1e9}, {eph, 8e8}}, 1},
        {"a failed ephemeris fit leaves the almanac", {{none, 1e9}, {alm, 8e8}}, 1},
        {"the newer of two almanacs", {{alm, 8e8}, {alm, 9e8}, {alm, 7e8}}, 1},
        {"the newer of two ephemeris sets", {{eph, 9e8}, {alm, 9.5e8}, {eph, 8e8}}, 0},
        {"the first of equals", {{alm, 9e8}, {alm, 9e8}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(best_offer(c.offers), c.best) << c.what;
}

TEST(SetSource, EphemerisSetFirstThenTheAlmanac) {
    EXPECT_EQ(set_source(true, true), eph);
    EXPECT_EQ(set_source(true, false), eph);
    EXPECT_EQ(set_source(false, true), alm);
    EXPECT_EQ(set_source(false, false), none);
}

} // namespace
} // namespace convert
