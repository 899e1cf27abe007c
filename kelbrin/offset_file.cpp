#include "kelbrin/offset_file.h"

#include "yuma/dos_text.h"
#include "yuma/number_text.h"
#include "yuma/scanner.h"

namespace kelbrin {

void read_offset_file(OffsetSetting& setting, const std::string& name) {
    yuma::DosTextReader file;
    if (!file.open(name)) return;
    std::string line;
    bool have_line = file.read_line(line, yuma::scanner_line_limit);
    file.close();
    if (!have_line) return;
    std::int64_t value = yuma::read_integer(line);
    if (value < -99 || value > 99) return;
    setting.seconds = static_cast<std::int16_t>(value);
    setting.from_model = false;
}

} // namespace kelbrin
