#include "orbit/sgp4.h"

#include "orbit/deep_space.h"
#include "orbit/wgs72.h"

#include <cmath>

// Numbers written inline below without a comment of their own are the
// coefficients of the published equations (Hoots and Roehrich, Spacetrack
// Report No. 3, 1980; Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753).

namespace orbit {
namespace {

using detail::Sgp4State;
using wgs72::j2;
using wgs72::j3_over_j2;
using wgs72::j4;
using wgs72::pi;
using wgs72::two_pi;

constexpr double x2o3 = 2.0 / 3.0;
constexpr double minutes_per_day = 1440.0;
// Stands in for 1 + cos(i) when the inclination is 180 degrees
// (Vallado et al. 2006).
constexpr double cos_i_guard = 1.5e-12;
// Days from 1949 December 31 0h (the model's time origin) to J2000.0.
constexpr double j2000_in_model_days = 18263.5;

// Greenwich mean sidereal angle (IAU 1982) used inside the model in its
// improved mode; days counted from 1949 December 31 0h UT1.
double greenwich_sidereal_angle(double model_days) {
    const double tut1 = (model_days - j2000_in_model_days) / 36525.0;
    const double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                     (876600.0 * 3600.0 + 8640184.812866) * tut1 + 67310.54841;
    double angle = std::fmod(seconds * (pi / 180.0) / 240.0, two_pi);
    if (angle < 0.0)
        angle += two_pi;
    return angle;
}

double long_period_xlcof(double sinio, double cosio) {
    const double one_plus_cos = std::fabs(cosio + 1.0) > cos_i_guard ? 1.0 + cosio : cos_i_guard;
    return -0.25 * j3_over_j2 * sinio * (3.0 + 5.0 * cosio) / one_plus_cos;
}

// The model's own bounds, checked before its square roots and powers would
// turn a set outside them into NaNs.
Sgp4Error check_mean_elements(const TwoLineElements& e) {
    if (!(e.eccentricity >= -0.001 && e.eccentricity < 1.0))
        return Sgp4Error::mean_eccentricity_out_of_range;
    if (!(e.mean_motion_rev_per_day > 0.0))
        return Sgp4Error::mean_motion_not_positive;
    return Sgp4Error::none;
}

} // namespace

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

Sgp4::Sgp4(const TwoLineElements& elements) {
    Sgp4State& s = state_;
    const Sgp4Error bad = check_mean_elements(elements);
    if (bad != Sgp4Error::none) {
        s.init_error = static_cast<int>(bad);
        return;
    }

    const double deg = pi / 180.0;
    s.ecco = elements.eccentricity;
    s.inclo = elements.inclination_deg * deg;
    s.nodeo = elements.right_ascension_deg * deg;
    s.argpo = elements.argument_of_perigee_deg * deg;
    s.mo = elements.mean_anomaly_deg * deg;
    s.bstar = elements.bstar;
    const double no_kozai = elements.mean_motion_rev_per_day * two_pi / minutes_per_day;
    // Days since 1949 December 31 0h UTC, the model's time origin, taken
    // from the Julian date as the published model takes it (its rounding to
    // the Julian date's last digit is part of the reference results).
    const double epoch_days = epoch_julian_date(elements) - 2433281.5;

    // Recover the original mean motion and semi-major axis from the
    // published (Kozai) mean motion.
    const double eccsq = s.ecco * s.ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(s.inclo);
    const double cosio2 = cosio * cosio;
    const double sinio = std::sin(s.inclo);
    const double ak = std::pow(wgs72::xke / no_kozai, x2o3);
    const double d1 = 0.75 * j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    s.no = no_kozai / (1.0 + del);
    const double ao = std::pow(wgs72::xke / s.no, x2o3);
    const double po = ao * omeosq;
    const double posq = po * po;
    const double con42 = 1.0 - 5.0 * cosio2;
    s.con41 = -con42 - cosio2 - cosio2;
    const double rp = ao * (1.0 - s.ecco);
    s.gsto = greenwich_sidereal_angle(epoch_days);

    // Atmosphere: density parameters s and q0 (78 and 120 km above the
    // surface), lowered for perigees below 156 km.
    const double radius = wgs72::earth_radius_km;
    double sfour = 78.0 / radius + 1.0;
    double qzms24 = std::pow((120.0 - 78.0) / radius, 4.0);
    const double perigee_km = (rp - 1.0) * radius;
    s.simple_drag = rp < 220.0 / radius + 1.0;
    if (perigee_km < 156.0) {
        sfour = perigee_km < 98.0 ? 20.0 : perigee_km - 78.0;
        qzms24 = std::pow((120.0 - sfour) / radius, 4.0);
        sfour = sfour / radius + 1.0;
    }

    const double pinvsq = 1.0 / posq;
    const double tsi = 1.0 / (ao - sfour);
    s.eta = ao * s.ecco * tsi;
    const double etasq = s.eta * s.eta;
    const double eeta = s.ecco * s.eta;
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * s.no *
                       (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * j2 * tsi / psisq * s.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    s.cc1 = s.bstar * cc2;
    const double cc3 = s.ecco > 1.0e-4 ? -2.0 * coef * tsi * j3_over_j2 * s.no * sinio / s.ecco : 0.0;
    s.x1mth2 = 1.0 - cosio2;
    s.cc4 = 2.0 * s.no * coef1 * ao * omeosq *
            (s.eta * (2.0 + 0.5 * etasq) + s.ecco * (0.5 + 2.0 * etasq) -
             j2 * tsi / (ao * psisq) *
                 (-3.0 * s.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * s.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * s.argpo)));
    s.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

    // Secular rates of mean anomaly, perigee and node from J2 and J4.
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * j2 * pinvsq * s.no;
    const double temp2 = 0.5 * temp1 * j2 * pinvsq;
    const double temp3 = -0.46875 * j4 * pinvsq * pinvsq * s.no;
    s.mdot = s.no + 0.5 * temp1 * rteosq * s.con41 + 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    s.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    s.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    s.omgcof = s.bstar * cc3 * std::cos(s.argpo);
    s.xmcof = s.ecco > 1.0e-4 ? -x2o3 * coef * s.bstar / eeta : 0.0;
    s.nodecf = 3.5 * omeosq * xhdot1 * s.cc1;
    s.t2cof = 1.5 * s.cc1;
    s.xlcof = long_period_xlcof(sinio, cosio);
    s.aycof = -0.5 * j3_over_j2 * sinio;
    s.delmo = std::pow(1.0 + s.eta * std::cos(s.mo), 3.0);
    s.sinmao = std::sin(s.mo);
    s.x7thm1 = 7.0 * cosio2 - 1.0;

    // A period of 225 minutes or more takes the deep-space branch.
    if (two_pi / s.no >= 225.0) {
        s.deep_space = true;
        s.simple_drag = true;
        detail::init_deep_space(s, epoch_days);
    }

    if (!s.simple_drag) {
        const double cc1sq = s.cc1 * s.cc1;
        s.d2 = 4.0 * ao * tsi * cc1sq;
        const double temp = s.d2 * tsi * s.cc1 / 3.0;
        s.d3 = (17.0 * ao + sfour) * temp;
        s.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * s.cc1;
        s.t3cof = s.d2 + 2.0 * cc1sq;
        s.t4cof = 0.25 * (3.0 * s.d3 + s.cc1 * (12.0 * s.d2 + 10.0 * cc1sq));
        s.t5cof = 0.2 * (3.0 * s.d4 + 12.0 * s.cc1 * s.d3 + 6.0 * s.d2 * s.d2 + 15.0 * cc1sq * (2.0 * s.d2 + cc1sq));
    }

    // An element set that fails at its own epoch is of no use at any time.
    s.init_error = static_cast<int>(at(0.0).error);
}

Sgp4Error Sgp4::init_error() const {
    return static_cast<Sgp4Error>(state_.init_error);
}

Sgp4Result Sgp4::at(double t) const {
    const Sgp4State& s = state_;
    if (s.init_error != 0)
        return {static_cast<Sgp4Error>(s.init_error), {}};
    if (!std::isfinite(t))
        return {Sgp4Error::time_not_finite, {}};  // the resonance steps would never reach it

    // Secular gravity and atmospheric drag.
    const double xmdf = s.mo + s.mdot * t;
    const double argpdf = s.argpo + s.argpdot * t;
    const double nodedf = s.nodeo + s.nodedot * t;
    const double t2 = t * t;
    detail::MeanElements m;
    m.argpm = argpdf;
    m.mm = xmdf;
    m.nodem = nodedf + s.nodecf * t2;
    double tempa = 1.0 - s.cc1 * t;
    double tempe = s.bstar * s.cc4 * t;
    double templ = s.t2cof * t2;
    if (!s.simple_drag) {
        const double delomg = s.omgcof * t;
        const double delmtemp = 1.0 + s.eta * std::cos(xmdf);
        const double delm = s.xmcof * (delmtemp * delmtemp * delmtemp - s.delmo);
        const double temp = delomg + delm;
        m.mm = xmdf + temp;
        m.argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - s.d2 * t2 - s.d3 * t3 - s.d4 * t4;
        tempe = tempe + s.bstar * s.cc5 * (std::sin(m.mm) - s.sinmao);
        templ = templ + s.t3cof * t3 + t4 * (s.t4cof + t * s.t5cof);
    }
    m.nm = s.no;
    m.em = s.ecco;
    m.inclm = s.inclo;
    if (s.deep_space)
        detail::apply_deep_space_secular(s, t, m);

    if (m.nm <= 0.0)
        return {Sgp4Error::mean_motion_not_positive, {}};
    const double am = std::pow(wgs72::xke / m.nm, x2o3) * tempa * tempa;
    const double nm = wgs72::xke / std::pow(am, 1.5);
    double em = m.em - tempe;
    if (em >= 1.0 || em < -0.001)
        return {Sgp4Error::mean_eccentricity_out_of_range, {}};
    if (em < 1.0e-6)
        em = 1.0e-6;
    m.mm = m.mm + s.no * templ;
    double xlm = m.mm + m.argpm + m.nodem;
    double nodem = std::fmod(m.nodem, two_pi);
    double argpm = std::fmod(m.argpm, two_pi);
    xlm = std::fmod(xlm, two_pi);
    double mm = std::fmod(xlm - argpm - nodem, two_pi);

    // Lunar-solar periodics.
    double ep = em;
    double xincp = m.inclm;
    double argpp = argpm;
    double nodep = nodem;
    double mp = mm;
    double aycof = s.aycof;
    double xlcof = s.xlcof;
    double con41 = s.con41;
    double x1mth2 = s.x1mth2;
    double x7thm1 = s.x7thm1;
    if (s.deep_space) {
        detail::apply_lunar_solar_periodics(s.periodics, t, ep, xincp, nodep, argpp, mp);
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + pi;
            argpp = argpp - pi;
        }
        if (ep < 0.0 || ep > 1.0)
            return {Sgp4Error::perturbed_eccentricity_out_of_range, {}};
        const double sinip = std::sin(xincp);
        const double cosip = std::cos(xincp);
        aycof = -0.5 * j3_over_j2 * sinip;
        xlcof = long_period_xlcof(sinip, cosip);
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double sinip = std::sin(xincp);
    const double cosip = std::cos(xincp);

    // Long-period periodics.
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation for the eccentric longitude, Newton's method with
    // steps limited to 0.95 rad.
    const double u = std::fmod(xl - nodep, two_pi);
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = 0.0;
    double coseo1 = 0.0;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95)
            tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminary quantities.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0)
        return {Sgp4Error::semi_latus_rectum_negative, {}};
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * j2 * temp;
    const double temp2 = temp1 * temp;

    // Short-period periodics.
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / wgs72::xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / wgs72::xke;

    // Orientation vectors and the TEME state.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    if (mrt < 1.0)
        return {Sgp4Error::decayed, {}};

    const double radius = wgs72::earth_radius_km;
    const double vkmpersec = wgs72::km_per_s_per_er_per_min;
    Sgp4Result result;
    result.teme.position_km = {mrt * ux * radius, mrt * uy * radius, mrt * uz * radius};
    result.teme.velocity_km_per_s = {(mvt * ux + rvdot * vx) * vkmpersec, (mvt * uy + rvdot * vy) * vkmpersec,
                                     (mvt * uz + rvdot * vz) * vkmpersec};
    return result;
}

} // namespace orbit
