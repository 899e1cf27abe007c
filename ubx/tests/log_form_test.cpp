#include "ubx/frame.h"
#include "ubx/log_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string head_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(4096, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Every u-blox log of the test data is told by its head; no almanac, SEM or
// RINEX file of the test data is taken for one.
TEST(UbxLogForm, TheTestDataAreToldApart) {
    std::filesystem::path data = std::filesystem::path(UBX_TEST_DATA_DIR).parent_path();
    int logs = 0, others = 0;
    for (const char* folder : {"ubx", "yuma", "sem", "rinex", "nmea", "tle"}) {
        for (const auto& entry : std::filesystem::directory_iterator(data / folder)) {
            std::string name = entry.path().filename().string();
            if (name.ends_with(".chk") || name.ends_with(".gz")) continue;
            bool log = std::string_view(folder) == "ubx";
            // A capture of NMEA sentences (after gpsd's comment lines) counts
            // as a receiver's log, one without UBX messages.
            std::string head = head_of(entry.path());
            std::size_t first = 0;
            while (first < head.size() && head[first] == '#') first = head.find('\n', first) + 1;
            bool nmea = std::string_view(folder) == "nmea" && head.compare(first, 3, "$GP") == 0;
            EXPECT_EQ(ubx::looks_like_ubx_log(head_of(entry.path())), log || nmea) << name;
            ++(log ? logs : others);
        }
    }
    EXPECT_EQ(logs, 4);
    EXPECT_GT(others, 20);
}

TEST(UbxLogForm, Heads) {
    std::vector<std::uint8_t> frame = ubx::encode(0x01, 0x20, std::vector<std::uint8_t>(16, 0));
    std::string message(frame.begin(), frame.end());
    struct Case {
        const char* name;
        std::string head;
        bool log;
    } cases[] = {
        {"a message after noise", "\x01\x02noise" + message, true},
        // A stray header stating 8,000 bytes hides none of the messages after it.
        {"a stray header, then messages", std::string("\xB5\x62\x0A\x04\x40\x1F", 6) + message + message, true},
        {"comment lines, then NMEA", "# gpsd log\n# more\n$GPGGA,120000,,,,,0,00,,,M,,M,,*66\r\n", true},
        {"a message with a wrong checksum", message.substr(0, message.size() - 1) + "x", false},
        {"a message cut by the head's end", message.substr(0, 10), false},
        {"a YUMA record", "******** Week 147 almanac for PRN-01 ********\r\nID: 01\r\n", false},
        {"a dollar that is no sentence", "$ 12 dollars\n", false},
        {"comment lines only", "# nothing\n# else", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ubx::looks_like_ubx_log(c.head), c.log) << c.name;
}

// The two lines that the form of a text is told by are not enough for a log
// that opens with comment lines or binary frames: those ask for more.
TEST(UbxLogForm, FirstLinesThatAskForMore) {
    std::vector<std::uint8_t> frame = ubx::encode(0x02, 0x13, std::vector<std::uint8_t>{0x0A, 0x0A, 0x0A});
    struct Case {
        const char* name;
        std::string first_lines;
        bool more;
    } cases[] = {
        {"gpsd's comment lines", "# Name: ublox-ned-m8t-sbfrx3.log\n# Chipset: u-blox\n", true},
        {"a frame with line feeds", std::string(frame.begin(), frame.begin() + 7), true},
        {"noise, then a sync byte", "\x01\x02\xB5", true},
        {"a YUMA record", "******** Week 147 almanac for PRN-01 ********\r\nID: 01\r\n", false},
        {"a SEM header", "31 CURRENT.ALM\r\n 862 319488\r\n", false},
        {"an NMEA sentence", "$GPGGA,120000,,,,,0,00,,,M,,M,,*66\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ubx::may_open_ubx_log(c.first_lines), c.more) << c.name;
}

} // namespace
