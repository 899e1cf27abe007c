// The downloader's serial port: COM1 or COM2 as a POSIX serial device, with a
// 4096-byte receive ring filled by the program itself whenever it looks for
// data.
//
// COM1 is /dev/ttyS0 and COM2 /dev/ttyS1; the environment variables
// DOSTRUP_COM1 and DOSTRUP_COM2 name another device (a USB adapter, or a
// pseudo-terminal in tests). The port is opened exclusively, raw 8N1 at the
// rate of serial_settings, DTR and RTS not asserted. The settings found at
// the first open are restored at the last close and on every way out.
// A device that cannot be opened or configured is reported (report_failure,
// receiver/failure.h) naming the device and the reason; so is one that fails
// or hangs up during the run, unless the run keeps going without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace receiver {

struct SerialSettings {
    std::int16_t port = 1;       // 1 = COM1, 2 = COM2; 0: the device named by set_serial_device
    std::int16_t parity = 0;     // 0 none, 1 odd, 2 even
    std::int16_t stop_bits = 1;
    std::int16_t data_bits = 8;
    std::int32_t baud = 9600;
};

extern SerialSettings serial_settings;

struct ReceiveRing {
    static constexpr std::size_t size = 4096;
    std::uint8_t storage[size] = {};
    // Each position may stand one past the last byte (== size); it is moved
    // back to the start just before its next use.
    std::size_t write_position = 0;
    std::size_t read_position = 0;
};

extern ReceiveRing receive_ring;

// Device path for a port number: the device set by set_serial_device, else
// the override variable when set, else the standard device.
std::string serial_device_path(int port);
// A device named on the command line; it wins over the variables.
void set_serial_device(const std::string& path);

void serial_open();
void serial_close();
void serial_flush();
bool serial_available();
std::uint8_t serial_read_byte();
// 1 when the byte was sent; 0 when the transmitter stayed busy until the
// tick countdown reached zero.
int serial_write_byte(std::uint8_t byte);

// Stores one received byte in the ring (what the receive side does for every
// byte that arrives).
void ring_store(ReceiveRing& ring, std::uint8_t byte);
// Takes the next byte from the ring; call only when ring_available.
std::uint8_t ring_take(ReceiveRing& ring);
bool ring_available(const ReceiveRing& ring);

// Moves what the ring and the kernel hold, in order, to the end of `out`
// without blocking and without going through the ring's fixed room, so a
// fast receiver loses nothing between two looks. A device that failed or
// hung up is fatal, as for serial_available.
void serial_take_all(std::vector<std::uint8_t>& out);

// From now on a device that fails or hangs up (a receiver unplugged) is
// closed and the reason kept, instead of a reported failure: reads then find
// nothing and writes send nothing, so that the run can keep what came. The
// reason is cleared by the next serial_open.
void keep_running_on_device_failure();
// "/dev/ttyACM0 hung up (the device was disconnected)"; empty while the
// device works.
const std::string& device_failure();

// Writes bytes, each byte's wait bounded by the tick countdown as for
// serial_write_byte; the number of bytes sent.
std::size_t serial_write(std::span<const std::uint8_t> bytes);

// Bytes written to the device as it is put back on a way out that is not
// the normal close (a fatal error, an ending signal), before its settings
// are restored: the command that puts the receiver's output back. At most
// farewell_capacity bytes; empty to send nothing.
inline constexpr std::size_t farewell_capacity = 256;
void set_farewell(std::span<const std::uint8_t> bytes);

// Sleeps until a byte arrives on the open port, a key is pressed on the
// terminal, or the next tick falls due, whichever comes first. Never spins.
void wait_for_event();

} // namespace receiver
