// The near-Earth stages of SGP4 as free functions, in the order the model
// runs them: the once-per-set initialisation (sgp4_init.cpp) and the
// evaluation at a time (sgp4_secular.cpp, sgp4_periodics.cpp). The deep-space
// stages are in deep_space.h.
//
// Units: Earth radii (WGS-72), minutes, radians.
#pragma once

#include "orbit/sgp4.h"
#include "orbit/sgp4_state.h"
#include "tle/element_set.h"
#include "tle/read.h"

namespace orbit::detail {

// Mean elements at a time, as they pass from stage to stage.
struct MeanElements {
    double n = 0;  // mean motion, rad/min
    double a = 0;  // semi-major axis, Earth radii
    double e = 0, i = 0, omega = 0, node = 0, m = 0;
};

// The drag's factors at a time: a = a(n) (1 - C1 t - ...)^2 scales by
// a_factor^2, e decreases by e_loss, the mean anomaly grows by n0'' l_gain.
struct DragAtTime {
    double a_factor = 1;
    double e_loss = 0;
    double l_gain = 0;
};

// Initialisation.
EpochElements recover_epoch_elements(const tle::ElementSet& elements);
bool is_deep_space(const EpochElements& epoch);
DragCoefficients drag_coefficients(const EpochElements& epoch, bool deep_space);
SecularRates secular_rates(const EpochElements& epoch, const DragCoefficients& drag);

// Evaluation at t minutes since epoch.
MeanElements secular_gravity(const EpochElements& epoch, const SecularRates& rates, double t);
DragAtTime apply_drag(const EpochElements& epoch, const DragCoefficients& drag, double t, MeanElements& mean);

// The osculating orbit in the model's quantities: radius and its rate, the
// argument of latitude u with node and inclination, the speed across the
// radius (r df/dt), all with the short-period terms added. The radius is in
// Earth radii, the two rates in ke Earth radii per minute (the model leaves
// the factor ke out until the velocity is scaled to km/s).
struct Osculating {
    double r = 0, r_dot = 0, r_f_dot = 0;
    double u = 0, node = 0, i = 0;
};

// Long-period periodics, Kepler's equation and short-period periodics.
// Returns an error when the orbit has no semi-latus rectum left.
Sgp4Error osculating_orbit(const MeanElements& mean, Osculating& osculating);
TemeState position_and_velocity(const Osculating& osculating);

} // namespace orbit::detail
