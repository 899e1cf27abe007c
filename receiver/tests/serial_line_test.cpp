// The line settings: raw 8N1 at the rate asked for, receiver on, modem
// control ignored, no hang-up on close.
#include "receiver/serial_line.h"

#include <gtest/gtest.h>

namespace receiver {
namespace {

TEST(SerialLine, RawEightNoneOneWithoutHangUpOnClose) {
    termios found{};
    found.c_cflag = HUPCL | CRTSCTS | PARENB | CSTOPB | CS7 | B38400;
    found.c_lflag = ICANON | ECHO | ISIG;
    found.c_iflag = IXON | ICRNL;
    found.c_oflag = OPOST | ONLCR;
    SerialSettings settings;
    settings.baud = 4800;
    termios line = line_settings(found, settings);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B4800));
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B4800));
    settings.baud = 9600;
    termios faster = line_settings(found, settings);
    EXPECT_EQ(cfgetospeed(&faster), static_cast<speed_t>(B9600));
}

TEST(SerialLine, OtherRatesGoToTheNearestStandardRate) {
    struct Case {
        int baud, rate;
    };
    const Case cases[] = {{4800, 4800}, {9600, 9600}, {19200, 19200}, {9000, 9600}, {5000, 4800},
                          {1, 50},      {32767, 38400}, {0, 0},       {-9600, 0}};
    for (const Case& c : cases) EXPECT_EQ(standard_rate(c.baud), c.rate) << c.baud;
}

} // namespace
} // namespace receiver
