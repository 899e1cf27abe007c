#include "kelbrin/satellite_identity.h"

#include "kelbrin/xref_file.h"
#include "yuma/number_text.h"

namespace kelbrin {

std::optional<std::string> designator_text(std::int32_t catalogue_number, const std::string& cospar_id) {
    // "yyyy-nnnP": launch year, launch number of the year, piece.
    if (catalogue_number < 1 || catalogue_number > 99999 || cospar_id.size() != 9 || cospar_id[4] != '-')
        return std::nullopt;
    std::string text = " ";
    yuma::append_zero_filled(text, catalogue_number, 5);
    text += "U ";
    text += cospar_id.substr(2, 2);
    text += cospar_id.substr(5, 4);
    if (!designator_well_formed(text)) return std::nullopt;
    return text;
}

} // namespace kelbrin
