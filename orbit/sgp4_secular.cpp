// The mean elements at a time: the Earth's secular gravity and the
// atmosphere's drag (Hoots and Roehrich, Spacetrack Report No. 3, 1980,
// SGP4 "update for secular gravity and atmospheric drag").
#include "orbit/sgp4_stages.h"

#include <cmath>

namespace orbit::detail {

// J2 and J4 turn the node and perigee and change the mean anomaly's rate:
// M_DF = M0 + Mdot t, w_DF = w0 + wdot t, Omega_DF = Omega0 + Omegadot t.
// The node's drag term is added here too, as it needs no state of the drag.
MeanElements secular_gravity(const EpochElements& epoch, const SecularRates& rates, double t) {
    MeanElements mean;
    mean.n = epoch.n0;
    mean.e = epoch.e0;
    mean.i = epoch.i0;
    mean.m = epoch.m0 + rates.m_dot * t;
    mean.omega = epoch.omega0 + rates.omega_dot * t;
    mean.node = epoch.node0 + rates.node_dot * t + rates.node_drag * t * t;
    return mean;
}

// Drag moves the perigee and mean anomaly (delta w = B* C3 cos w0 t,
// delta M from the (1 + eta cos M)^3 term) and gives the factors by which
// the semi-major axis shrinks, the eccentricity falls and the mean
// longitude runs ahead:
//   a = a0'' (1 - C1 t - D2 t^2 - D3 t^3 - D4 t^4)^2
//   e = e0 - B* C4 t - B* C5 (sin M - sin M0)
//   L = ... + n0'' (3/2 C1 t^2 + (D2 + 2 C1^2) t^3 + ... t^5)
// A simplified orbit keeps only the C1 and C4 terms.
DragAtTime apply_drag(const EpochElements& epoch, const DragCoefficients& drag, double t, MeanElements& mean) {
    const double t2 = t * t;
    DragAtTime factors;
    factors.a_factor = 1.0 - drag.c1 * t;
    factors.e_loss = epoch.bstar * drag.c4 * t;
    factors.l_gain = drag.t2 * t2;
    if (drag.simplified)
        return factors;

    const double delta_omega = drag.omega_rate * t;
    const double eta_cos_m = 1.0 + drag.eta * std::cos(mean.m);
    const double delta_m = drag.m_coefficient * (eta_cos_m * eta_cos_m * eta_cos_m - drag.eta_cos_m0_cubed);
    const double shift = delta_omega + delta_m;
    mean.m += shift;
    mean.omega -= shift;

    const double t3 = t2 * t;
    const double t4 = t3 * t;
    factors.a_factor = factors.a_factor - drag.d2 * t2 - drag.d3 * t3 - drag.d4 * t4;
    factors.e_loss = factors.e_loss + epoch.bstar * drag.c5 * (std::sin(mean.m) - drag.sin_m0);
    factors.l_gain = factors.l_gain + drag.t3 * t3 + t4 * (drag.t4 + t * drag.t5);
    return factors;
}

} // namespace orbit::detail
