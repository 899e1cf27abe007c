// A broadcast Keplerian ephemeris as GPS (LNAV), QZSS (LNAV), Galileo (I/NAV,
// F/NAV) and BeiDou (D1, D2) transmit it: every value of the navigation
// message that a RINEX 4.00 navigation record holds, in SI units, angles in
// radians (the broadcast semicircles times pi), as the readers hand it on.
// orbit/broadcast_ephemeris.h turns it into the suite's orbit.
#pragma once

#include "gnss/place.h"

#include <optional>
#include <string>

namespace gnss {

struct KeplerianEphemeris {
    char system = 'G';  // RINEX letter: G GPS, J QZSS, E Galileo, C BeiDou, I NavIC
    int prn = 0;        // as the system numbers it (QZSS J01 is 1)
    // The message it came from: "LNAV" (GPS, QZSS), "INAV" or "FNAV"
    // (Galileo), "D1" or "D2" (BeiDou), as RINEX 4 names them.
    const char* message = "LNAV";
    // Where the source held it: its line, or its byte in a log.
    Place place;

    // The full week of the system's own time scale, as RINEX writes it:
    // GPS weeks for GPS and QZSS, Galileo weeks continuous with GPS weeks
    // (GST week + 1024), BeiDou weeks of BeiDou time (BDT week 0 began
    // 2006-01-01).
    int week = 0;
    double toc_s = 0;  // clock reference time, seconds of that week
    double toe_s = 0;  // ephemeris reference time, seconds of that week

    // Clock: af0 (s), af1 (s/s), af2 (s/s^2).
    double af0_s = 0, af1 = 0, af2_per_s = 0;

    // Issue of data: GPS/QZSS IODE and IODC; Galileo IODnav (in iode);
    // BeiDou AODE (in iode) and AODC (in iodc).
    int iode = 0;
    int iodc = 0;

    double sqrt_a_m = 0;  // square root of the semi-major axis, m^1/2
    double eccentricity = 0;
    double i0_rad = 0;
    double omega0_rad = 0;  // longitude of the node at the start of the week
    double omega_rad = 0;   // argument of perigee
    double m0_rad = 0;
    double delta_n_rad_per_s = 0;
    double idot_rad_per_s = 0;
    double omega_dot_rad_per_s = 0;
    double cuc_rad = 0, cus_rad = 0;
    double crc_m = 0, crs_m = 0;
    double cic_rad = 0, cis_rad = 0;

    // Group delays: GPS/QZSS TGD; Galileo BGD E5a/E1 and E5b/E1; BeiDou TGD1
    // and TGD2.
    double tgd1_s = 0;
    double tgd2_s = 0;

    // Health as broadcast: GPS/QZSS the 6-bit SV health; Galileo the
    // signal health and data validity bits as RINEX packs them; BeiDou
    // SatH1.
    int health = 0;
    // Accuracy: GPS/QZSS URA index, Galileo SISA index, BeiDou URA index;
    // accuracy_m the same in metres (RINEX writes metres).
    int accuracy_index = 0;
    double accuracy_m = 0;

    // GPS/QZSS: the fit interval flag and the fit interval it gives (h);
    // codes on L2 and the L2 P data flag. Galileo: the data sources as
    // RINEX writes them (in codes).
    int fit_flag = 0;
    double fit_interval_h = 4;
    int codes = 0;
    int l2p_flag = 0;

    // An almanac's orbit in this form (Galileo word types 7-10, BeiDou
    // almanac pages): no harmonic terms, no mean motion correction, no
    // inclination rate, toe its time of applicability. It holds for days, and
    // a BeiDou geostationary satellite's almanac follows the plain Keplerian
    // algorithm (BDS-SIS-ICD B1I 3.0, section 5.2.4.15).
    bool almanac = false;

    // When the message was sent: seconds of the week above (may be negative
    // or beyond the week when sent in the week before or after toe's).
    std::optional<double> transmission_s;
};

// BeiDou's geostationary satellites (BDS-2 C01-C05, BDS-3 C59-C63).
bool beidou_geostationary(int prn);

} // namespace gnss
