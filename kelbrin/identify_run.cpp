// The converter's run with --identify: the satellite table read once, and
// the lookup the broadcast sources use.
#include "kelbrin/converter.h"

#include "kelbrin/show.h"
#include "report/run_report.h"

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
    show(report::satellite_table_unread(path, error.line, error.message(), consequence));
}

convert::IdentityLookup Converter::broadcast_identity() const {
    return std::bind_front(&satellites::Identities::identity_of, &identities_);
}

} // namespace kelbrin
