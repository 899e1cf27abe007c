// Fitted element sets from the broadcast ephemerides of a navigation file:
// per satellite, the mean elements that make SGP4/SDP4 follow its broadcast
// orbit over the span its ephemerides cover (at most the last three days),
// with the epoch at its newest reference time. A satellite of a one-day
// orbit (IGSO, geostationary, QZSS) whose samples span less than one
// revolution gets no set: such a fit can be kilometres off a day later.
#pragma once

#include "time/leap_seconds.h"
#include "satellites/satellite_identity.h"
#include "orbit/accuracy.h"
#include "rinex/navigation_file.h"
#include "tle/element_set.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace convert {

// The satellite that held a system's PRN (RINEX letter and number as the
// file gives them) at a GPS time (seconds since 1980-01-06), when known.
using IdentityLookup = std::function<std::optional<satellites::SatelliteIdentity>(char system, int prn, double gps_seconds)>;

inline constexpr double shortest_span_s = 2 * 3600.0;   // shorter: no set
inline constexpr double longest_fit_s = 3 * 86400.0;    // the fit's span at most
inline constexpr double sample_step_s = 600.0;          // one sample every 10 minutes
// Where no ephemeris covers a sample (a gap, the hours before the first and
// after the last) the nearest one is extrapolated up to this far beyond its
// fit interval, its samples weighing this much in the fit: a broadcast orbit
// drifts off far more slowly than an element set fitted without them. Chosen
// by bench/truth (bench/truth.md): it halves the worst forecast of the next
// 12 hours and brings the sets over a day of station data to the model's
// limit.
inline constexpr double extrapolation_s = 4 * 3600.0;
inline constexpr double extrapolated_weight = 0.3;
// A one-day orbit (BeiDou GEO and IGSO, QZSS) moves little in a few hours
// and its broadcast orbit drifts off slowly: its ephemerides are extrapolated
// twice as far, at full weight. bench/truth (bench/truth.md): the BeiDou
// GEO/IGSO sets of a station's day come to 1.11 times the model's limit
// (1.21 to 1.25 before) and twice as many of them pass the one-revolution
// rule; their worst 12 hours after a half-day fit is 1.0 km.
inline constexpr double one_day_extrapolation_s = 8 * 3600.0;
inline constexpr double one_day_extrapolated_weight = 1.0;
// A fit farther than this from the broadcast orbit (rms) gives no set: the
// model follows a navigation satellite's orbit to 0.2 km (1.2 km for an
// orbit of one revolution a day), so more means ephemerides that do not
// make one orbit.
inline constexpr double worst_fit_rms_km = 5.0;

enum class SatelliteOutcome {
    written,
    short_span,     // the ephemerides cover less than shortest_span_s
    short_arc,      // a one-day orbit whose samples, extrapolated ones included, span less than one revolution
    unknown,        // no catalogue number for the satellite
    not_converged,  // the fit did not settle
    refused,        // SGP4/SDP4 refuses the fit or the fitted set
    poor_fit,       // the fitted set lies farther than worst_fit_rms_km from the broadcast orbit
    beyond_alpha5,  // its catalogue number has no form in line 1: lines and set kept for the OMM file only
};

struct SatelliteSet {
    char system = 'G';
    int prn = 0;                // as an element set numbers it (QZSS from 193)
    std::string name;           // "GPS PRN=05"
    SatelliteOutcome outcome = SatelliteOutcome::written;
    std::string lines;          // the three lines, when written
    tle::ElementSet set;        // their values with the satellite's identity, when written (or beyond_alpha5)
    orbit::Accuracy accuracy;   // of the written set against the broadcast orbit
    double span_hours = 0;      // of the fit
    double newest_reference_gps_seconds = 0;
    std::string reason;         // why no set
};

// "GPS", "GLO", "GAL", "BDS", "QZS", "IRN".
std::string system_label(char system);

// One entry per satellite of the file, in the order GPS, GLONASS, Galileo,
// BeiDou, QZSS, NavIC and by PRN (GLONASS by slot).
std::vector<SatelliteSet> rinex_element_sets(const rinex::NavigationFile& file, const time_scale::LeapSecondTable& leap_seconds,
                                             const IdentityLookup& identity);

} // namespace convert
