#include "ubx/configuration.h"

#include <gtest/gtest.h>

namespace {

ubx::Frame only_frame(const std::vector<std::uint8_t>& bytes) {
    auto frames = ubx::decode_all(bytes);
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? ubx::Frame{} : frames.front();
}

TEST(Configuration, RateMessagesOnTheWire) {
    // The checksums worked out by hand from the class, id, length and payload.
    EXPECT_EQ(ubx::cfg_msg_set_current_port(ubx::rxm_sfrbx, 1),
              (std::vector<std::uint8_t>{0xB5, 0x62, 0x06, 0x01, 0x03, 0x00, 0x02, 0x13, 0x01, 0x20, 0x6C}));
    EXPECT_EQ(ubx::cfg_msg_poll(ubx::rxm_sfrbx),
              (std::vector<std::uint8_t>{0xB5, 0x62, 0x06, 0x01, 0x02, 0x00, 0x02, 0x13, 0x1E, 0x48}));

    ubx::PortRates rates{0, 1, 0, 5, 0, 0};
    auto reply = only_frame(ubx::cfg_msg_set_all_ports(ubx::rxm_sfrbx, rates));
    EXPECT_EQ(ubx::read_port_rates(reply, ubx::rxm_sfrbx), rates);
    EXPECT_FALSE(ubx::read_port_rates(reply, ubx::rxm_sfrb));  // the rates of another message
    auto set = ubx::read_rate_request(only_frame(ubx::cfg_msg_set_current_port(ubx::rxm_sfrbx, 1)));
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->all_ports);
    EXPECT_FALSE(set->poll);
    EXPECT_EQ(set->rate, 1);
    EXPECT_TRUE(ubx::read_rate_request(only_frame(ubx::cfg_msg_poll(ubx::rxm_sfrbx)))->poll);
}

TEST(Configuration, ItemsAreSetInRamOnly) {
    std::vector<ubx::ItemValue> items{{ubx::key_sfrbx_uart1, 1}, {ubx::key_sfrbx_usb, 0}};
    std::vector<std::uint8_t> frame = ubx::cfg_valset_ram(items);
    // version 0, layers 0x01 (RAM; no BBR, no flash), two reserved bytes
    ASSERT_GE(frame.size(), 10u);
    EXPECT_EQ(frame[6], 0x00);
    EXPECT_EQ(frame[7], 0x01);
    // key 0x20910232 little-endian and its one-byte value
    EXPECT_EQ((std::vector<std::uint8_t>(frame.begin() + 10, frame.begin() + 15)),
              (std::vector<std::uint8_t>{0x32, 0x02, 0x91, 0x20, 0x01}));
    auto list = ubx::read_items(only_frame(frame));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->layers, 0x01);
    EXPECT_EQ(list->items, items);

    std::vector<std::uint32_t> keys{ubx::key_sfrbx_uart1, ubx::key_sfrbx_uart2};
    EXPECT_EQ(ubx::read_item_poll(only_frame(ubx::cfg_valget_ram(keys))), keys);
}

TEST(Configuration, ItemSizesAndDamagedItemLists) {
    EXPECT_EQ(ubx::item_value_bytes(0x10720002), 1u);  // a one-bit item
    EXPECT_EQ(ubx::item_value_bytes(ubx::key_sfrbx_uart1), 1u);
    EXPECT_EQ(ubx::item_value_bytes(0x30210001), 2u);
    EXPECT_EQ(ubx::item_value_bytes(0x40520001), 4u);
    EXPECT_EQ(ubx::item_value_bytes(0x00000001), 0u);
    // A value cut short, and a key of no size.
    for (std::vector<std::uint8_t> payload : {std::vector<std::uint8_t>{1, 0, 0, 0, 0x01, 0x00, 0x21, 0x30, 0x05},
                                              std::vector<std::uint8_t>{1, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x05}}) {
        auto frame = only_frame(ubx::encode(0x06, 0x8B, payload));
        EXPECT_FALSE(ubx::read_items(frame));
    }
}

TEST(Configuration, AcknowledgementsAndVersions) {
    auto ack = ubx::read_acknowledgement(only_frame(ubx::acknowledgement(ubx::cfg_valset, true)));
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->accepted);
    EXPECT_EQ(ack->answered, ubx::cfg_valset);
    EXPECT_FALSE(ubx::read_acknowledgement(only_frame(ubx::acknowledgement(ubx::cfg_msg, false)))->accepted);
    EXPECT_FALSE(ubx::read_acknowledgement(only_frame(ubx::poll(ubx::mon_ver))));

    struct Case {
        std::vector<std::string> extensions;
        double protocol;
    };
    for (const Case& c : {Case{{"FWVER=SPG 3.01", "PROTVER=18.00", "GPS;GLO;GAL;BDS"}, 18.0},
                          Case{{"PROTVER 14.00"}, 14.0},  // u-blox 7
                          Case{{}, 0.0},                   // u-blox 5: none
                          Case{{"PROTVER=34.10"}, 34.1}}) {
        ubx::ReceiverVersion sent{"ROM CORE 3.01 (107888)", "00080000", c.extensions, 0};
        auto read = ubx::read_receiver_version(only_frame(ubx::receiver_version_reply(sent)));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->software, sent.software);
        EXPECT_EQ(read->hardware, "00080000");
        EXPECT_EQ(read->extensions, c.extensions);
        EXPECT_DOUBLE_EQ(read->protocol, c.protocol);
    }
    // A reply whose length is no whole number of extensions.
    EXPECT_FALSE(ubx::read_receiver_version(only_frame(ubx::encode(0x0A, 0x04, std::vector<std::uint8_t>(45, 'x')))));
}

} // namespace
