// The KELBRIN.XRF reader. Properties: only PRNs 1..39 get entries, each
// entry's text is the 14 columns 3..16 of a line of the file, and the
// lookup answers for exactly the entries with a catalogue number.
#include "fuzz/fuzz_support.h"
#include "satellites/xref_file.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("KELBRIN.XRF", bytes);
    // The file as the reader sees it: carriage returns dropped, a Ctrl-Z ends it.
    std::string text;
    for (char c : bytes.substr(0, bytes.find('\x1a')))
        if (c != '\r') text += c;
    satellites::XrefTable table;
    table[5].catalogue_number = 99;  // an earlier content is cleared
    satellites::read_xref_file(table);
    if (table[0].catalogue_number != 0 || !table[0].designator_text.empty())
        fuzz::property_failed("entry 0 filled");
    for (int prn = 1; prn < static_cast<int>(table.size()); ++prn) {
        const satellites::SatelliteXref& entry = table[static_cast<std::size_t>(prn)];
        const satellites::SatelliteXref* found = satellites::find_xref(table, prn);
        if ((found != nullptr) != (entry.catalogue_number != 0)) fuzz::property_failed("lookup disagrees with table");
        if (entry.designator_text.empty()) continue;
        if (entry.designator_text.size() != 14) fuzz::property_failed("entry text is not 14 columns");
        if (text.find(entry.designator_text) == std::string::npos)
            fuzz::property_failed("entry text is not from the file");
    }
    if (satellites::find_xref(table, 0) || satellites::find_xref(table, 40) || satellites::find_xref(table, -1))
        fuzz::property_failed("lookup outside 1..39");
    return 0;
}
