#include "time/offset_file.h"

#include "text/line_reader.h"
#include "text/number_text.h"
#include "text/side_file.h"

namespace time_scale {

void read_offset_file(OffsetSetting& setting, const std::string& name, int* read_error, std::string* note) {
    text::LineReader file;
    if (!open_side_file(file, name, note)) return;
    // A first line too long to be read leaves the model in force, like one
    // out of range.
    text::LineReader::Next first = file.next();
    if (read_error != nullptr) *read_error = file.error_number();
    if (first != text::LineReader::Next::line) return;
    std::int64_t value = text::read_integer(file.line());
    if (value < -99 || value > 99) return;
    setting.seconds = static_cast<std::int16_t>(value);
    setting.from_model = false;
}

} // namespace time_scale
