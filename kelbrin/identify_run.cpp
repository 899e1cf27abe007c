// The converter's run with --identify: the satellite table read once, the
// lookup the broadcast sources use, and the identified count.
#include "kelbrin/converter.h"

#include "console/console.h"

#include <functional>
#include <variant>

namespace kelbrin {

void Converter::read_satellite_table(const char* consequence) {
    if (satellite_table_tried_) return;
    satellite_table_tried_ = true;
    std::string path = options_.satellites_path ? *options_.satellites_path : satellites::installed_satellite_table_path();
    auto result = satellites::read_satellite_table_file(path);
    if (auto* table = std::get_if<satellites::SatelliteTable>(&result)) {
        identities_.table = std::move(*table);
        return;
    }
    const satellites::TableError& error = std::get<satellites::TableError>(result);
    console::set_text_colour(console::yellow);
    if (error.line == 0)
        console::console_printf("Satellite table not read: %s; %s\r\n", error.message().c_str(), consequence);
    else
        console::console_printf("Satellite table %s refused, %s; %s\r\n", path.c_str(), error.message().c_str(),
                                consequence);
    console::set_text_colour(console::light_cyan);
}

convert::IdentityLookup Converter::broadcast_identity() const {
    return std::bind_front(&satellites::Identities::identity_of, &identities_);
}

void Converter::report_identified() const {
    if (!identities_.table) return;
    console::console_printf("\r\nIdentified %d of %d sets by the satellite table (%s)\r\n", sets_identified_,
                            sets_written_, identities_.table->release().c_str());
}

} // namespace kelbrin
