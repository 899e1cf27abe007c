#include "satellites/satellite_identity.h"

#include <filesystem>

namespace satellites {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<SatelliteIdentity> table_identity(const SatelliteTable& table, int almanac_prn,
                                                time_scale::Instant gps_instant) {
    auto system_prn = system_prn_of_almanac(almanac_prn);
    if (!system_prn) return std::nullopt;
    auto holder = table.holder_of(system_prn->system, system_prn->prn,
                                  static_cast<double>(gps_instant - time_scale::gps_epoch_instant));
    if (!holder || holder->catalogue_number <= 0) return std::nullopt;
    return SatelliteIdentity{holder->catalogue_number, holder->cospar_id, 'U'};
}

SatelliteIdentity xref_identity(const SatelliteXref& entry) {
    // designator_text holds columns 2-15 of line 1: " 12345U 98765B".
    std::string_view text = entry.designator_text;
    return SatelliteIdentity{entry.catalogue_number, cospar_id_of_designator(text.substr(8)), text[6]};
}

std::string tle_designator(std::string_view cospar_id) {
    std::string designator = cospar_id.size() >= 9 ? std::string(cospar_id.substr(2, 2)) + std::string(cospar_id.substr(5))
                                                    : std::string();
    designator.resize(8, ' ');
    return designator;
}

std::string cospar_id_of_designator(std::string_view d) {
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    if (d.size() < 6) return {};
    for (std::size_t i = 0; i < 5; ++i)
        if (!is_digit(d[i])) return {};
    int yy = (d[0] - '0') * 10 + (d[1] - '0');
    return std::string(yy >= 57 ? "19" : "20") + std::string(d.substr(0, 2)) + "-" + std::string(d.substr(2, 3)) +
           std::string(d.substr(5));
}

std::string installed_satellite_table_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path().parent_path() / "share" / "gps-almanac-tle" / "igs_satellite_metadata.snx").string();
}

} // namespace satellites
