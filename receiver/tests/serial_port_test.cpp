// The serial port on a pseudo-terminal whose master side the test holds:
// sending with the countdown at zero, kernel bytes kept over a close,
// flush, and the fatal errors of a port that cannot be used.
#include "receiver/serial_port.h"
#include "receiver/failure.h"
#include "receiver/tick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace receiver {
namespace {

class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave_path = ptsname(master);
        setenv("DOSTRUP_COM1", slave_path.c_str(), 1);
        serial_settings = SerialSettings{};
        serial_settings.baud = 9600;
        serial_flush();
        tick_hook();
    }

    void TearDown() override {
        serial_close();
        tick_unhook();
        serial_flush();
        if (master >= 0) ::close(master);
        unsetenv("DOSTRUP_COM1");
    }

    std::string take_from_master() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

    void put_to_master(const std::string& text) {
        ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::poll(nullptr, 0, 50);  // let the line discipline take them
    }

    std::string read_all() {
        std::string out;
        while (serial_available()) out += static_cast<char>(serial_read_byte());
        return out;
    }

    int master = -1;
    std::string slave_path;
};

TEST_F(SerialPortOnPty, SendsWithTheCountdownAtZeroWhileTheTransmitterIsFree) {
    serial_open();
    set_tick_countdown(0);
    EXPECT_EQ(serial_write_byte('A'), 1);
    EXPECT_EQ(take_from_master(), "A");

    // Nobody reads the master: the line fills up and, with the countdown at
    // zero, a byte that cannot go is given up at once.
    int sent = 0;
    int result = 1;
    while (result == 1 && sent < 1'000'000) {
        result = serial_write_byte('x');
        sent += result;
    }
    EXPECT_EQ(result, 0);
    EXPECT_GT(sent, 0);

    // With the countdown running, a busy transmitter is waited for until
    // the countdown is zero, then the byte is dropped.
    set_tick_countdown(2);
    EXPECT_EQ(serial_write_byte('y'), 0);
    EXPECT_EQ(tick_countdown(), 0);

    EXPECT_EQ(take_from_master(), std::string(static_cast<std::size_t>(sent), 'x'));
    EXPECT_EQ(serial_write_byte('B'), 1);
    EXPECT_EQ(take_from_master(), "B");
}

TEST_F(SerialPortOnPty, BytesWaitingInTheKernelSurviveACloseAndFlushDiscardsThem) {
    serial_open();
    put_to_master("$GPGGA");
    serial_close();
    // No port open: only the ring answers, and it holds what the kernel had.
    EXPECT_TRUE(serial_available());
    serial_settings.baud = 4800;
    serial_open();
    put_to_master(",1");
    EXPECT_EQ(read_all(), "$GPGGA,1");

    put_to_master("@@Cj");  // held by the kernel, not yet taken
    ring_store(receive_ring, 'z');
    serial_flush();
    EXPECT_FALSE(serial_available());
}

TEST_F(SerialPortOnPty, WaitForEventReturnsWhenAByteArrives) {
    serial_open();
    put_to_master("@");
    wait_for_event();
    ASSERT_TRUE(serial_available());
    EXPECT_EQ(serial_read_byte(), '@');
}

TEST_F(SerialPortOnPty, AHangUpIsFatalAndNamesTheDevice) {
    serial_open();
    ::close(master);
    master = -1;
    try {
        wait_for_event();
        serial_available();
        FAIL() << "no fatal error";
    } catch (const Failure& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(slave_path), std::string::npos) << message;
        EXPECT_NE(message.find("COM1"), std::string::npos) << message;
        EXPECT_NE(message.find("hung up"), std::string::npos) << message;
    }
    serial_close();  // the fatal path finds the port already put back
}

TEST_F(SerialPortOnPty, ClosingAPortThatHasHungUpIsNoError) {
    serial_open();
    ::close(master);
    master = -1;
    EXPECT_NO_THROW(serial_close());
}

TEST_F(SerialPortOnPty, APortHeldByAnotherProgramIsFatal) {
    int other = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        serial_open();
        FAIL() << "opened a port in use";
    } catch (const Failure& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(slave_path), std::string::npos) << message;
        EXPECT_NE(message.find("in use by another program"), std::string::npos) << message;
    }
    ::close(other);
    serial_open();  // free again
}

TEST_F(SerialPortOnPty, ARateThatIsNoRateIsFatalAndLeavesTheDeviceAsFound) {
    termios found{};
    ASSERT_EQ(tcgetattr(master, &found), 0);
    for (std::int16_t baud : {0, -9600}) {
        serial_settings.baud = baud;
        try {
            serial_open();
            ADD_FAILURE() << "opened at " << baud;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot configure COM1 (" + slave_path + "): " + std::to_string(baud) + " is not a baud rate");
        }
        termios after{};
        ASSERT_EQ(tcgetattr(master, &after), 0);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&found));
        EXPECT_EQ(after.c_lflag, found.c_lflag);
    }
    // The port was let go: it opens again at a real rate.
    serial_settings.baud = 9600;
    serial_open();
    EXPECT_EQ(serial_write_byte('A'), 1);
}

TEST(SerialPort, DevicesOfTheTwoPortsAndTheirOverrides) {
    unsetenv("DOSTRUP_COM1");
    unsetenv("DOSTRUP_COM2");
    EXPECT_EQ(serial_device_path(1), "/dev/ttyS0");
    EXPECT_EQ(serial_device_path(2), "/dev/ttyS1");
    setenv("DOSTRUP_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(serial_device_path(2), "/dev/ttyUSB0");
    EXPECT_EQ(serial_device_path(1), "/dev/ttyS0");
    unsetenv("DOSTRUP_COM2");
}

TEST(SerialPort, ADeviceThatCannotBeUsedIsFatalWithTheReason) {
    struct Case {
        const char* device;
        const char* message;
    };
    const Case cases[] = {
        {"/nonexistent/ttyQ9", "Cannot open COM2 (/nonexistent/ttyQ9): No such file or directory"},
        {"/dev/null", "Cannot configure COM2 (/dev/null): Inappropriate ioctl for device"},
    };
    for (const Case& c : cases) {
        setenv("DOSTRUP_COM2", c.device, 1);
        serial_settings = SerialSettings{};
        serial_settings.port = 2;
        try {
            serial_open();
            ADD_FAILURE() << "opened " << c.device;
        } catch (const Failure& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        serial_close();
    }
    unsetenv("DOSTRUP_COM2");
    serial_settings = SerialSettings{};
}

} // namespace
} // namespace receiver
