#include "orbit/deep_space.h"

#include "orbit/wgs72.h"

#include <cmath>

// Numbers written inline below without a comment of their own are the
// coefficients of the published equations (Hoots and Roehrich, Spacetrack
// Report No. 3, 1980; Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753).

namespace orbit::detail {
namespace {

using wgs72::pi;
using wgs72::two_pi;

// Lunar-solar constants of the model (Hoots and Roehrich 1980, SDP4;
// Vallado et al. 2006, dscom and dpper).
constexpr double zes = 0.01675;            // eccentricity of the Sun's apparent orbit
constexpr double zel = 0.05490;            // eccentricity of the Moon's orbit
constexpr double zns = 1.19459e-5;         // mean motion of the Sun, rad/min
constexpr double znl = 1.5835218e-4;       // mean motion of the Moon, rad/min
constexpr double c1ss = 2.9864797e-6;      // solar perturbation coefficient
constexpr double c1l = 4.7968065e-7;       // lunar perturbation coefficient
constexpr double zsinis = 0.39785416;      // sin and cos of the ecliptic's obliquity
constexpr double zcosis = 0.91744867;
constexpr double zcosgs = 0.1945905;       // cos and sin of the Sun's argument of perigee
constexpr double zsings = -0.98088458;

// Resonance constants (Hoots and Roehrich 1980, SDP4; Vallado et al. 2006,
// dsinit and dspace).
constexpr double q22 = 1.7891679e-6;
constexpr double q31 = 2.1460748e-6;
constexpr double q33 = 2.2123015e-7;
constexpr double root22 = 1.7891679e-6;
constexpr double root32 = 3.7393792e-7;
constexpr double root44 = 7.3636953e-9;
constexpr double root52 = 1.1428639e-7;
constexpr double root54 = 2.1765803e-9;
constexpr double rptim = 4.37526908801129966e-3;  // Earth's rotation, rad/min
constexpr double fasx2 = 0.13130908;
constexpr double fasx4 = 2.8843198;
constexpr double fasx6 = 0.37448087;
constexpr double g22 = 5.7686396;
constexpr double g32 = 0.95240898;
constexpr double g44 = 1.8014998;
constexpr double g52 = 1.0508330;
constexpr double g54 = 4.4108898;
constexpr double step_minutes = 720.0;           // resonance integrator step
constexpr double half_step_squared = 259200.0;   // 720^2 / 2

// The Sun's or the Moon's perturbation of one orbit: the dscom terms for one
// body.
struct BodyTerms {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

struct Orientation {
    double zcosg, zsing, zcosi, zsini, zcosh, zsinh;
};

// Shared by both bodies: orientation of the satellite's orbit.
struct OrbitGeometry {
    double sinim, cosim, sinomm, cosomm, em, emsq, betasq, rtemsq, xnoi;
};

BodyTerms body_terms(const OrbitGeometry& g, const Orientation& b, double cc) {
    const double a1 = b.zcosg * b.zcosh + b.zsing * b.zcosi * b.zsinh;
    const double a3 = -b.zsing * b.zcosh + b.zcosg * b.zcosi * b.zsinh;
    const double a7 = -b.zcosg * b.zsinh + b.zsing * b.zcosi * b.zcosh;
    const double a8 = b.zsing * b.zsini;
    const double a9 = b.zsing * b.zsinh + b.zcosg * b.zcosi * b.zcosh;
    const double a10 = b.zcosg * b.zsini;
    const double a2 = g.cosim * a7 + g.sinim * a8;
    const double a4 = g.cosim * a9 + g.sinim * a10;
    const double a5 = -g.sinim * a7 + g.cosim * a8;
    const double a6 = -g.sinim * a9 + g.cosim * a10;

    const double x1 = a1 * g.cosomm + a2 * g.sinomm;
    const double x2 = a3 * g.cosomm + a4 * g.sinomm;
    const double x3 = -a1 * g.sinomm + a2 * g.cosomm;
    const double x4 = -a3 * g.sinomm + a4 * g.cosomm;
    const double x5 = a5 * g.sinomm;
    const double x6 = a6 * g.sinomm;
    const double x7 = a5 * g.cosomm;
    const double x8 = a6 * g.cosomm;

    BodyTerms t{};
    const double emsq = g.emsq;
    t.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    t.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    t.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    t.z1 = 3.0 * (a1 * a1 + a2 * a2) + t.z31 * emsq;
    t.z2 = 6.0 * (a1 * a3 + a2 * a4) + t.z32 * emsq;
    t.z3 = 3.0 * (a3 * a3 + a4 * a4) + t.z33 * emsq;
    t.z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    t.z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    t.z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    t.z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    t.z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    t.z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    t.z1 = t.z1 + t.z1 + g.betasq * t.z31;
    t.z2 = t.z2 + t.z2 + g.betasq * t.z32;
    t.z3 = t.z3 + t.z3 + g.betasq * t.z33;
    t.s3 = cc * g.xnoi;
    t.s2 = -0.5 * t.s3 / g.rtemsq;
    t.s4 = t.s3 * g.rtemsq;
    t.s1 = -15.0 * g.em * t.s4;
    t.s5 = x1 * x3 + x2 * x4;
    t.s6 = x2 * x3 + x1 * x4;
    t.s7 = x2 * x4 - x1 * x3;
    return t;
}

// Half-day resonance terms (e >= 0.5, period near 12 hours).
void init_half_day_resonance(DeepSpaceSecular& r, double em, double emsq, double sinim, double cosim, double nm,
                             double aonv) {
    const double cosisq = cosim * cosim;
    const double eoc = em * emsq;
    const double g201 = -0.306 - (em - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    if (em <= 0.65) {
        g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
        g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
        g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
        g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
        g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
        g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
    } else {
        g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
        g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
        g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
        g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
        g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
        if (em > 0.715)
            g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
        else
            g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
    }
    if (em < 0.7) {
        g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
        g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
        g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
    } else {
        g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
        g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
        g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
    }

    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 =
        9.84375 * sinim * (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));

    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * root22;
    r.d2201 = temp * f220 * g201;
    r.d2211 = temp * f221 * g211;
    temp1 = temp1 * aonv;
    temp = temp1 * root32;
    r.d3210 = temp * f321 * g310;
    r.d3222 = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * root44;
    r.d4410 = temp * f441 * g410;
    r.d4422 = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * root52;
    r.d5220 = temp * f522 * g520;
    r.d5232 = temp * f523 * g532;
    temp = 2.0 * temp1 * root54;
    r.d5421 = temp * f542 * g521;
    r.d5433 = temp * f543 * g533;
}

// One-day (geosynchronous) resonance terms.
void init_one_day_resonance(DeepSpaceSecular& r, double emsq, double sinim, double cosim, double nm, double aonv) {
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    const double del1 = 3.0 * nm * nm * aonv * aonv;
    r.del2 = 2.0 * del1 * f220 * g200 * q22;
    r.del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
    r.del1 = del1 * f311 * g310 * q31 * aonv;
}

BodyPeriodics body_periodics(const BodyTerms& b, double emsq, double body_eccentricity, double mean_anomaly) {
    BodyPeriodics p;
    p.mean_anomaly_at_epoch = mean_anomaly;
    p.e2 = 2.0 * b.s1 * b.s6;
    p.e3 = 2.0 * b.s1 * b.s7;
    p.i2 = 2.0 * b.s2 * b.z12;
    p.i3 = 2.0 * b.s2 * (b.z13 - b.z11);
    p.l2 = -2.0 * b.s3 * b.z2;
    p.l3 = -2.0 * b.s3 * (b.z3 - b.z1);
    p.l4 = -2.0 * b.s3 * (-21.0 - 9.0 * emsq) * body_eccentricity;
    p.gh2 = 2.0 * b.s4 * b.z32;
    p.gh3 = 2.0 * b.s4 * (b.z33 - b.z31);
    p.gh4 = -18.0 * b.s4 * body_eccentricity;
    p.h2 = -2.0 * b.s2 * b.z22;
    p.h3 = -2.0 * b.s2 * (b.z23 - b.z21);
    return p;
}

// One body's periodic changes of e, i, mean longitude, perigee and node at t.
struct BodyPerturbation {
    double e, i, l, gh, h;
};

BodyPerturbation body_perturbation(const BodyPeriodics& p, double body_mean_motion, double body_eccentricity,
                                   double t) {
    const double zm = p.mean_anomaly_at_epoch + body_mean_motion * t;
    const double zf = zm + 2.0 * body_eccentricity * std::sin(zm);
    const double sinzf = std::sin(zf);
    const double f2 = 0.5 * sinzf * sinzf - 0.25;
    const double f3 = -0.5 * sinzf * std::cos(zf);
    return {p.e2 * f2 + p.e3 * f3, p.i2 * f2 + p.i3 * f3, p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
            p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf, p.h2 * f2 + p.h3 * f3};
}

} // namespace

void init_deep_space(Sgp4State& s, double epoch_days) {
    // dscom: the orbit's orientation against the Sun's and the Moon's.
    OrbitGeometry g{};
    const double snodm = std::sin(s.nodeo);
    const double cnodm = std::cos(s.nodeo);
    g.sinomm = std::sin(s.argpo);
    g.cosomm = std::cos(s.argpo);
    g.sinim = std::sin(s.inclo);
    g.cosim = std::cos(s.inclo);
    g.em = s.ecco;
    g.emsq = g.em * g.em;
    g.betasq = 1.0 - g.emsq;
    g.rtemsq = std::sqrt(g.betasq);
    g.xnoi = 1.0 / s.no;

    // Lunar orbit at epoch (the model's own ephemeris, days since 1900 Jan 0.5).
    const double day = epoch_days + 18261.5;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, two_pi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    zx = gam + zx - xnodce;

    const BodyTerms sun = body_terms(g, {zcosgs, zsings, zcosis, zsinis, cnodm, snodm}, c1ss);
    const BodyTerms moon = body_terms(g,
                                      {std::cos(zx), std::sin(zx), zcosil, zsinil, zcoshl * cnodm + zsinhl * snodm,
                                       snodm * zcoshl - cnodm * zsinhl},
                                      c1l);

    s.periodics.sun = body_periodics(sun, g.emsq, zes, std::fmod(6.2565837 + 0.017201977 * day, two_pi));
    s.periodics.moon = body_periodics(moon, g.emsq, zel, std::fmod(4.7199672 + 0.22997150 * day - gam, two_pi));

    // dsinit: secular lunar-solar rates.
    DeepSpaceSecular& r = s.secular;
    const double low_inclination = 5.2359877e-2;  // 3 degrees
    const bool node_undefined = s.inclo < low_inclination || s.inclo > pi - low_inclination;
    const double ses = sun.s1 * zns * sun.s5;
    const double sis = sun.s2 * zns * (sun.z11 + sun.z13);
    const double sls = -zns * sun.s3 * (sun.z1 + sun.z3 - 14.0 - 6.0 * g.emsq);
    const double sghs = sun.s4 * zns * (sun.z31 + sun.z33 - 6.0);
    double shs = node_undefined ? 0.0 : -zns * sun.s2 * (sun.z21 + sun.z23);
    if (g.sinim != 0.0)
        shs = shs / g.sinim;
    const double sgs = sghs - g.cosim * shs;

    r.dedt = ses + moon.s1 * znl * moon.s5;
    r.didt = sis + moon.s2 * znl * (moon.z11 + moon.z13);
    r.dmdt = sls - znl * moon.s3 * (moon.z1 + moon.z3 - 14.0 - 6.0 * g.emsq);
    const double sghl = moon.s4 * znl * (moon.z31 + moon.z33 - 6.0);
    const double shll = node_undefined ? 0.0 : -znl * moon.s2 * (moon.z21 + moon.z23);
    r.domdt = sgs + sghl;
    r.dnodt = shs;
    if (g.sinim != 0.0) {
        r.domdt = r.domdt - g.cosim / g.sinim * shll;
        r.dnodt = r.dnodt + shll / g.sinim;
    }

    // Resonances: a one-day orbit, or an eccentric half-day orbit.
    const double nm = s.no;
    if (nm < 0.0052359877 && nm > 0.0034906585)
        r.resonance = Resonance::one_day;
    else if (nm >= 8.26e-3 && nm <= 9.24e-3 && g.em >= 0.5)
        r.resonance = Resonance::half_day;
    if (r.resonance == Resonance::none)
        return;

    const double theta = std::fmod(s.gsto, two_pi);
    const double aonv = std::pow(nm / wgs72::xke, 2.0 / 3.0);
    if (r.resonance == Resonance::half_day) {
        init_half_day_resonance(r, g.em, g.emsq, g.sinim, g.cosim, nm, aonv);
        r.xlamo = std::fmod(s.mo + s.nodeo + s.nodeo - theta - theta, two_pi);
        r.xfact = s.mdot + r.dmdt + 2.0 * (s.nodedot + r.dnodt - rptim) - s.no;
    } else {
        init_one_day_resonance(r, g.emsq, g.sinim, g.cosim, nm, aonv);
        r.xlamo = std::fmod(s.mo + s.nodeo + s.argpo - theta, two_pi);
        r.xfact = s.mdot + (s.argpdot + s.nodedot) - rptim + r.dmdt + r.domdt + r.dnodt - s.no;
    }
}

void apply_deep_space_secular(const Sgp4State& s, double t, MeanElements& m) {
    const DeepSpaceSecular& r = s.secular;
    m.em = m.em + r.dedt * t;
    m.inclm = m.inclm + r.didt * t;
    m.argpm = m.argpm + r.domdt * t;
    m.nodem = m.nodem + r.dnodt * t;
    m.mm = m.mm + r.dmdt * t;
    if (r.resonance == Resonance::none)
        return;

    // Resonance: integrate mean longitude and mean motion from the epoch in
    // fixed steps of 720 minutes towards t (Euler-Maclaurin, second order).
    const double theta = std::fmod(s.gsto + t * rptim, two_pi);
    const double delt = t > 0.0 ? step_minutes : -step_minutes;
    double atime = 0.0;
    double xni = s.no;
    double xli = r.xlamo;
    double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
    for (;;) {
        if (r.resonance == Resonance::one_day) {
            xndt = r.del1 * std::sin(xli - fasx2) + r.del2 * std::sin(2.0 * (xli - fasx4)) +
                   r.del3 * std::sin(3.0 * (xli - fasx6));
            xldot = xni + r.xfact;
            xnddt = r.del1 * std::cos(xli - fasx2) + 2.0 * r.del2 * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * r.del3 * std::cos(3.0 * (xli - fasx6));
            xnddt = xnddt * xldot;
        } else {
            const double xomi = s.argpo + s.argpdot * atime;
            const double x2omi = xomi + xomi;
            const double x2li = xli + xli;
            xndt = r.d2201 * std::sin(x2omi + xli - g22) + r.d2211 * std::sin(xli - g22) +
                   r.d3210 * std::sin(xomi + xli - g32) + r.d3222 * std::sin(-xomi + xli - g32) +
                   r.d4410 * std::sin(x2omi + x2li - g44) + r.d4422 * std::sin(x2li - g44) +
                   r.d5220 * std::sin(xomi + xli - g52) + r.d5232 * std::sin(-xomi + xli - g52) +
                   r.d5421 * std::sin(xomi + x2li - g54) + r.d5433 * std::sin(-xomi + x2li - g54);
            xldot = xni + r.xfact;
            xnddt = r.d2201 * std::cos(x2omi + xli - g22) + r.d2211 * std::cos(xli - g22) +
                    r.d3210 * std::cos(xomi + xli - g32) + r.d3222 * std::cos(-xomi + xli - g32) +
                    r.d5220 * std::cos(xomi + xli - g52) + r.d5232 * std::cos(-xomi + xli - g52) +
                    2.0 * (r.d4410 * std::cos(x2omi + x2li - g44) + r.d4422 * std::cos(x2li - g44) +
                           r.d5421 * std::cos(xomi + x2li - g54) + r.d5433 * std::cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }
        if (std::fabs(t - atime) < step_minutes) {
            ft = t - atime;
            break;
        }
        xli = xli + xldot * delt + xndt * half_step_squared;
        xni = xni + xndt * delt + xnddt * half_step_squared;
        atime = atime + delt;
    }

    const double nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    if (r.resonance == Resonance::one_day)
        m.mm = xl - m.nodem - m.argpm + theta;
    else
        m.mm = xl - 2.0 * m.nodem + 2.0 * theta;
    m.nm = s.no + (nm - s.no);
}

void apply_lunar_solar_periodics(const LunarSolarPeriodics& p, double t, double& ep, double& inclp, double& nodep,
                                 double& argpp, double& mp) {
    const BodyPerturbation sun = body_perturbation(p.sun, zns, zes, t);
    const BodyPerturbation moon = body_perturbation(p.moon, znl, zel, t);

    // The model takes the values at epoch as zero, so nothing is subtracted.
    const double pe = sun.e + moon.e;
    const double pinc = sun.i + moon.i;
    const double pl = sun.l + moon.l;
    double pgh = sun.gh + moon.gh;
    double ph = sun.h + moon.h;

    inclp = inclp + pinc;
    ep = ep + pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);
    if (inclp >= 0.2) {
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp = argpp + pgh;
        nodep = nodep + ph;
        mp = mp + pl;
        return;
    }

    // Low inclination: Lyddane's modification, through the node vector.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, two_pi);
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    if (std::fabs(xnoh - nodep) > pi) {
        if (nodep < xnoh)
            nodep = nodep + two_pi;
        else
            nodep = nodep - two_pi;
    }
    mp = mp + pl;
    argpp = xls - mp - cosip * nodep;
}

} // namespace orbit::detail
