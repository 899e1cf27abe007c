// The KVN text form (keyword = value): one message for each satellite, the
// messages one after another with a blank line between them.
#include "omm/fields.h"

namespace omm {
namespace {

void append_line(std::string& out, std::string_view keyword, std::string_view value) {
    out += keyword;
    out += value.empty() ? " =" : " = ";
    out += value;
    out += '\n';
}

} // namespace

std::string kvn_text(const std::vector<tle::ElementSet>& sets, const Origin& origin) {
    std::string out;
    for (const tle::ElementSet& set : sets) {
        std::vector<Field> fields = catalogue_fields(set);
        auto value = [&fields](std::string_view name) -> const std::string& { return field_text(fields, name); };
        if (!out.empty()) out += '\n';
        append_line(out, "CCSDS_OMM_VERS", "3.0");
        if (!origin.comment.empty()) out += "COMMENT " + origin.comment + '\n';
        append_line(out, "CREATION_DATE", origin.creation_date);
        append_line(out, "ORIGINATOR", origin.originator);
        append_line(out, "OBJECT_NAME", value("OBJECT_NAME"));
        append_line(out, "OBJECT_ID", value("OBJECT_ID"));
        append_line(out, "CENTER_NAME", "EARTH");
        append_line(out, "REF_FRAME", "TEME");
        append_line(out, "TIME_SYSTEM", "UTC");
        append_line(out, "MEAN_ELEMENT_THEORY", "SGP4");
        for (std::string_view name : {"EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
                                      "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE", "CLASSIFICATION_TYPE",
                                      "NORAD_CAT_ID", "ELEMENT_SET_NO", "REV_AT_EPOCH", "BSTAR", "MEAN_MOTION_DOT",
                                      "MEAN_MOTION_DDOT"})
            append_line(out, name, value(name));
    }
    return out;
}

} // namespace omm
