// The receiver plan: which message and which method each generation gets,
// and the port items behind a device.
#include "receiver/ubx_receiver.h"

#include <gtest/gtest.h>

namespace {

// Protocol 14, and the 0004 hardware with protocol 0, both get rxm_sfrb with CFG-MSG only; a
// missing version counts as protocol 0 on other hardware, so it gets rxm_sfrbx, CFG-MSG first and
// the almanac poll.
TEST(UbxReceiver, PlanByGeneration) {
    struct Case {
        std::optional<ubx::ReceiverVersion> version;
        ubx::MessageId subframes;
        receiver::RateMethod first;
        bool poll_almanac;
    };
    // Only the hardware string and the protocol are read by plan_for, so the other fields stay
    // empty.
    auto version = [](const char* hardware, double protocol) {
        return ubx::ReceiverVersion{"", hardware, {}, protocol};
    };
    const Case cases[] = {
        {version("00080000", 18.0), ubx::rxm_sfrbx, receiver::RateMethod::messages, true},   // M8
        {version("00190000", 27.12), ubx::rxm_sfrbx, receiver::RateMethod::items, false},    // F9
        {version("000A0000", 34.10), ubx::rxm_sfrbx, receiver::RateMethod::items, false},    // M10
        {version("00040007", 14.0), ubx::rxm_sfrb, receiver::RateMethod::messages, true},    // u-blox 6
        {version("00040005", 0.0), ubx::rxm_sfrb, receiver::RateMethod::messages, true},     // u-blox 5
        {std::nullopt, ubx::rxm_sfrbx, receiver::RateMethod::messages, true},
    };
    for (const Case& c : cases) {
        receiver::ReceiverPlan plan = receiver::plan_for(c.version);
        EXPECT_EQ(plan.subframes, c.subframes);
        // Checked first because front() on an empty list is undefined.
        ASSERT_FALSE(plan.methods.empty());
        EXPECT_EQ(plan.methods.front(), c.first);
        EXPECT_EQ(plan.poll_almanac, c.poll_almanac);
    }
    // These paths need not exist: when canonical fails, the file name as given decides.
    EXPECT_EQ(receiver::port_items_for("/dev/ttyACM0"), std::vector<std::uint32_t>{ubx::key_sfrbx_usb});
    EXPECT_EQ(receiver::port_items_for("/dev/ttyUSB0"),
              (std::vector<std::uint32_t>{ubx::key_sfrbx_uart1, ubx::key_sfrbx_uart2}));
}

} // namespace
