/*
 * Tests parse_utc and utc_text. Every accepted ISO form of the same instant must give the same
 * seconds since 1970, and malformed dates, times, non-zero offsets and out-of-range years must
 * give nothing.
 */
#include "sky/utc_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UtcText, ReadsTheIsoFormsAndWritesOne) {
    // 2026-12-13T09:30:00Z is 20800 days and 9.5 hours after 1970.
    const double t = 20800 * 86400.0 + 9.5 * 3600;
    struct {
        const char* text;
        double seconds;
    } cases[] = {{"2026-12-13T09:30:00Z", t},      {"2026-12-13T09:30Z", t},       {"2026-12-13 09:30:00", t},
                 {"2026-12-13T09:30:00+00:00", t}, {"2026-12-13T09:30:07.25Z", t + 7.25},
                 {"2026-12-13", t - 9.5 * 3600},   {"1970-01-01T00:00:00Z", 0}};
    for (auto c : cases) {
        auto read = sky::parse_utc(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_DOUBLE_EQ(*read, c.seconds) << c.text;
    }
    EXPECT_EQ(sky::utc_text(t), "2026-12-13T09:30:00Z");
    // utc_text rounds to the nearest second, so 59.6 s carries into the next minute.
    EXPECT_EQ(sky::utc_text(t + 59.6), "2026-12-13T09:31:00Z");
    // Negative times fall on the day before 1970.
    EXPECT_EQ(sky::utc_text(-1), "1969-12-31T23:59:59Z");
}

TEST(UtcText, RefusesWhatIsNotAnInstant) {
    for (const char* text : {"", "tomorrow", "2026-13-01", "2026-02-30T00:00Z", "2026-12-13T24:00Z",
                             "2026-12-13T09:60Z", "2026-12-13T09:30:60Z", "2026-12-13T09:30+01:00",
                             "2026-12-13T9:30Z", "1900-01-01", "2026-12-13T09:30:00.Z", "2026-12-13x"})
        EXPECT_FALSE(sky::parse_utc(text)) << text;
}

} // namespace
