// The deep-space part of the model (SDP4): lunar and solar gravity and the
// resonances of one-day and half-day orbits with the Earth's tesseral
// harmonics (Hoots and Roehrich 1980; Vallado et al., AIAA 2006-6753: the
// stages dscom, dsinit, dspace and dpper).
#pragma once

#include "orbit/sgp4_state.h"

namespace orbit::detail {

// Mean elements while one time is being worked out (radians, rad/min).
struct MeanElements {
    double em = 0, inclm = 0, nodem = 0, argpm = 0, mm = 0, nm = 0;
};

// Fills the lunar-solar coefficients and the resonance terms of a state
// whose near-Earth part is already set (no, mdot, argpdot, nodedot, gsto).
// epoch_days is the epoch in days since 1949 December 31 0h UTC.
void init_deep_space(Sgp4State& state, double epoch_days);

// Secular lunar-solar change and resonance effects at t minutes since epoch
// (dspace). The resonance integration always starts from the epoch, so a
// result depends on t alone.
void apply_deep_space_secular(const Sgp4State& state, double t, MeanElements& mean);

// Lunar-solar periodic terms at t (dpper) on eccentricity, inclination,
// node, argument of perigee and mean anomaly, in the improved mode.
void apply_lunar_solar_periodics(const LunarSolarPeriodics& p, double t, double& ep, double& inclp, double& nodep,
                                 double& argpp, double& mp);

} // namespace orbit::detail
