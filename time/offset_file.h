// GPS-UTC.OFF: the optional file with GPS time minus UTC in whole seconds.
#pragma once

#include <cstdint>
#include <string>

namespace time_scale {

struct OffsetSetting {
    bool from_model = true;     // true: the offset comes from the leap-second table
    std::int16_t seconds = 0;   // -99..99, used when from_model is false
};

// Reads the first line of the file; a whole number in -99..99 replaces the
// model. A missing or empty file, one that is not a regular file (*note,
// when given, says so), or a value out of range, changes nothing.
// A read that fails puts its errno into *read_error (when given).
void read_offset_file(OffsetSetting& setting, const std::string& name = "GPS-UTC.OFF", int* read_error = nullptr,
                      std::string* note = nullptr);

} // namespace time_scale
