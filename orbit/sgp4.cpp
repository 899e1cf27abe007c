// The propagator: initialisation runs the model's once-per-set stages, and
// each time is evaluated afresh from that epoch state, stage by stage.
#include "orbit/sgp4.h"

#include "orbit/deep_space.h"
#include "orbit/sgp4_stages.h"
#include "orbit/wgs72.h"

#include <cmath>

namespace orbit {

const char* sgp4_error_text(Sgp4Error error) {
    switch (error) {
    case Sgp4Error::none:
        return "no error";
    case Sgp4Error::mean_eccentricity_out_of_range:
        return "mean eccentricity out of range";
    case Sgp4Error::mean_motion_not_positive:
        return "mean motion not positive";
    case Sgp4Error::perturbed_eccentricity_out_of_range:
        return "perturbed eccentricity out of range";
    case Sgp4Error::semi_latus_rectum_negative:
        return "semi-latus rectum negative";
    case Sgp4Error::decayed:
        return "satellite decayed";
    case Sgp4Error::time_not_finite:
        return "time not finite";
    }
    return "unknown error";
}

namespace {

using namespace detail;

// Mean elements the model is not made for: no orbit to start from.
Sgp4Error element_error(const tle::ElementSet& elements) {
    if (!(elements.eccentricity >= 0.0 && elements.eccentricity < 1.0))
        return Sgp4Error::mean_eccentricity_out_of_range;
    if (!(elements.mean_motion_rev_per_day > 0.0))
        return Sgp4Error::mean_motion_not_positive;
    return Sgp4Error::none;
}

// The mean elements at t: secular gravity and drag, then for deep space
// the Sun's and Moon's secular rates and the resonance; the semi-major axis
// and mean motion with drag's decay (a = a(n) (1 - C1 t ...)^2, n = ke /
// a^1.5), the eccentricity's decay, and the angles in [0, 2 pi).
Sgp4Error mean_elements_at(const Sgp4State& state, double t, MeanElements& mean) {
    mean = secular_gravity(state.epoch, state.rates, t);
    const DragAtTime drag = apply_drag(state.epoch, state.drag, t, mean);
    if (state.deep_space) {
        apply_lunar_solar_secular(state.lunar_solar.rates, t, mean);
        apply_resonance(state.resonance, state.epoch, state.rates, t, mean);
    }
    if (mean.n <= 0.0)
        return Sgp4Error::mean_motion_not_positive;

    // Kepler's third law; the epoch's a0'' unless the resonance moved n.
    const double a_of_n = mean.n == state.epoch.n0 ? state.epoch.a0 : std::pow(wgs72::xke / mean.n, 2.0 / 3.0);
    mean.a = a_of_n * drag.a_factor * drag.a_factor;
    mean.n = wgs72::xke / (mean.a * std::sqrt(mean.a));
    mean.e -= drag.e_loss;
    if (mean.e >= 1.0 || mean.e < -0.001)
        return Sgp4Error::mean_eccentricity_out_of_range;
    if (mean.e < 1.0e-6)
        mean.e = 1.0e-6;
    mean.m += state.epoch.n0 * drag.l_gain;

    const double longitude = std::fmod(mean.m + mean.omega + mean.node, wgs72::two_pi);
    mean.node = std::fmod(mean.node, wgs72::two_pi);
    mean.omega = std::fmod(mean.omega, wgs72::two_pi);
    mean.m = std::fmod(longitude - mean.omega - mean.node, wgs72::two_pi);
    return Sgp4Error::none;
}

// The lunar-solar periodics of deep space, which may turn the inclination
// negative (then the node and perigee turn half a circle) or push the
// eccentricity out of [0, 1].
Sgp4Error add_deep_space_periodics(const LunarSolarTerms& terms, double t, MeanElements& mean) {
    apply_lunar_solar_periodics(terms, t, mean);
    if (mean.i < 0.0) {
        mean.i = -mean.i;
        mean.node += wgs72::pi;
        mean.omega -= wgs72::pi;
    }
    if (mean.e < 0.0 || mean.e > 1.0)
        return Sgp4Error::perturbed_eccentricity_out_of_range;
    return Sgp4Error::none;
}

Sgp4Result evaluate(const Sgp4State& state, double t) {
    Sgp4Result result;
    MeanElements mean;
    result.error = mean_elements_at(state, t, mean);
    if (result.error == Sgp4Error::none && state.deep_space)
        result.error = add_deep_space_periodics(state.lunar_solar, t, mean);
    Osculating osculating;
    if (result.error == Sgp4Error::none)
        result.error = osculating_orbit(mean, osculating);
    if (result.error != Sgp4Error::none)
        return result;
    result.teme = position_and_velocity(osculating);
    // The satellite is inside the Earth.
    if (osculating.r < 1.0)
        result.error = Sgp4Error::decayed;
    return result;
}

} // namespace

Sgp4::Sgp4(const tle::ElementSet& elements) {
    state_.element_error = element_error(elements);
    if (state_.element_error != Sgp4Error::none) {
        state_.epoch_error = state_.element_error;
        return;
    }
    state_.epoch = recover_epoch_elements(elements);
    state_.deep_space = is_deep_space(state_.epoch);
    state_.drag = drag_coefficients(state_.epoch, state_.deep_space);
    state_.rates = secular_rates(state_.epoch, state_.drag);
    if (state_.deep_space) {
        state_.lunar_solar = lunar_solar_terms(state_.epoch);
        state_.resonance = resonance(state_.epoch, state_.rates, state_.lunar_solar.rates);
    }
    state_.epoch_error = evaluate(state_, 0.0).error;
}

Sgp4Error Sgp4::init_error() const {
    return state_.epoch_error;
}

Sgp4Result Sgp4::at(double minutes_since_epoch) const {
    if (!std::isfinite(minutes_since_epoch))
        return {Sgp4Error::time_not_finite, {}};
    if (state_.element_error != Sgp4Error::none)
        return {state_.element_error, {}};
    return evaluate(state_, minutes_since_epoch);
}

} // namespace orbit
