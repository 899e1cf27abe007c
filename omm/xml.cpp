// The NDM/XML form that the public catalogue serves: one <omm> for each
// satellite inside one <ndm>.
#include "omm/fields.h"

namespace omm {
namespace {

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

void append_element(std::string& out, int depth, std::string_view name, std::string_view value) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.empty()) {
        out += '<';
        out += name;
        out += "/>\n";
        return;
    }
    out += '<';
    out += name;
    out += '>';
    out += escaped(value);
    out += "</";
    out += name;
    out += ">\n";
}

void append_tag(std::string& out, int depth, std::string_view tag) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += tag;
    out += '\n';
}

} // namespace

std::string xml_text(const std::vector<tle::ElementSet>& sets, const Origin& origin) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<ndm xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation=\"https://sanaregistry.org/r/ndmxml_unqualified/"
                      "ndmxml-2.0.0-master-2.0.xsd\">\n";
    for (const tle::ElementSet& set : sets) {
        std::vector<Field> fields = catalogue_fields(set);
        auto value = [&fields](std::string_view name) -> const std::string& { return field_text(fields, name); };
        append_tag(out, 1, "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">");
        append_tag(out, 2, "<header>");
        if (!origin.comment.empty()) append_element(out, 3, "COMMENT", origin.comment);
        append_element(out, 3, "CREATION_DATE", origin.creation_date);
        append_element(out, 3, "ORIGINATOR", origin.originator);
        append_tag(out, 2, "</header>");
        append_tag(out, 2, "<body>");
        append_tag(out, 3, "<segment>");
        append_tag(out, 4, "<metadata>");
        append_element(out, 5, "OBJECT_NAME", value("OBJECT_NAME"));
        append_element(out, 5, "OBJECT_ID", value("OBJECT_ID"));
        append_element(out, 5, "CENTER_NAME", "EARTH");
        append_element(out, 5, "REF_FRAME", "TEME");
        append_element(out, 5, "TIME_SYSTEM", "UTC");
        append_element(out, 5, "MEAN_ELEMENT_THEORY", "SGP4");
        append_tag(out, 4, "</metadata>");
        append_tag(out, 4, "<data>");
        append_tag(out, 5, "<meanElements>");
        for (std::string_view name : {"EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
                                      "ARG_OF_PERICENTER", "MEAN_ANOMALY"})
            append_element(out, 6, name, value(name));
        append_tag(out, 5, "</meanElements>");
        append_tag(out, 5, "<tleParameters>");
        for (std::string_view name : {"EPHEMERIS_TYPE", "CLASSIFICATION_TYPE", "NORAD_CAT_ID", "ELEMENT_SET_NO",
                                      "REV_AT_EPOCH", "BSTAR", "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"})
            append_element(out, 6, name, value(name));
        append_tag(out, 5, "</tleParameters>");
        append_tag(out, 4, "</data>");
        append_tag(out, 3, "</segment>");
        append_tag(out, 2, "</body>");
        append_tag(out, 1, "</omm>");
    }
    out += "</ndm>\n";
    return out;
}

} // namespace omm
