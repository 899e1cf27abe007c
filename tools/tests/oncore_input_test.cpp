// What the simulated receiver understands of the bytes it receives.
#include "tools/oncore_input.h"

#include <gtest/gtest.h>

namespace oncore {
namespace {

std::vector<InputEvent> feed(const std::string& bytes, int rate, Mode mode) {
    InputReader reader;
    std::vector<InputEvent> events;
    for (char c : bytes) reader.feed(static_cast<std::uint8_t>(c), rate, mode, events);
    return events;
}

TEST(OncoreInput, TheNmeaCommandAtFourThousandEightHundred) {
    auto events = feed("garbage$PMOTG,FOR,0\r\n", 4800, Mode::nmea);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::nmea_line);
    EXPECT_EQ(events[0].text, "$PMOTG,FOR,0");
}

TEST(OncoreInput, BytesAtTheWrongRateAreNoise) {
    auto events = feed("$PMOTG,FOR,0\r\n", 9600, Mode::nmea);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::ignored);
    EXPECT_EQ(events[0].bytes.size(), 14u);
    events = feed("@@Cj)\r\n", 4800, Mode::binary);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::ignored);
}

TEST(OncoreInput, CommandFramesWithAndWithoutParameter) {
    struct Case {
        std::string bytes;
        std::string command;
        int parameter;
        bool ok;
    };
    const Case cases[] = {
        {std::string("@@Cj\x29\r\n"), "Cj", -1, true},
        {std::string("@@Be\0\x27\r\n", 8), "Be", 0, true},
        {std::string("@@Ci\x01\x2b\r\n"), "Ci", 1, true},
        {std::string("@@Be\0\x28\r\n", 8), "Be", 0, false},
        {std::string("xx@@Cj\x29\r\n"), "Cj", -1, true},
        {std::string("@@Ea\x01\x02\x27\r\n"), "Ea", -1, true},
    };
    for (const Case& c : cases) {
        auto events = feed(c.bytes, 9600, Mode::binary);
        ASSERT_EQ(events.size(), 1u) << c.command;
        EXPECT_EQ(events[0].kind, InputEvent::frame);
        EXPECT_EQ(events[0].command, c.command);
        EXPECT_EQ(events[0].parameter, c.parameter) << c.command;
        EXPECT_EQ(events[0].checksum_ok, c.ok) << c.command;
    }
}

} // namespace
} // namespace oncore
