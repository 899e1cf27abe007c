// Where a record was found: a line of a text file, or a byte offset in a
// log with the time the receiver had given by then. Messages about a record
// name it the way the reader met it: "line 12", "byte 1234 (2023-06-28
// 08:15:12 GPS)".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gnss {

struct Place {
    long line = 0;                      // of a text file; 0 when not from one
    std::optional<std::uint64_t> byte;  // offset of the message in a log
    // The receiver's time when the message came, as the log told it:
    // "2023-06-28 08:15:12 GPS", "GPS time of week 1234 s"; empty before
    // any time came.
    std::string message_time;

    static Place at_line(long line) { return {line, std::nullopt, {}}; }
    static Place at_byte(std::uint64_t byte, std::string message_time) { return {0, byte, std::move(message_time)}; }

    bool in_log() const { return byte.has_value(); }
    std::string text() const {
        if (!byte) return "line " + std::to_string(line);
        std::string t = "byte " + std::to_string(*byte);
        return message_time.empty() ? t : t + " (" + message_time + ")";
    }
};

} // namespace gnss
