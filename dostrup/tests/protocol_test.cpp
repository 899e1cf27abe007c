/*
 * Tests OnCore command frames and receive_page, which takes page messages from
 * receiver::receive_ring, stores them in dostrup::page_table and ends fatal conditions by throwing
 * the test FatalError. Most tests push bytes straight into the ring with no port open. The budget
 * test instead opens a pseudo-terminal and writes to it from a thread, so real time passes while
 * bytes arrive. receive_page returns false after storing a page and true when the download ends,
 * on the end page or on a key.
 */
#include "dostrup/protocol.h"
#include "receiver/serial_port.h"
#include "dostrup/tests/fatal_for_tests.h"
#include "receiver/tick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CommandFrame, WireBytes) {
    struct Case { const char* command; Bytes bytes; };
    // Each frame is "@@", the command letters, a raw parameter byte for a trailing digit, one
    // checksum byte, then CR LF.
    const Case cases[] = {
        {"Cj", {0x40, 0x40, 0x43, 0x6A, 0x29, 0x0D, 0x0A}},
        {"Be0", {0x40, 0x40, 0x42, 0x65, 0x00, 0x27, 0x0D, 0x0A}},
        {"Ci1", {0x40, 0x40, 0x43, 0x69, 0x01, 0x2B, 0x0D, 0x0A}},
        {"Ci8", {0x40, 0x40, 0x43, 0x69, 0x08, 0x22, 0x0D, 0x0A}},
        // The digit 9 stands for the parameter byte 0xFF.
        {"Be9", {0x40, 0x40, 0x42, 0x65, 0xFF, 0xD8, 0x0D, 0x0A}},
    };
    for (const Case& c : cases) {
        std::string frame = dostrup::command_frame(c.command);
        EXPECT_EQ(Bytes(frame.begin(), frame.end()), c.bytes) << c.command;
    }
}

// A page message with a right checksum.
Bytes page_message(int subframe, int page, std::uint8_t fill = 0x11) {
    // 33 bytes: "@@Cb", the subframe, the page, 24 data bytes counting up from fill, a checksum
    // over the message from its first byte, then CR LF.
    Bytes m = {'@', '@', 'C', 'b', static_cast<std::uint8_t>(subframe), static_cast<std::uint8_t>(page)};
    for (int i = 0; i < 24; ++i) m.push_back(static_cast<std::uint8_t>(fill + i));
    m.push_back(dostrup::page_checksum(m.data()));
    m.push_back('\r');
    m.push_back('\n');
    return m;
}

// The pages go through the receive ring with no port open, where
// serial_available looks at the ring only.
class ReceivePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ring, the page table and the page count are globals, so every test starts with all
        // of them empty.
        receiver::receive_ring = receiver::ReceiveRing{};
        for (dostrup::AlmanacPage& page : dostrup::page_table) page = {};
        dostrup::page_count = 0;
        receiver::tick_hook();
    }
    void TearDown() override { receiver::tick_unhook(); }

    static void feed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) receiver::ring_store(receiver::receive_ring, b);
    }
    static void feed_pages(int count) {
        // Gives subframe-5 pages 1 to 24 cycling, each with its own fill; none is subframe 4 page
        // 25, the end page.
        for (int i = 0; i < count; ++i) feed(page_message(5, i % 24 + 1, static_cast<std::uint8_t>(i)));
    }
    static bool no_key() { return false; }
    static bool key() { return true; }
    static bool receive() { return dostrup::receive_page(no_key); }
    // Calls receive_page until it reports the end, and returns the fatal error's text or "(no
    // fatal error)".
    static std::string fatal_message() {
        try {
            while (!receive()) {
            }
        } catch (const dostrup::test::FatalError& error) {
            return error.what();
        }
        return "(no fatal error)";
    }
};

TEST_F(ReceivePageTest, StoresPageAndSkipsWhatComesBefore) {
    // A whole "@@Cj" frame and stray bytes come before the page; none of them may be stored.
    Bytes noise = {'@', '@', 'C', 'j', 'x', 0x0D, 0x0A, 0x00, '@', 0xFF};
    feed(noise);
    Bytes message = page_message(5, 3, 0x40);
    feed(message);
    EXPECT_FALSE(receive());
    ASSERT_EQ(dostrup::page_count, 1);
    const dostrup::AlmanacPage& stored = dostrup::page_table[0];
    // The stored data is the message's bytes 6 to 29, and the subframe and page come from bytes 4
    // and 5.
    EXPECT_EQ(Bytes(stored.data, stored.data + 24), Bytes(message.begin() + 6, message.begin() + 30));
    EXPECT_EQ(stored.subframe, 5);
    EXPECT_EQ(stored.page, 3);
}

TEST_F(ReceivePageTest, ThirdAtSignBreaksTheHeader) {
    // "@@@Cb" does not synchronise: the third '@' is dropped and "Cb" then
    // fails too. A search that held on to "@@" would take the bytes behind
    // it as a page.
    Bytes bad = {'@', '@', '@', 'C', 'b', 5, 9};
    for (int i = 0; i < 24; ++i) bad.push_back(static_cast<std::uint8_t>(0x30 + i));
    // The checksum starts at the second '@'. A search that resynchronised there would find a right
    // checksum and store this block.
    bad.push_back(dostrup::page_checksum(bad.data() + 1));
    bad.push_back('\r');
    bad.push_back('\n');
    feed(bad);
    feed(page_message(5, 1, 0x70));
    EXPECT_FALSE(receive());
    ASSERT_EQ(dostrup::page_count, 1);
    EXPECT_EQ(dostrup::page_table[0].page, 1);
    // Only the page that follows is stored, recognisable by its fill 0x70.
    EXPECT_EQ(dostrup::page_table[0].data[0], 0x70);
}

TEST_F(ReceivePageTest, LineEndNotExamined) {
    Bytes message = page_message(5, 2);
    // Bytes 31 and 32, where CR LF belong, are replaced, and the page is stored all the same.
    message[31] = 'x';
    message[32] = 'y';
    feed(message);
    EXPECT_FALSE(receive());
    EXPECT_EQ(dostrup::page_count, 1);
}

TEST_F(ReceivePageTest, RealDownloadEndsOnItsEndPage) {
    std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "../../tests/data/oncore";
    std::ifstream in(data / "halsampson_Moto.1.alm", std::ios::binary);
    Bytes capture((std::istreambuf_iterator<char>(in)), {});
    // The capture sits relative to this source file and holds 34 messages of 33 bytes each.
    ASSERT_EQ(capture.size(), 34u * 33u);
    feed(capture);
    int calls = 1;
    while (!receive()) ++calls;
    // The 34th call returns true. Entry 32 is subframe 5 page 25 with the 8-bit week in byte 2,
    // and entry 33 is the end page, subframe 4 page 25.
    EXPECT_EQ(calls, 34);
    EXPECT_EQ(dostrup::page_count, 34);
    EXPECT_EQ(dostrup::page_table[32].subframe, 5);
    EXPECT_EQ(dostrup::page_table[32].page, 25);
    EXPECT_EQ(dostrup::page_table[32].data[2], 148);  // the 8-bit week
    EXPECT_EQ(dostrup::page_table[33].subframe, 4);
    EXPECT_EQ(dostrup::page_table[33].page, 25);
}

TEST_F(ReceivePageTest, FatalConditions) {
    struct Case { const char* name; Bytes bytes; const char* message; int stored; };
    Bytes wrong_sum = page_message(5, 1);
    wrong_sum[30] ^= 0x01;
    Bytes no_almanac_wrong_sum = page_message(0, 0);
    // Subframe 0 page 0 with a wrong checksum still reports the CRC failure, so the checksum is
    // judged before the page numbers.
    no_almanac_wrong_sum[30] ^= 0x80;
    Bytes twenty;  // the end page as the 20th
    for (int i = 0; i < 20; ++i) {
        // Nineteen ordinary pages followed by the end page: an end page arriving before the 34th
        // is fatal, and all 20 pages stay stored.
        Bytes page = i < 19 ? page_message(5, i + 1) : page_message(4, 25);
        twenty.insert(twenty.end(), page.begin(), page.end());
    }
    const Case cases[] = {
        {"checksum", wrong_sum, "CRC failure in RCVD Data, please try again !", 0},
        {"checksum before page numbers", no_almanac_wrong_sum, "CRC failure in RCVD Data, please try again !", 0},
        {"no almanac", page_message(0, 0),
         "\nNo valid ALMANAC ready yet from RCVR, try again in 1/4 of an hour !!!\n", 1},
        {"early end page", twenty, "Did not receive 34 Lines of the Almanac", 20},
    };
    for (const Case& c : cases) {
        // Called again for each case, so each starts from an empty ring and table.
        SetUp();
        feed(c.bytes);
        EXPECT_EQ(fatal_message(), c.message) << c.name;
        EXPECT_EQ(dostrup::page_count, c.stored) << c.name;
    }
}

TEST_F(ReceivePageTest, ThirtyFifthPageIsNotStored) {
    feed_pages(34);  // none of them the end page
    feed(page_message(4, 25));
    EXPECT_EQ(fatal_message(), "Too many lines received !!");
    EXPECT_EQ(dostrup::page_count, 34);
    // The 35th message is refused and not stored: entry 33 still holds the 34th page, a subframe-5
    // page.
    EXPECT_EQ(dostrup::page_table[33].subframe, 5);
}

TEST_F(ReceivePageTest, KeyEndsTheDownloadBeforeAnyByteIsTaken) {
    feed(page_message(5, 1));
    EXPECT_TRUE(dostrup::receive_page(key));
    // The key is checked before any byte is read: nothing is stored and the whole page is still
    // waiting in the ring.
    EXPECT_EQ(dostrup::page_count, 0);
    EXPECT_TRUE(receiver::serial_available());
}

TEST_F(ReceivePageTest, TimeOutsBeforeAndAfterTheHeader) {
    // Each waits out the whole budget of 90 ticks, about 5 s.
    feed({'x', '@', '@', 'C'});
    // A header that stops after "@@C" counts as no header at all; the 20 bytes of a page that
    // follow give the block time-out instead.
    EXPECT_EQ(fatal_message(), "No ALMANAC data received, ONCORE attached ??");
    SetUp();
    Bytes half = page_message(5, 1);
    half.resize(20);
    feed(half);
    EXPECT_EQ(fatal_message(), "RS232 Time out - no data - expecting a block !!!");
    EXPECT_EQ(dostrup::page_count, 0);
}

// A receiver that keeps talking but never completes a page: the budget of
// 90 ticks (about 4.9 s) is set once per page, so the run stops while the
// bytes still flow, not once they stop.
TEST(ReceivePageBudget, ABudgetThatBytesInFlowDoNotRenew) {
    // A pseudo-terminal pair: the port opens the slave named through DOSTRUP_COM1, and the thread
    // writes to the master.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    setenv("DOSTRUP_COM1", ptsname(master), 1);
    receiver::serial_settings = receiver::SerialSettings{};
    receiver::serial_open();
    receiver::tick_hook();

    struct Case {
        const char* name;
        std::string start;
        int gap_ms;     // between two bytes of the stream
        int stream;     // bytes in the stream, lasting well over 90 ticks
        const char* message;
    };
    const Case cases[] = {
        // One 'x' every 50 ms for 10 s, never a header.
        {"no header", "", 50, 200, "No ALMANAC data received, ONCORE attached ??"},
        // A header, then one byte every 250 ms: the 29 bytes still missing
        // would take 7 s.
        {"slow block", "@@Cb", 250, 28, "RS232 Time out - no data - expecting a block !!!"},
    };
    for (const Case& c : cases) {
        // Drops bytes left from the previous case and clears the page count.
        receiver::serial_flush();
        dostrup::page_count = 0;
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        // Writes the optional start, then one 'x' after each gap, until the stream is done or stop
        // is set.
        std::thread receiver([&] {
            if (!c.start.empty() && ::write(master, c.start.data(), c.start.size()) < 0) return;
            for (int i = 0; i < c.stream && !stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
                if (::write(master, "x", 1) != 1) return;
                ++sent;
            }
        });
        std::string message = "(no fatal error)";
        try {
            dostrup::receive_page([] { return false; });
        } catch (const dostrup::test::FatalError& error) {
            message = error.what();
        }
        // Read before stop is set. Between 1 and stream - 1 bytes sent means the error came while
        // bytes were still flowing.
        int sent_by_then = sent;
        stop = true;
        receiver.join();
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_GT(sent_by_then, 0) << c.name;
        EXPECT_LT(sent_by_then, c.stream) << c.name << ": stopped only when the bytes stopped";
    }

    // The tick and the port are released before the master closes, and the variable is removed so
    // later tests do not open this terminal.
    receiver::tick_unhook();
    receiver::serial_close();
    receiver::serial_flush();
    ::close(master);
    unsetenv("DOSTRUP_COM1");
}

} // namespace
