// The serial port on a POSIX serial device. The receive ring is filled by
// the program itself: every look for data first moves what the kernel holds
// into the ring, without blocking.
#include "receiver/serial_port.h"

#include "console/console.h"
#include "receiver/failure.h"
#include "receiver/serial_line.h"
#include "receiver/tick.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace receiver {

SerialSettings serial_settings;
ReceiveRing receive_ring;

namespace {

int device = -1;
std::string device_path;
int device_port = 0;
// The device's settings as found at its first open, put back at every close
// and on every way out.
termios found_settings{};
std::string found_path;
volatile std::sig_atomic_t have_found_settings = 0;
volatile std::sig_atomic_t hook_device = -1;
std::uint8_t farewell[farewell_capacity];
volatile std::sig_atomic_t farewell_length = 0;

// Sends the farewell bytes once, with only async-signal-safe calls; the
// device is non-blocking, so a full line drops them rather than hang.
void send_farewell(int fd) {
    std::size_t length = static_cast<std::size_t>(farewell_length);
    farewell_length = 0;
    std::size_t sent = 0;
    int tries = 0;
    while (sent < length && tries++ < 50) {
        ssize_t n = ::write(fd, farewell + sent, length - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        else ::poll(nullptr, 0, 2);
    }
    // Let the line carry them out before its settings change.
    if (sent > 0) tcdrain(fd);
}

// Runs on every way out, signals included: only async-signal-safe calls.
void restore_on_exit() {
    int fd = hook_device;
    if (fd < 0) return;
    send_farewell(fd);
    if (have_found_settings) tcsetattr(fd, TCSANOW, &found_settings);
    ioctl(fd, TIOCNXCL);
}

std::string port_name() {
    if (device_port == 0) return device_path;
    return "COM" + std::to_string(device_port) + " (" + device_path + ")";
}

[[noreturn]] void fail(const std::string& what, int error) {
    std::string message = what + " " + port_name() + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) message += " - is the user in the dialout group?";
    report_failure(message);
}

// Closes the device without any further reading; used before a fatal error
// so that the fatal path finds the port already put back.
void drop_device() {
    if (device < 0) return;
    send_farewell(device);
    if (have_found_settings) tcsetattr(device, TCSANOW, &found_settings);
    ioctl(device, TIOCNXCL);
    hook_device = -1;
    ::close(device);
    device = -1;
}

// A device that fails or hangs up: fatal, or with keep_running_on_device_failure
// the port closed and the reason kept for device_failure.
bool keep_running_on_failure = false;
std::string failure_reason;

void device_failed(const std::string& reason) {
    drop_device();
    if (!keep_running_on_failure) report_failure(port_name() + " " + reason);
    if (failure_reason.empty()) failure_reason = port_name() + " " + reason;
}

// Moves what the kernel holds into the ring. A device that has failed or hung
// up is fatal, except while the port is being closed anyway.
void take_pending_bytes(bool closing = false, std::vector<std::uint8_t>* out = nullptr) {
    if (device < 0) return;
    std::uint8_t buffer[256];
    for (;;) {
        ssize_t n = ::read(device, buffer, sizeof buffer);
        if (n > 0) {
            if (out) out->insert(out->end(), buffer, buffer + n);
            else
                for (ssize_t i = 0; i < n; ++i) ring_store(receive_ring, buffer[i]);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (closing) return;
        if (n == 0) return device_failed("hung up (the device was disconnected)");
        int error = errno;
        return device_failed(std::string("failed: ") + std::strerror(error));
    }
}

void check_revents(short revents) {
    if (revents & POLLNVAL) return device_failed("failed: the device was closed");
    if (revents & (POLLHUP | POLLERR)) {
        take_pending_bytes();  // ends with the read error or end of file
        if (device >= 0)
            device_failed(revents & POLLHUP ? "hung up (the device was disconnected)" : "failed: device error");
    }
}

} // namespace

static std::string named_device;

void set_serial_device(const std::string& path) { named_device = path; }

std::string serial_device_path(int port) {
    if (!named_device.empty()) return named_device;
    const char* variable = port == 2 ? "DOSTRUP_COM2" : "DOSTRUP_COM1";
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
    return port == 2 ? "/dev/ttyS1" : "/dev/ttyS0";
}

void ring_store(ReceiveRing& ring, std::uint8_t byte) {
    if (ring.write_position == ReceiveRing::size) ring.write_position = 0;
    ring.storage[ring.write_position] = byte;
    ++ring.write_position;
}

std::uint8_t ring_take(ReceiveRing& ring) {
    if (ring.read_position == ReceiveRing::size) ring.read_position = 0;
    std::uint8_t byte = ring.storage[ring.read_position];
    ++ring.read_position;
    return byte;
}

bool ring_available(const ReceiveRing& ring) { return ring.write_position != ring.read_position; }

void serial_open() {
    if (device >= 0) serial_close();
    failure_reason.clear();
    device_port = serial_settings.port;
    device_path = serial_device_path(device_port);
    int fd = ::open(device_path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == EBUSY) report_failure("Cannot open " + port_name() + ": it is in use by another program");
        fail("Cannot open", error);
    }
    // TIOCEXCL keeps out other users but not root; the lock keeps out every
    // other copy of this program.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) report_failure("Cannot open " + port_name() + ": it is in use by another program");
        fail("Cannot lock", error);
    }
    termios current{};
    if (tcgetattr(fd, &current) != 0) {
        int error = errno;
        ::close(fd);
        fail("Cannot configure", error);
    }
    if (!have_found_settings || found_path != device_path) {
        found_settings = current;
        found_path = device_path;
        have_found_settings = 1;
    }
    device = fd;
    hook_device = fd;
    console::add_exit_hook(restore_on_exit);
    ioctl(fd, TIOCEXCL);

    if (standard_rate(serial_settings.baud) == 0) {
        drop_device();
        report_failure("Cannot configure " + port_name() + ": " + std::to_string(serial_settings.baud) +
                    " is not a baud rate");
    }
    termios line = line_settings(current, serial_settings);
    if (tcsetattr(fd, TCSANOW, &line) != 0) {
        int error = errno;
        drop_device();
        fail("Cannot configure", error);
    }
    int modem_lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIC, &modem_lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        int error = errno;
        drop_device();
        fail("Cannot configure the modem lines of", error);
    }
}

void serial_close() {
    if (device < 0) return;
    take_pending_bytes(true);
    drop_device();
}

void serial_flush() {
    if (device >= 0) {
        tcflush(device, TCIFLUSH);
        std::uint8_t buffer[256];
        while (::read(device, buffer, sizeof buffer) > 0) {
        }
    }
    receive_ring.write_position = 0;
    receive_ring.read_position = 0;
}

bool serial_available() {
    take_pending_bytes();
    return ring_available(receive_ring);
}

std::uint8_t serial_read_byte() { return ring_take(receive_ring); }

int serial_write_byte(std::uint8_t byte) {
    if (device < 0) return 0;
    for (;;) {
        ssize_t n = ::write(device, &byte, 1);
        if (n == 1) return 1;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            int error = errno;
            device_failed(std::string("failed: ") + std::strerror(error));
            return 0;
        }
        if (tick_countdown() == 0) return 0;
        pollfd wait{device, POLLOUT, 0};
        int ready = ::poll(&wait, 1, milliseconds_to_next_tick());
        if (ready > 0) check_revents(wait.revents);
        if (device < 0) return 0;
    }
}

void serial_take_all(std::vector<std::uint8_t>& out) {
    while (ring_available(receive_ring)) out.push_back(ring_take(receive_ring));
    take_pending_bytes(false, &out);
}

std::size_t serial_write(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    for (std::uint8_t byte : bytes) sent += static_cast<std::size_t>(serial_write_byte(byte));
    return sent;
}

void keep_running_on_device_failure() { keep_running_on_failure = true; }

const std::string& device_failure() { return failure_reason; }

void set_farewell(std::span<const std::uint8_t> bytes) {
    farewell_length = 0;
    if (bytes.empty() || bytes.size() > farewell_capacity) return;
    std::memcpy(farewell, bytes.data(), bytes.size());
    farewell_length = static_cast<std::sig_atomic_t>(bytes.size());
}

void wait_for_event() {
    take_pending_bytes();
    if (ring_available(receive_ring)) return;
    pollfd watched[2];
    nfds_t count = 0;
    if (device >= 0) watched[count++] = pollfd{device, POLLIN, 0};
    int terminal = console::terminal_fd();
    if (terminal >= 0) watched[count++] = pollfd{terminal, POLLIN, 0};
    int ready = ::poll(watched, count, milliseconds_to_next_tick());
    if (ready > 0 && device >= 0) check_revents(watched[0].revents);
}

} // namespace receiver
