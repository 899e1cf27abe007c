#include "dostrup/protocol.h"

#include "console/console.h"
#include "dostrup/fatal.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"

#include <cstring>

namespace dostrup {

AlmanacPage page_table[page_table_size];
std::int16_t page_count = 0;

namespace {

constexpr std::uint16_t command_send_ticks = 50;
constexpr std::uint16_t nmea_send_ticks = 500;
constexpr std::uint16_t page_ticks = 90;

void send_bytes(std::string_view bytes) {
    for (char c : bytes) receiver::serial_write_byte(static_cast<std::uint8_t>(c));
}

} // namespace

std::string command_frame(std::string_view command) {
    std::string frame = "@@";
    std::uint8_t checksum = static_cast<std::uint8_t>(command[0]);
    checksum ^= static_cast<std::uint8_t>(command[1]);
    frame += command[0];
    frame += command[1];
    if (command.size() > 2) {
        std::uint8_t parameter = static_cast<std::uint8_t>(command[2] - '0');
        if (parameter == 9) parameter = 0xFF;
        checksum ^= parameter;
        frame += static_cast<char>(parameter);
    }
    frame += static_cast<char>(checksum);
    frame += "\r\n";
    return frame;
}

std::uint8_t page_checksum(const std::uint8_t* message) {
    std::uint8_t checksum = 0;
    for (int i = 2; i <= 29; ++i) checksum ^= message[i];
    return checksum;
}

void send_command(std::string_view command) {
    receiver::set_tick_countdown(command_send_ticks);
    send_bytes(command_frame(command));
}

void switch_to_binary() {
    receiver::set_tick_countdown(nmea_send_ticks);
    send_bytes("$PMOTG,FOR,0\r\n");
    receiver::tick_wait(5);
    receiver::serial_close();
    receiver::serial_settings.baud = 9600;
    receiver::serial_open();
    receiver::tick_wait(40);
    receiver::serial_flush();
    send_command("Cj");
    receiver::tick_wait(5);
}

void download_almanac() {
    send_command("Be0");
    while (!receive_page()) {
    }
    console::drain_keys();
}

bool receive_page() { return receive_page(console::key_waiting); }

bool receive_page(bool (*key_pressed)()) {
    static constexpr std::uint8_t header[4] = {'@', '@', 'C', 'b'};
    std::uint8_t message[page_message_size] = {};
    int held = 0;

    // One budget covers the search for the header and the rest of the
    // message. Each turn: countdown, then keyboard, then a byte.
    receiver::set_tick_countdown(page_ticks);
    for (;;) {
        if (receiver::tick_countdown() == 0) {
            if (held < 4) fatal_error("No ALMANAC data received, ONCORE attached ??");
            fatal_error("RS232 Time out - no data - expecting a block !!!");
        }
        if (key_pressed()) return true;
        if (!receiver::serial_available()) {
            receiver::wait_for_event();
            continue;
        }
        std::uint8_t byte = receiver::serial_read_byte();
        if (held < 4) {
            // A byte that breaks the header is dropped; the search starts
            // again with the next byte.
            message[held] = byte;
            held = byte == header[held] ? held + 1 : 0;
        } else {
            message[held++] = byte;
            if (held == page_message_size) break;
        }
    }

    if (page_checksum(message) != message[30]) fatal_error("CRC failure in RCVD Data, please try again !");
    if (page_count >= page_table_size) fatal_error("Too many lines received !!");

    AlmanacPage& entry = page_table[page_count];
    std::memcpy(entry.data, message + 6, sizeof entry.data);
    entry.subframe = message[4];
    entry.page = message[5];
    ++page_count;
    console::output_write(":");

    if (entry.subframe == 4 && entry.page == 25) {
        console::output_write("\n\n");
        if (page_count != page_table_size) fatal_error("Did not receive 34 Lines of the Almanac");
        return true;
    }
    if (entry.subframe == 0 && entry.page == 0)
        fatal_error("\nNo valid ALMANAC ready yet from RCVR, try again in 1/4 of an hour !!!\n");
    return false;
}

void return_to_nmea() {
    send_command("Ci1");
    receiver::tick_wait(20);
    receiver::serial_close();
    receiver::serial_settings.baud = 4800;
    receiver::serial_open();
    receiver::tick_wait(5);
}

} // namespace dostrup
