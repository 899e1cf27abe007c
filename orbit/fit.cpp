#include "orbit/fit.h"

#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace orbit {
namespace {

using Unknowns = Eigen::Matrix<double, 6, 1>;
using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, 6>;

constexpr double degrees_per_radian = 180 / std::numbers::pi;

// Forward-difference steps, and the size of a change of one printed digit
// of each unknown (for the decision to keep the Jacobian).
const Unknowns difference_step = (Unknowns() << 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6).finished();
constexpr int max_halvings = 10;
// Relative change of the sum of squares below the noise of the arithmetic.
constexpr double cost_noise = 1e-9;
const Unknowns printed_digit = (Unknowns() << 1e-8, 1e-7, 1e-7, 1e-6, 1e-6, 1.7e-6).finished();

double degrees_0_360(double radians) {
    double degrees = std::fmod(radians * degrees_per_radian, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

Unknowns unknowns_of(const TwoLineElements& s) {
    double node = s.right_ascension_deg / degrees_per_radian;
    double perigee_longitude = node + s.argument_of_perigee_deg / degrees_per_radian;
    double half_tan = std::tan(s.inclination_deg / degrees_per_radian / 2);
    Unknowns x;
    x << s.mean_motion_rev_per_day, s.eccentricity * std::sin(perigee_longitude),
        s.eccentricity * std::cos(perigee_longitude), half_tan * std::sin(node), half_tan * std::cos(node),
        perigee_longitude + s.mean_anomaly_deg / degrees_per_radian;
    return x;
}

TwoLineElements elements_of(const Unknowns& x, TwoLineElements s) {
    double node = std::atan2(x[3], x[4]);
    double perigee_longitude = std::atan2(x[1], x[2]);
    s.mean_motion_rev_per_day = x[0];
    s.eccentricity = std::hypot(x[1], x[2]);
    s.inclination_deg = 2 * std::atan(std::hypot(x[3], x[4])) * degrees_per_radian;
    s.right_ascension_deg = degrees_0_360(node);
    s.argument_of_perigee_deg = degrees_0_360(perigee_longitude - node);
    s.mean_anomaly_deg = degrees_0_360(x[5] - perigee_longitude);
    return s;
}

// The elements with the digits of a two-line element set.
std::string printed(const TwoLineElements& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%8.4f %8.4f %07.0f %8.4f %8.4f %11.8f", s.inclination_deg,
                  s.right_ascension_deg, s.eccentricity * 1e7, s.argument_of_perigee_deg, s.mean_anomaly_deg,
                  s.mean_motion_rev_per_day);
    return text;
}

// Propagated minus track positions, three rows per point (km).
Sgp4Error residuals(const TwoLineElements& elements, const AlmanacTrack& track, Eigen::VectorXd& r) {
    Sgp4 propagator(elements);
    if (propagator.init_error() != Sgp4Error::none) return propagator.init_error();
    r.resize(3 * static_cast<Eigen::Index>(track.points.size()));
    for (std::size_t i = 0; i < track.points.size(); ++i) {
        Sgp4Result result = propagator.at(track.points[i].minutes_since_epoch);
        if (result.error != Sgp4Error::none) return result.error;
        for (int c = 0; c < 3; ++c)
            r[3 * static_cast<Eigen::Index>(i) + c] = result.teme.position_km[c] - track.points[i].teme_km[c];
    }
    return Sgp4Error::none;
}

} // namespace

FitResult fit_mean_elements(const TwoLineElements& start, const AlmanacTrack& track) {
    FitResult fit;
    fit.elements = start;
    Unknowns x = unknowns_of(start);
    Eigen::VectorXd r, shifted;
    if ((fit.error = residuals(start, track, r)) != Sgp4Error::none) return fit;

    // The Jacobian is kept while the steps shrink fast (the problem is
    // nearly linear near the start) and evaluated anew when they do not.
    Eigen::ColPivHouseholderQR<Jacobian> solver;
    bool jacobian_current = false, jacobian_fresh = false;
    double last_step = INFINITY;
    for (fit.iterations = 1; fit.iterations <= max_fit_iterations; ++fit.iterations) {
        if (!jacobian_current) {
            Jacobian jacobian(r.size(), 6);
            for (int j = 0; j < 6; ++j) {
                Unknowns moved = x;
                moved[j] += difference_step[j];
                if ((fit.error = residuals(elements_of(moved, start), track, shifted)) != Sgp4Error::none) return fit;
                jacobian.col(j) = (shifted - r) / difference_step[j];
            }
            solver.compute(jacobian);
            jacobian_current = jacobian_fresh = true;
        }
        Unknowns step = solver.solve(-r);
        // A step that raises the sum of squares or leaves the propagator's
        // domain is retried with a fresh Jacobian, then halved.
        Unknowns trial;
        Sgp4Error error;
        auto worse = [&] {
            trial = x + step;
            error = residuals(elements_of(trial, start), track, shifted);
            return error != Sgp4Error::none || shifted.squaredNorm() > r.squaredNorm() * (1 + cost_noise);
        };
        if (worse()) {
            if (!jacobian_fresh) {
                jacobian_current = false;
                continue;
            }
            for (int halving = 0; halving < max_halvings; ++halving) {
                step /= 2;
                if (!worse()) break;
            }
        }
        if ((fit.error = error) != Sgp4Error::none) return fit;
        std::string before = printed(elements_of(x, start));
        x = trial;
        r.swap(shifted);
        fit.elements = elements_of(x, start);
        jacobian_fresh = false;
        if (printed(fit.elements) == before) {
            fit.outcome = FitOutcome::converged;
            return fit;
        }
        double step_size = step.cwiseQuotient(printed_digit).norm();
        jacobian_current = step_size < last_step / 4;
        last_step = step_size;
    }
    fit.iterations = max_fit_iterations;
    fit.outcome = FitOutcome::not_converged;
    return fit;
}

} // namespace orbit
