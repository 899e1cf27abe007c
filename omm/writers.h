// Orbit Mean-elements Messages (OMM, CCSDS 502.0): the SGP4 mean elements
// of element sets with their satellites' identity, in full double precision
// (rounding to the columns of a two-line set is the TLE writer's business
// alone).
#pragma once

#include "tle/element_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace omm {

// The forms of a file of messages, chosen by its name's extension.
enum class Form { kvn, xml, csv, json };

// ".xml", ".csv" and ".json" in any case; every other name is KVN.
Form form_of_file_name(std::string_view name);

// Who wrote the messages and when (UTC, "2026-12-13T04:30:00"): the header
// of the KVN and XML forms. A comment, when not empty, opens each header
// there too (the CSV and JSON forms hold the catalogue's fields alone and
// have no place for it).
struct Origin {
    std::string originator;
    std::string creation_date;
    std::string comment;
};

// The whole file of one form, line ends "\n" (CSV: "\r\n").
std::string kvn_text(const std::vector<tle::ElementSet>& sets, const Origin& origin);
std::string xml_text(const std::vector<tle::ElementSet>& sets, const Origin& origin);
std::string csv_text(const std::vector<tle::ElementSet>& sets);
std::string json_text(const std::vector<tle::ElementSet>& sets);
std::string file_text(Form form, const std::vector<tle::ElementSet>& sets, const Origin& origin);

} // namespace omm
