#include "orbit/fit.h"

#include "orbit/equinoctial.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbit {
namespace {

using Unknowns = Eigen::Matrix<double, 6, 1>;
using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, 6>;

constexpr double degrees_per_radian = 180 / std::numbers::pi;

// Difference step of the unknowns for the Jacobian: 1e-6 moves a GPS
// satellite by tens of metres over the track, far above the noise of the
// propagator and far below the curvature of the problem. The eccentricity
// vector takes 1e-5, so that a difference never falls into the disc where
// the model holds the eccentricity at its floor.
const Unknowns difference_step = (Unknowns() << 1e-6, 1e-5, 1e-5, 1e-6, 1e-6, 1e-6).finished();
// SGP4/SDP4 propagates a mean eccentricity below 1e-6 as 1e-6 with the
// given argument of perigee.
constexpr double model_eccentricity_floor = 1e-6;
constexpr int max_halvings = 10;
// Where the steps of a fresh Jacobian lower nothing, the model may have a
// kink or a singularity within the difference steps: the Jacobian is taken
// again by central differences over steps this much wider, twice.
constexpr double rescue_widening = 32;
constexpr int max_rescues = 2;
// Relative decrease of the sum of squares that the arithmetic cannot tell
// from none: positions of some 40 000 km carry a rounding of 1e-11 km and
// more per operation, which on residuals of a kilometre moves the sum of
// squares by some 1e-10 of itself.
constexpr double cost_noise = 1e-10;

// Printed digits of an element set: 1e-8 rev/day, 1e-7 of eccentricity,
// 1e-4 degree of inclination and of the angles.
constexpr double mean_motion_digit = 1e-8;
constexpr double eccentricity_digit = 1e-7;
constexpr double angle_digit_rad = 1e-4 / degrees_per_radian;

Unknowns vector_of(const EquinoctialElements& x) {
    return (Unknowns() << x.mean_motion_rev_per_day, x.h, x.k, x.p, x.q, x.mean_longitude_rad).finished();
}

tle::ElementSet elements_of(const Unknowns& v, int retrograde_factor, const tle::ElementSet& start) {
    return with_equinoctial(start, {v[0], v[1], v[2], v[3], v[4], v[5], retrograde_factor});
}

// The unknowns of the orbit the model propagates: an eccentricity vector
// shorter than the floor is the floor's, in the same direction (at e = 0
// exactly along k, the perigee longitude 0 that its elements then carry).
Unknowns as_propagated(Unknowns x) {
    double e = std::hypot(x[1], x[2]);
    if (e >= model_eccentricity_floor) return x;
    if (e == 0) {
        x[2] = model_eccentricity_floor;
    } else {
        x[1] *= model_eccentricity_floor / e;
        x[2] *= model_eccentricity_floor / e;
    }
    return x;
}

// The size of a step in printed digits of what the elements define: the
// mean motion, the eccentricity vector (its length and, as far as it moves
// the vector, its direction, the perigee), the inclination vector likewise
// with the node, and the mean longitude. A perigee on a nearly circular
// orbit or a node on a nearly equatorial one is thus judged only by how far
// it moves the satellite, and not at all where it is undefined.
double step_in_digits(const Unknowns& step, const Unknowns& at) {
    // d tan(i/2) / di = (1 + tan^2(i/2)) / 2, and the same for cot(i/2).
    double inclination_vector_digit = (1 + at[3] * at[3] + at[4] * at[4]) / 2 * angle_digit_rad;
    return std::max({std::fabs(step[0]) / mean_motion_digit, std::hypot(step[1], step[2]) / eccentricity_digit,
                     std::hypot(step[3], step[4]) / inclination_vector_digit, std::fabs(step[5]) / angle_digit_rad});
}

// Propagated minus track positions, three rows per point (km), each times
// the square root of its point's weight.
Sgp4Error residuals(const tle::ElementSet& elements, const AlmanacTrack& track, Eigen::VectorXd& r) {
    Sgp4 propagator(elements);
    if (propagator.init_error() != Sgp4Error::none) return propagator.init_error();
    r.resize(3 * static_cast<Eigen::Index>(track.points.size()));
    for (std::size_t i = 0; i < track.points.size(); ++i) {
        const TrackPoint& point = track.points[i];
        Sgp4Result result = propagator.at(point.minutes_since_epoch);
        if (result.error != Sgp4Error::none) return result.error;
        double scale = point.weight == 1 ? 1 : std::sqrt(point.weight);
        for (int c = 0; c < 3; ++c)
            r[3 * static_cast<Eigen::Index>(i) + c] = (result.teme.position_km[c] - point.teme_km[c]) * scale;
    }
    return Sgp4Error::none;
}

// One Gauss-Newton iterate: the unknowns, their elements and residuals.
struct Iterate {
    Unknowns x;
    tle::ElementSet elements;
    Eigen::VectorXd r;
    double cost() const { return r.squaredNorm(); }
};

// The Jacobian by differences of `scale` times the difference steps:
// forward ones (backward where the propagator refuses the elements ahead),
// or central ones, which straddle a kink of the model instead of taking
// one side's slope (near i = 0 the inclination that the model's lunar-solar
// terms move can pass through zero and is folded back). The refusal of
// both sides is returned.
Sgp4Error jacobian_at(const Iterate& at, int retrograde_factor, const AlmanacTrack& track, double scale,
                      bool central, Jacobian& jacobian) {
    jacobian.resize(at.r.size(), 6);
    Eigen::VectorXd ahead, behind;
    auto moved_residuals = [&](int j, double h, Eigen::VectorXd& r) {
        Unknowns moved = at.x;
        moved[j] += h;
        return residuals(elements_of(moved, retrograde_factor, at.elements), track, r);
    };
    for (int j = 0; j < 6; ++j) {
        double h = scale * difference_step[j];
        Sgp4Error error = moved_residuals(j, h, ahead);
        if (error == Sgp4Error::none && central) error = moved_residuals(j, -h, behind);
        if (error == Sgp4Error::none) {
            jacobian.col(j) = central ? (ahead - behind) / (2 * h) : (ahead - at.r) / h;
            continue;
        }
        if ((error = moved_residuals(j, -h, behind)) != Sgp4Error::none) return error;
        jacobian.col(j) = (at.r - behind) / h;
    }
    return Sgp4Error::none;
}

} // namespace

FitResult fit_mean_elements(const tle::ElementSet& start, const AlmanacTrack& track) {
    FitResult fit;
    fit.elements = start;
    const int f = retrograde_factor_for(start.inclination_deg);
    // The start's eccentricity vector as the model propagates it: at least
    // the floor, in the direction of the set's perigee.
    tle::ElementSet start_as_propagated = start;
    start_as_propagated.eccentricity = std::max(start.eccentricity, model_eccentricity_floor);
    Iterate best{vector_of(equinoctial_from(start_as_propagated, f)), start, {}};
    if ((fit.error = residuals(start, track, best.r)) != Sgp4Error::none) return fit;

    // The Jacobian is kept while the steps shrink fast (the problem is
    // nearly linear near the start) and evaluated anew when they do not, or
    // when a step from a kept one fails to lower the sum of squares.
    Jacobian jacobian;
    Eigen::ColPivHouseholderQR<Jacobian> solver;
    bool jacobian_current = false, jacobian_fresh = false;
    int rescues = 0;
    double last_step = INFINITY;
    Iterate trial;
    for (fit.iterations = 1; fit.iterations <= max_fit_iterations; ++fit.iterations) {
        if (!jacobian_current) {
            double scale = std::pow(rescue_widening, rescues);
            if ((fit.error = jacobian_at(best, f, track, scale, rescues > 0, jacobian)) != Sgp4Error::none)
                return fit;
            solver.compute(jacobian);
            jacobian_current = jacobian_fresh = true;
        }
        Unknowns step = solver.solve(-best.r);
        // A step that does not lower the sum of squares, or leaves the
        // propagator's domain, is halved; none is ever taken.
        auto lower = [&] {
            trial.x = best.x + step;
            trial.elements = elements_of(trial.x, f, start);
            return residuals(trial.elements, track, trial.r) == Sgp4Error::none && trial.cost() < best.cost();
        };
        bool lowered = lower();
        if (!lowered && !jacobian_fresh) {
            jacobian_current = false;
            continue;
        }
        for (int halving = 0; !lowered && halving < max_halvings; ++halving) {
            step /= 2;
            lowered = lower();
        }
        if (!lowered && rescues < max_rescues) {
            ++rescues;
            jacobian_current = false;
            continue;
        }
        if (!lowered) {
            // Downhill along fresh Jacobians' steps, and still not lower:
            // the sum of squares is at its least within the arithmetic.
            fit.outcome = FitOutcome::converged;
            return fit;
        }
        rescues = 0;
        double decrease = (best.cost() - trial.cost()) / best.cost();
        double step_size = step_in_digits(step, best.x);
        std::swap(best, trial);
        best.x = as_propagated(best.x);
        fit.elements = best.elements;
        if (step_size < 0.5 || (jacobian_fresh && decrease < cost_noise)) {
            fit.outcome = FitOutcome::converged;
            return fit;
        }
        jacobian_current = step_size < last_step / 4 && decrease >= cost_noise;
        jacobian_fresh = false;
        last_step = step_size;
    }
    fit.iterations = max_fit_iterations;
    fit.outcome = FitOutcome::not_converged;
    return fit;
}

} // namespace orbit
