// What the SGP4/SDP4 constructor works out once per element set and at()
// reads at every time. Names follow the symbols of Spacetrack Report No. 3
// and of Vallado et al. (AIAA 2006-6753), so that each term can be found in
// the papers' equations.
#pragma once

namespace orbit::detail {

// Coefficients of one body's periodic terms (the papers' dscom results,
// applied by dpper): se2 ... sh3 for the Sun, ee2 ... xh3 for the Moon.
struct BodyPeriodics {
    double mean_anomaly_at_epoch = 0;  // zmos or zmol, rad
    double e2 = 0, e3 = 0, i2 = 0, i3 = 0, l2 = 0, l3 = 0, l4 = 0;
    double gh2 = 0, gh3 = 0, gh4 = 0, h2 = 0, h3 = 0;
};

struct LunarSolarPeriodics {
    BodyPeriodics sun;
    BodyPeriodics moon;
};

enum class Resonance { none = 0, one_day = 1, half_day = 2 };

// Secular lunar-solar rates and the resonance terms (the papers' dsinit
// results, applied by dspace).
struct DeepSpaceSecular {
    double dedt = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0;  // per minute
    Resonance resonance = Resonance::none;
    // One-day (geosynchronous) resonance.
    double del1 = 0, del2 = 0, del3 = 0;
    // Half-day resonance.
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0;
    double d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
    double xfact = 0, xlamo = 0;
};

struct Sgp4State {
    int init_error = 0;  // an orbit::Sgp4Error value

    // Mean elements at epoch (radians, minutes); n0 is the "un-Kozai'd"
    // mean motion, rad/min.
    double ecco = 0, inclo = 0, nodeo = 0, argpo = 0, mo = 0, no = 0, bstar = 0;

    // Secular gravity and drag.
    double mdot = 0, argpdot = 0, nodedot = 0, nodecf = 0;
    double cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0;
    double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
    double omgcof = 0, xmcof = 0, eta = 0, delmo = 0, sinmao = 0;
    bool simple_drag = false;  // perigee below 220 km, or a deep-space orbit

    // Long- and short-period terms of the near-Earth branch.
    double aycof = 0, xlcof = 0, con41 = 0, x1mth2 = 0, x7thm1 = 0;

    // Deep-space branch (orbital period of 225 minutes or more).
    bool deep_space = false;
    double gsto = 0;  // Greenwich sidereal angle at epoch, rad
    LunarSolarPeriodics periodics;
    DeepSpaceSecular secular;
};

} // namespace orbit::detail
