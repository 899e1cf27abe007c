// What a source tells of the satellites' orbits, as every reader hands it
// on: broadcast ephemerides (Keplerian ones and GLONASS state vectors, each
// as its orbit), the almanacs of every system, UT1-UTC where the source
// gives it, and an SP3 file's precise positions; each record with where the
// source held it. The checks of convert/ are made on this value, whatever
// read it.
#pragma once

#include "gnss/almanac_record.h"
#include "gnss/broadcast_orbit.h"
#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"
#include "gnss/place.h"
#include "time/ut1_utc.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gnss {

// A broadcast ephemeris, or an almanac taken as one, as its orbit.
struct Ephemeris {
    char system = 'G';  // RINEX letter: G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, I NavIC
    int prn = 0;        // as the system numbers it (J01 is 1; GLONASS by its slot)
    std::string kind;   // "GPS LNAV", "Galileo F/NAV", "GLONASS FDMA", "GLONASS almanac", ...
    Place place;
    double epoch_gps_seconds = 0;  // the record's clock epoch (toc; tb for GLONASS) on the GPS scale
    BroadcastEphemeris broadcast;
};

// One satellite's position at one instant, from a precise orbit.
struct PrecisePosition {
    char system = 'G';                 // G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, ...
    int prn = 0;                       // as the file numbers it (J01 is 1)
    double gps_seconds = 0;            // since 1980-01-06 00:00:00 GPS
    std::array<double, 3> ecef_km{};   // centre of mass, the file's Earth-fixed frame
    std::optional<double> clock_us;    // none where the file gives no value
};

struct NavigationData {
    std::vector<Ephemeris> ephemerides;  // in the order the source held them
    std::vector<AlmanacRecord> gps_almanacs;         // GPS almanac records, by PRN
    std::vector<KeplerianEphemeris> keplerian_almanacs;  // Galileo, BeiDou, QZSS almanacs
    std::vector<GlonassAlmanac> glonass_almanacs;    // by slot
    std::vector<time_scale::Ut1Record> ut1_records;  // as the source gives UT1-UTC, in its order
    std::vector<PrecisePosition> positions;          // an SP3 file's, in its order

    // What dates the source's days, against which a record dated on a day
    // apart is set aside: the epoch of every record the source held (UTC
    // seconds since 1980-01-06 for GLONASS records, those of its system's
    // scale for the others), and for a log the receiver's own time when its
    // navigation solution gave it (UTC).
    std::vector<double> record_epochs_s;
    std::optional<double> receiver_utc_seconds;
};

} // namespace gnss
