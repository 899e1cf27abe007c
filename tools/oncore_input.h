// What the simulated receiver makes of the bytes it receives: NMEA command
// lines while in NMEA mode, "@@" command frames while in binary mode. Bytes
// count only when they arrive at the rate of the mode (4800 for NMEA, 9600
// for binary); others are noise to the receiver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oncore {

enum class Mode { nmea, binary };

struct InputEvent {
    enum Kind { nmea_line, frame, ignored } kind = ignored;
    int rate = 0;
    std::string text;                // nmea_line: the line without CR LF
    std::vector<std::uint8_t> bytes; // frame or ignored bytes
    std::string command;             // frame: the two letters
    int parameter = -1;              // frame: parameter byte, or -1
    bool checksum_ok = false;        // frame
};

class InputReader {
public:
    // Feeds one byte that arrived while the line ran at `rate`.
    void feed(std::uint8_t byte, int rate, Mode mode, std::vector<InputEvent>& events);
    // Forgets a partly received line or frame (after a change of mode).
    void reset();

private:
    void feed_nmea(std::uint8_t byte, int rate, std::vector<InputEvent>& events);
    void feed_binary(std::uint8_t byte, int rate, std::vector<InputEvent>& events);
    std::vector<std::uint8_t> pending_;
};

// Number of parameter bytes of a binary command, as far as the simulator
// knows them; -1 for a command it does not know (read up to CR LF).
int parameter_count(const std::string& command);

} // namespace oncore
