#include "kelbrin/omm_output.h"

#include "text/number_text.h"

namespace kelbrin {

omm::MeanElements omm_elements_of(const ElementSet& s, const satellites::SatelliteIdentity& identity) {
    omm::MeanElements m;
    m.object_name = "GPS PRN=";
    text::append_zero_filled(m.object_name, s.prn, 2);  // as the name line of GPS.TLE
    m.object_id = identity.cospar_id;
    m.norad_cat_id = identity.catalogue_number;
    m.classification = identity.classification;
    // Two-digit epoch years 57..99 are 1957..1999, the others 2000..2056.
    m.epoch_year = static_cast<int>(s.epoch_year >= 57 ? 1900 + s.epoch_year : 2000 + s.epoch_year);
    m.epoch_day = s.epoch_day;
    m.mean_motion_rev_per_day = s.mean_motion;
    m.eccentricity = s.eccentricity_e7 / 10000000.0;
    m.inclination_deg = s.inclination;
    m.ra_of_asc_node_deg = s.right_ascension;
    m.arg_of_pericenter_deg = s.argument_of_perigee;
    m.mean_anomaly_deg = s.mean_anomaly;
    return m;
}

} // namespace kelbrin
