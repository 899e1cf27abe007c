// The satellite table reader. Properties: the file and the stream reader
// agree; a refusal names a line of the input (or 0); every assignment of an
// accepted table is found by its own PRN at its start.
#include "fuzz/fuzz_support.h"
#include "satellites/satellite_table.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("table.snx", bytes);
    auto from_file = satellites::read_satellite_table_file("table.snx");
    std::istringstream stream(bytes);
    auto from_stream = satellites::read_satellite_table(stream);
    if (from_file.index() != from_stream.index()) fuzz::property_failed("file and stream readers disagree");

    if (auto* error = std::get_if<satellites::TableError>(&from_file)) {
        const auto& other = std::get<satellites::TableError>(from_stream);
        if (error->line != other.line || error->reason != other.reason)
            fuzz::property_failed("file and stream readers refuse differently");
        long lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        if (error->line < 0 || error->line > lines) fuzz::property_failed("refusal names no line of the input");
        if (error->reason.empty()) fuzz::property_failed("refusal without a reason");
        return 0;
    }
    const auto& table = std::get<satellites::SatelliteTable>(from_file);
    if (table.assignments().size() != std::get<satellites::SatelliteTable>(from_stream).assignments().size())
        fuzz::property_failed("file and stream readers read different tables");
    for (const satellites::PrnAssignment& a : table.assignments()) {
        if (!(a.valid_from < a.valid_to)) fuzz::property_failed("an assignment ends before it starts");
        auto holder = table.holder_of(a.system, a.prn, a.valid_from);
        if (!holder) fuzz::property_failed("an assignment is not found at its start");
        if (holder->svn.size() != 4) fuzz::property_failed("a holder without an SVN");
    }
    return 0;
}
