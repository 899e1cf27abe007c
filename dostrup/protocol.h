// The dialogue with the Motorola Oncore receiver: the switch from NMEA to
// the binary protocol, the almanac request, the reception of the 34 page
// messages, and the switch back to NMEA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dostrup {

// One stored page message: its 24 data bytes, then subframe and page number.
struct AlmanacPage {
    std::uint8_t data[24] = {};
    std::uint8_t subframe = 0;
    std::uint8_t page = 0;
};

constexpr int page_table_size = 34;

// Pages in arrival order: entries 0..31 are satellites 1..32, entry 32 the
// page with the reference time and week, entry 33 the end page (subframe 4
// page 25). Entries never received stay all zero.
extern AlmanacPage page_table[page_table_size];
extern std::int16_t page_count;

// A received page message is 33 bytes: "@@Cb", subframe, page, 24 data
// bytes, checksum, CR LF.
constexpr int page_message_size = 33;

// The bytes on the wire for a command text of two letters and an optional
// decimal digit: "@@", the letters, the parameter byte (digit d gives d,
// '9' gives 0xFF), the XOR checksum of letters and parameter, CR LF.
std::string command_frame(std::string_view command);

// XOR of message positions 2 to 29, the checksum a page message carries at
// position 30.
std::uint8_t page_checksum(const std::uint8_t* message);

// Sends one command frame; each byte's transmit wait is bounded by one
// countdown of 50 ticks.
void send_command(std::string_view command);

// With the port open at 4800: sends "$PMOTG,FOR,0", re-opens the port at
// 9600, discards what came in during the change and sends "Cj".
void switch_to_binary();

// Asks for the almanac and receives pages until the end page arrives or a
// key is pressed.
void download_almanac();

// Receives one page message into page_table. True when the download is
// finished (end page, or a key pressed), false to go on. Fatal errors on
// time-outs, a wrong checksum, too many pages, an early end page and the
// receiver's no-almanac page. key_pressed tells whether a key is waiting.
bool receive_page(bool (*key_pressed)());
bool receive_page();

// With the port open at 9600: sends "Ci1" and re-opens the port at 4800.
void return_to_nmea();

} // namespace dostrup
