#include "satellites/satellite_identity.h"

#include <filesystem>

namespace satellites {
SatelliteIdentity xref_identity(const SatelliteXref& entry) {
    // designator_text holds columns 2-15 of line 1: " 12345U 98765B".
    std::string_view text = entry.designator_text;
    return SatelliteIdentity{entry.catalogue_number, tle::cospar_id_of_designator(text.substr(8)), text[6]};
}

void identify_by_xref(tle::ElementSet& set, const SatelliteXref& entry) {
    // designator_text holds columns 2-15 of line 1: " 12345U 98765B".
    std::string_view text = entry.designator_text;
    set.catalogue_number = entry.catalogue_number;
    set.classification = text[6];
    std::string_view designator = text.substr(8);
    while (!designator.empty() && designator.back() == ' ') designator.remove_suffix(1);
    set.international_designator = std::string(designator);
}

void identify(tle::ElementSet& set, const SatelliteIdentity& identity) {
    set.catalogue_number = identity.catalogue_number;
    set.classification = identity.classification;
    set.international_designator = tle::designator_of_cospar_id(identity.cospar_id);
}

std::string installed_satellite_table_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path().parent_path() / "share" / "gps-almanac-tle" / "igs_satellite_metadata.snx").string();
}

} // namespace satellites
