#include "receiver/serial_line.h"

#include <cstdlib>

namespace receiver {
namespace {

struct Rate {
    int rate;
    speed_t constant;
};

constexpr Rate rates[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},   {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200}, {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

} // namespace

int standard_rate(int baud) {
    if (baud <= 0) return 0;
    int best = rates[0].rate;
    for (const Rate& r : rates)
        if (std::abs(r.rate - baud) < std::abs(best - baud)) best = r.rate;
    return best;
}

speed_t speed_constant(int rate) {
    for (const Rate& r : rates)
        if (r.rate == rate) return r.constant;
    return B9600;
}

termios line_settings(const termios& current, const SerialSettings& settings) {
    termios line = current;
    cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    switch (settings.data_bits) {
    case 5: line.c_cflag |= CS5; break;
    case 6: line.c_cflag |= CS6; break;
    case 7: line.c_cflag |= CS7; break;
    default: line.c_cflag |= CS8; break;
    }
    if (settings.parity == 1) line.c_cflag |= PARENB | PARODD;
    if (settings.parity == 2) line.c_cflag |= PARENB;
    if (settings.stop_bits == 2) line.c_cflag |= CSTOPB;
    line.c_cflag |= CLOCAL | CREAD;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // One byte at least, no timer: with the device opened non-blocking a read
    // then gives "try again" when nothing is there, and 0 only on a hang-up.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    speed_t speed = speed_constant(standard_rate(settings.baud));
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    return line;
}

} // namespace receiver
