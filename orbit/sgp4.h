// The SGP4/SDP4 propagator (Hoots and Roehrich, Spacetrack Report No. 3,
// 1980, as revised by Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753),
// in that paper's "improved" operation mode with the WGS-72 constants that
// published element sets are made for. Initialised once per element set,
// then asked for TEME states at minutes since the set's epoch.
#pragma once

#include "orbit/sgp4_state.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <array>

namespace orbit {

// The model's own error conditions.
enum class Sgp4Error {
    none = 0,
    mean_eccentricity_out_of_range = 1,       // mean e outside [0, 1) (or e < -0.001)
    mean_motion_not_positive = 2,
    perturbed_eccentricity_out_of_range = 3,  // osculating e outside [0, 1]
    semi_latus_rectum_negative = 4,
    decayed = 6,                              // satellite below the Earth's surface
    time_not_finite = 7,                      // asked for a NaN or infinite time (not the model's own)
};

const char* sgp4_error_text(Sgp4Error error);

struct TemeState {
    std::array<double, 3> position_km{};
    std::array<double, 3> velocity_km_per_s{};
};

struct Sgp4Result {
    Sgp4Error error = Sgp4Error::none;
    TemeState teme;  // meaningful only when error is none
};

class Sgp4 {
public:
    explicit Sgp4(const tle::ElementSet& elements);

    // Mean elements the model cannot start from (eccentricity outside
    // [0, 1), mean motion not positive: then every call of at() returns the
    // error), or else the model's own error at the epoch.
    Sgp4Error init_error() const;

    // The state at a time, worked out afresh from the epoch: an error at one
    // time says nothing of another. NaN or infinite times: time_not_finite.
    Sgp4Result at(double minutes_since_epoch) const;

private:
    // Everything the model works out once per element set; a plain value,
    // so that neither construction nor at() allocates.
    detail::Sgp4State state_;
};

} // namespace orbit
