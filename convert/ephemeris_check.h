// The checks each broadcast ephemeris passes before it is used: its values
// within what the navigation messages can carry and what an orbit around the
// Earth can be, and agreement with the same satellite's other ephemerides.
// Pure functions on the readers' records, above orbit/ whose positions the
// agreement of neighbours takes.
#pragma once

#include "gnss/navigation_data.h"

#include <optional>
#include <string>
#include <vector>

namespace convert {

// Two ephemerides of a satellite whose fit intervals both hold the instant
// halfway between their reference times must place it within this distance
// there; consecutive real ones part by metres.
inline constexpr double greatest_disagreement_m = 1000.0;

// Why an ephemeris's values cannot be a navigation satellite's orbit (a PRN
// its system does not give, a value beyond its field in the navigation
// message, a perigee inside the Earth, a
// reference time far from the record's epoch, an epoch from 2057 on, which
// an element set cannot date); none when they can.
std::optional<std::string> ephemeris_value_fault(const gnss::Ephemeris& ephemeris);

struct LeftOutEphemeris {
    gnss::Place place;  // its line, or where a log held it
    char system = 'G';
    int prn = 0;
    std::string kind;
    std::string reason;
    bool value_fault = false;  // true: its own values; false: it disagrees with the others
};

struct CheckedEphemerides {
    std::vector<gnss::Ephemeris> kept;           // in the order given
    std::vector<LeftOutEphemeris> left_out;  // by line number (a log's in the order given)
};

// The ephemerides that pass: first each alone (ephemeris_value_fault), then
// each satellite's together. Where two disagree by more than
// greatest_disagreement_m, the one that disagrees with more of the others
// (on a tie, the one that agrees with fewer) is left out, again and again
// until none disagree; two that disagree and that nothing else decides
// between are both left out.
CheckedEphemerides check_ephemerides(const std::vector<gnss::Ephemeris>& ephemerides);

} // namespace convert
