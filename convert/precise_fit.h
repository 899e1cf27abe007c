// Element sets fitted straight to precise Earth-fixed positions (an SP3
// file's): the samples the fit follows, the osculating start at the newest
// position, and the distance of a set from the positions. bench/truth uses
// the same fit for the model's own limit.
#pragma once

#include "orbit/almanac_track.h"
#include "tle/element_set.h"

#include <array>
#include <map>
#include <optional>

namespace convert {

// GPS seconds (since 1980-01-06) to an Earth-fixed position (km).
using EcefSamples = std::map<double, std::array<double, 3>>;

// Sets the epoch year and day of a UTC instant (seconds since 1980-01-06).
void set_epoch_utc(tle::ElementSet& elements, double utc_seconds);

// Every function here turns between TEME and Earth-fixed by the sidereal
// angle of UT1 = UTC + ut1_utc_s, as SGP4's clients do.

// The samples as the fit takes them: TEME, timed from the epoch of `epoch_of`.
orbit::AlmanacTrack precise_track(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s,
                                  const tle::ElementSet& epoch_of);

// The osculating orbit at the newest sample, the epoch there, the rest of
// `base` (name, identity) kept; the velocity from the last two samples.
// Needs two samples at least.
tle::ElementSet precise_start_set(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s,
                                  tle::ElementSet base);

// The model's limit: the mean elements fitted to the samples from the
// start set, with no check; nullopt for fewer than two samples or a fit
// SGP4/SDP4 refuses.
std::optional<tle::ElementSet> limit_set(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s);

// rms distance (km) of the set from the samples, Earth-fixed; nullopt when
// there are none or SGP4/SDP4 refuses a time.
std::optional<double> ecef_rms_km(const tle::ElementSet& elements, const EcefSamples& samples, double gps_utc_offset_s,
                                  double ut1_utc_s);

} // namespace convert
