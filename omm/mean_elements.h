// One satellite's Orbit Mean-elements Message (OMM, CCSDS 502.0): the SGP4
// mean elements of an element set with the satellite's identity, in full
// double precision (rounding to the columns of a two-line set is the TLE
// writer's business alone).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace omm {

struct MeanElements {
    std::string object_name;            // "GPS PRN=05"
    std::string object_id;              // international designator "2011-036A"; empty when unknown
    long norad_cat_id = 0;
    char classification = 'U';
    int epoch_year = 0;                 // four digits
    double epoch_day = 0;               // UTC day of the year with fraction, 1.0 = January 1 0h
    double mean_motion_rev_per_day = 0;
    double eccentricity = 0;
    double inclination_deg = 0;
    double ra_of_asc_node_deg = 0;
    double arg_of_pericenter_deg = 0;
    double mean_anomaly_deg = 0;
    int ephemeris_type = 0;
    long element_set_no = 0;
    long rev_at_epoch = 0;
    double bstar = 0;                   // 1/earth radii
    double mean_motion_dot = 0;         // rev/day^2, as a two-line set prints it
    double mean_motion_ddot = 0;        // rev/day^3, likewise
};

// The forms of a file of messages, chosen by its name's extension.
enum class Form { kvn, xml, csv, json };

// ".xml", ".csv" and ".json" in any case; every other name is KVN.
Form form_of_file_name(std::string_view name);

// Who wrote the messages and when (UTC, "2026-12-13T04:30:00"): the header
// of the KVN and XML forms.
struct Origin {
    std::string originator;
    std::string creation_date;
};

// The whole file of one form, line ends "\n" (CSV: "\r\n").
std::string kvn_text(const std::vector<MeanElements>& sets, const Origin& origin);
std::string xml_text(const std::vector<MeanElements>& sets, const Origin& origin);
std::string csv_text(const std::vector<MeanElements>& sets);
std::string json_text(const std::vector<MeanElements>& sets);
std::string file_text(Form form, const std::vector<MeanElements>& sets, const Origin& origin);

} // namespace omm
