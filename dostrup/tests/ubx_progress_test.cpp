/*
 * Tests HeardSatellites, download_complete, almanac_system and progress_text with hand-built UBX
 * frames and times in nanoseconds. sfrbx builds an RXM-SFRBX message, class 0x02 id 0x13. Its
 * first two payload bytes are the gnssId and svId, the only bytes take reads.
 */
#include "dostrup/ubx_progress.h"

#include <gtest/gtest.h>

namespace {

using dostrup::SatelliteSets;

ubx::Frame sfrbx(std::uint8_t gnss_id, std::uint8_t sv_id) {
    ubx::Frame frame;
    frame.message_class = 0x02;
    frame.message_id = 0x13;
    frame.payload = {gnss_id, sv_id, 0, 0, 10, 0, 2, 0};
    return frame;
}

TEST(UbxProgress, TrackedSatellitesComeAndGo) {
    dostrup::HeardSatellites heard;
    constexpr std::int64_t s = 1'000'000'000;
    heard.take(sfrbx(0, 3), 0);       // GPS
    heard.take(sfrbx(2, 11), 1 * s);  // Galileo
    heard.take(sfrbx(6, 255), 1 * s); // GLONASS, slot not known yet: not counted
    heard.take(sfrbx(1, 123), 1 * s); // SBAS: not counted
    ubx::Frame sfrb;
    sfrb.message_class = 0x02;
    sfrb.message_id = 0x11;
    sfrb.payload = {4, 17};           // RXM-SFRB: channel, svid
    heard.take(sfrb, 2 * s);
    // Every subframe message counts, SBAS and the unknown GLONASS slot included: five.
    EXPECT_EQ(heard.subframes(), 5);
    // The SFRB svid (17) is taken from payload[1] as GPS. At 30 s every satellite was heard less
    // than 60 s ago.
    EXPECT_EQ(heard.tracked(30 * s), (SatelliteSets{{'G', {3, 17}}, {'E', {11}}}));
    // A minute without a subframe: no longer tracked.
    EXPECT_EQ(heard.tracked(60 * s + s / 2), (SatelliteSets{{'G', {17}}, {'E', {11}}}));
}

TEST(UbxProgress, SystemsWithoutAnyEphemerisAreNotWaitedForAfterTheirGrace) {
    dostrup::HeardSatellites heard;
    constexpr std::int64_t s = 1'000'000'000;
    auto hear_until = [&](std::int64_t from, std::int64_t to) {
        // Each satellite gets a subframe every 2 s, from `from` to `to` inclusive.
        for (std::int64_t t = from; t <= to; t += 2 * s) {
            heard.take(sfrbx(0, 3), t);
            heard.take(sfrbx(0, 5), t);
            heard.take(sfrbx(6, 7), t);  // GLONASS, never complete
            if (t >= 50 * s) heard.take(sfrbx(2, 11), t);  // Galileo, first heard late
        }
    };
    SatelliteSets complete{{'G', {3}}};
    hear_until(0, 30 * s);
    // At 30 s GLONASS is 30 s past its first subframe, within the 60 s grace, so R7 is waited for;
    // Galileo has not been heard yet.
    EXPECT_EQ(heard.waited_for(complete, 30 * s), (SatelliteSets{{'G', {3, 5}}, {'R', {7}}}));
    hear_until(32 * s, 70 * s);
    // At 70 s GLONASS is 70 s past its first subframe with nothing complete, so it is no longer
    // waited for; Galileo, first heard at 50 s, is 20 s into its grace.
    EXPECT_EQ(heard.waited_for(complete, 70 * s), (SatelliteSets{{'G', {3, 5}}, {'E', {11}}}));
    hear_until(72 * s, 110 * s);
    EXPECT_EQ(heard.waited_for(complete, 109 * s), (SatelliteSets{{'G', {3, 5}}, {'E', {11}}}));
    // 109 - 50 = 59 s is still inside the grace, but 110 - 50 = 60 s is not, because the test is
    // strictly less than.
    EXPECT_EQ(heard.waited_for(complete, 110 * s), (SatelliteSets{{'G', {3, 5}}}));
    // The progress line still shows them.
    EXPECT_EQ(heard.tracked(110 * s), (SatelliteSets{{'G', {3, 5}}, {'E', {11}}, {'R', {7}}}));
}

TEST(UbxProgress, CompleteWhenEveryTrackedSatelliteHasItsEphemeris) {
    SatelliteSets tracked{{'G', {3, 17}}, {'E', {11}}};
    struct Case {
        SatelliteSets complete;
        bool want_almanac, almanac_complete, done;
    };
    const Case cases[] = {
        {{{'G', {3, 17}}, {'E', {11}}}, false, false, true},
        {{{'G', {3, 17}, }, {'E', {11}}, {'C', {5}}}, false, false, true},  // more than tracked
        {{{'G', {3}}, {'E', {11}}}, false, false, false},
        {{{'G', {3, 17}}}, false, false, false},
        {{{'G', {3, 17}}, {'E', {11}}}, true, false, false},
        {{{'G', {3, 17}}, {'E', {11}}}, true, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(dostrup::download_complete(tracked, c.complete, c.want_almanac, c.almanac_complete), c.done);
    // With nothing tracked, a download is never complete.
    EXPECT_FALSE(dostrup::download_complete({}, {}, false, false));  // nothing heard yet
}

TEST(UbxProgress, TheAlmanacWaitedForIsGlonassOnlyWithoutGps) {
    dostrup::HeardSatellites heard;
    EXPECT_EQ(dostrup::almanac_system(heard), 'G');  // nothing heard yet
    // A GLONASS subframe with slot 255 does not count as hearing GLONASS.
    heard.take(sfrbx(6, 255), 0);                   // a slot not known yet
    EXPECT_EQ(dostrup::almanac_system(heard), 'G');
    heard.take(sfrbx(6, 7), 0);
    heard.take(sfrbx(2, 11), 0);
    // GLONASS without GPS gives 'R'; Galileo does not matter, and one GPS subframe turns it back
    // to 'G'.
    EXPECT_EQ(dostrup::almanac_system(heard), 'R');
    heard.take(sfrbx(0, 3), 0);
    EXPECT_EQ(dostrup::almanac_system(heard), 'G');
}

TEST(UbxProgress, ProgressText) {
    // Each system shows complete of tracked, and 65 seconds show as 1:05.
    EXPECT_EQ(dostrup::progress_text({{'G', {3, 17}}, {'E', {11, 12}}}, {{'G', {3}}, {'E', {11, 12}}},
                                     {'G', 12, 34, false}, 65),
              "Ephemerides G 1/2 E 2/2  Almanac 12/34 pages  1:05");
    // With nothing tracked or complete the line says "none yet", and seconds of -1 leave out the
    // time.
    EXPECT_EQ(dostrup::progress_text({}, {}, {'G', 0, 34, false}, -1), "Ephemerides none yet  Almanac 0/34 pages");
    // Complete from the receiver's AID-ALM answers, with few pages heard.
    EXPECT_EQ(dostrup::progress_text({{'G', {3}}}, {{'G', {3}}}, {'G', 2, 34, true}, 4),
              "Ephemerides G 1/1  Almanac complete  0:04");
    // A GLONASS-only receiver: the GLONASS almanac's strings.
    EXPECT_EQ(dostrup::progress_text({{'R', {2, 3}}}, {{'R', {2}}}, {'R', 14, 48, false}, 70),
              "Ephemerides R 1/2  Almanac 14/48 GLONASS strings  1:10");
    EXPECT_EQ(dostrup::progress_text({{'R', {2}}}, {{'R', {2}}}, {'R', 48, 48, true}, -1),
              "Ephemerides R 1/1  GLONASS almanac complete");
    // Every system a receiver sends, in the suite's order of systems
    // whatever order the map keeps them in.
    EXPECT_EQ(dostrup::progress_text({{'J', {1}}, {'C', {19, 20}}, {'E', {11}}, {'R', {7}}, {'G', {3}}},
                                     {{'C', {19}}, {'R', {7}}}, {'G', 0, 34, false}, -1),
              "Ephemerides G 0/1 R 1/1 E 0/1 C 1/2 J 0/1  Almanac 0/34 pages");
}

} // namespace
