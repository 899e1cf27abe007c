// The deep-space stages of SDP4 (Hujsak's lunar-solar and resonance terms,
// Hoots and Roehrich, Spacetrack Report No. 3, 1980, the deep-space
// equations; with the corrections of Vallado, Crawford, Hujsak and Kelso,
// AIAA 2006-6753), for orbits of 225 minutes or more: the Sun's and Moon's
// secular and periodic perturbations (deep_space.cpp), and the resonance of
// one-day and half-day orbits with the Earth's tesseral harmonics
// (deep_space_resonance.cpp).
#pragma once

#include "orbit/sgp4_stages.h"
#include "orbit/sgp4_state.h"

namespace orbit::detail {

// Initialisation.
LunarSolarTerms lunar_solar_terms(const EpochElements& epoch);
Resonance resonance(const EpochElements& epoch, const SecularRates& rates, const LunarSolarRates& lunar_solar);

// Evaluation at t minutes since epoch.
void apply_lunar_solar_secular(const LunarSolarRates& rates, double t, MeanElements& mean);
void apply_resonance(const Resonance& resonance, const EpochElements& epoch, const SecularRates& rates, double t,
                     MeanElements& mean);
void apply_lunar_solar_periodics(const LunarSolarTerms& terms, double t, MeanElements& mean);

} // namespace orbit::detail
