#include "tools/almanac_source.h"

#include "text/line_reader.h"
#include "yuma/record_fields.h"
#include "yuma/scanner.h"

#include <cerrno>

namespace oncore {

std::optional<std::vector<yuma::AlmanacRecord>> read_yuma_file(const std::string& path) {
    text::LineReader file;
    if (!file.open(path)) return std::nullopt;
    yuma::RecordScanner scanner(file);
    std::vector<yuma::AlmanacRecord> records;
    while (scanner.next_record())
        if (auto record = yuma::read_almanac_record(scanner)) records.push_back(*record);
    if (file.error_number() != 0) {
        errno = file.error_number();
        return std::nullopt;
    }
    return records;
}

} // namespace oncore
