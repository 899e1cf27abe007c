// One step of the classical 4th-order Runge-Kutta method for a satellite's
// state (position_km, velocity_km_per_s), shared by the integrated orbits
// (the GLONASS broadcast orbit, orbit/integrated_orbit.h). The derivative
// is called as derivative(state, t) and gives the velocity in the position
// and the acceleration in the velocity.
#pragma once

namespace orbit {

template <class State, class Derivative>
State runge_kutta_step(const State& s, double t, double h, const Derivative& derivative) {
    auto advanced = [](const State& from, const State& d, double by) {
        State out;
        for (int k = 0; k < 3; ++k) {
            out.position_km[k] = from.position_km[k] + by * d.position_km[k];
            out.velocity_km_per_s[k] = from.velocity_km_per_s[k] + by * d.velocity_km_per_s[k];
        }
        return out;
    };
    State k1 = derivative(s, t);
    State k2 = derivative(advanced(s, k1, h / 2), t + h / 2);
    State k3 = derivative(advanced(s, k2, h / 2), t + h / 2);
    State k4 = derivative(advanced(s, k3, h), t + h);
    State out;
    for (int k = 0; k < 3; ++k) {
        out.position_km[k] = s.position_km[k] + h / 6 *
            (k1.position_km[k] + 2 * k2.position_km[k] + 2 * k3.position_km[k] + k4.position_km[k]);
        out.velocity_km_per_s[k] = s.velocity_km_per_s[k] + h / 6 *
            (k1.velocity_km_per_s[k] + 2 * k2.velocity_km_per_s[k] + 2 * k3.velocity_km_per_s[k] +
             k4.velocity_km_per_s[k]);
    }
    return out;
}

} // namespace orbit
