// Each term of the force model against reference values computed apart
// from this code by orbit/tests/force_model_reference.py (numpy): the
// potential of each term of the field from the explicit fully normalised
// associated Legendre functions of degree <= 4 and the EGM2008 coefficient,
// differentiated by central differences of 1 m; a third body's pull less
// its pull on the Earth as the gradient of its tidal potential by central
// differences of 1e-5 of the body's distance. Each term is checked alone,
// so that a wrong sign or a wrong coefficient on any one of them fails.
#include "orbit/force_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FieldCase {
    int n, m;
    orbit::Vector3 position_km, acceleration_km_per_s2;
};

// The reference script's output, as printed.
const FieldCase field_cases[] = {
    {0, 0, {15000.0, 18000.0, 12000.0}, {-3.277397988555e-04, -3.932877588042e-04, -2.621918389067e-04}},
    {2, 0, {15000.0, 18000.0, 12000.0}, {1.217261399100e-09, 1.460713643683e-09, -4.901505911488e-08}},
    {2, 1, {15000.0, 18000.0, 12000.0}, {-1.530851029048e-13, -8.639758323492e-14, -4.223062360127e-15}},
    {2, 2, {15000.0, 18000.0, 12000.0}, {3.247306772066e-10, -6.495095226358e-13, 2.145372617045e-10}},
    {3, 0, {15000.0, 18000.0, 12000.0}, {2.079005798388e-11, 2.494806963889e-11, 1.784276152765e-11}},
    {3, 1, {15000.0, 18000.0, 12000.0}, {-2.172272470479e-11, -2.719732278402e-11, 6.193778182839e-11}},
    {3, 2, {15000.0, 18000.0, 12000.0}, {5.013409965826e-11, 1.881102979772e-11, 1.165181656265e-11}},
    {3, 3, {15000.0, 18000.0, 12000.0}, {4.809108529631e-11, -4.305587494574e-11, -2.554260363952e-12}},
    {4, 0, {15000.0, 18000.0, 12000.0}, {3.438357342161e-12, 4.126028810924e-12, -2.904041749327e-12}},
    {4, 1, {15000.0, 18000.0, 12000.0}, {-4.301670947567e-12, -5.724395806358e-12, -8.895822653063e-12}},
    {4, 2, {15000.0, 18000.0, 12000.0}, {-3.405279837031e-12, -6.036649650122e-12, 5.586286224040e-12}},
    {4, 3, {15000.0, 18000.0, 12000.0}, {1.464666860506e-11, 1.101729549316e-11, 7.339297766697e-12}},
    {4, 4, {15000.0, 18000.0, 12000.0}, {2.973525507666e-12, -3.320665054354e-12, -7.553073031322e-13}},
    {0, 0, {-9000.0, 21000.0, -14000.0}, {1.864634091575e-04, -4.350812865539e-04, 2.900541913320e-04}},
    {2, 0, {-9000.0, 21000.0, -14000.0}, {-6.260418961392e-09, 1.460764404674e-08, 4.363708449218e-08}},
    {2, 1, {-9000.0, 21000.0, -14000.0}, {-1.102413078931e-13, 1.997990075826e-13, -5.131543101609e-14}},
    {2, 2, {-9000.0, 21000.0, -14000.0}, {-2.832033848075e-10, -5.962477452171e-11, -7.731662193615e-11}},
    {3, 0, {-9000.0, 21000.0, -14000.0}, {9.059632462388e-12, -2.113914242989e-11, 2.447068045369e-11}},
    {3, 1, {-9000.0, 21000.0, -14000.0}, {-5.766710154493e-14, 2.220428778050e-11, 1.682428462855e-11}},
    {3, 2, {-9000.0, 21000.0, -14000.0}, {3.764762717907e-11, 6.040987621828e-12, 4.464350437747e-12}},
    {3, 3, {-9000.0, 21000.0, -14000.0}, {-4.779709900680e-11, -2.521913227539e-11, 6.495955203028e-12}},
    {4, 0, {-9000.0, 21000.0, -14000.0}, {-2.285016226124e-12, 5.331704529278e-12, 5.524415668555e-13}},
    {4, 1, {-9000.0, 21000.0, -14000.0}, {-1.828387481793e-12, 1.182473801789e-13, -3.044863457522e-12}},
    {4, 2, {-9000.0, 21000.0, -14000.0}, {-3.183538256489e-12, 9.821480282210e-12, 3.114178566556e-12}},
    {4, 3, {-9000.0, 21000.0, -14000.0}, {-4.081137717426e-12, 1.460503704820e-11, -1.008631164143e-11}},
    {4, 4, {-9000.0, 21000.0, -14000.0}, {-7.811794989216e-13, -2.488733807471e-12, 3.121211448030e-12}},
};

double norm(const orbit::Vector3& v) { return std::hypot(v[0], v[1], v[2]); }

TEST(ForceModel, EachTermOfTheFieldAgreesWithTheLegendreReference) {
    for (const FieldCase& c : field_cases) {
        orbit::Vector3 a = orbit::earth_term_acceleration_km_per_s2(c.position_km, c.n, c.m);
        double size = norm(c.acceleration_km_per_s2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], c.acceleration_km_per_s2[i], 1e-7 * size)
                << "term (" << c.n << ", " << c.m << ") axis " << i << " at " << c.position_km[0];
    }
}

TEST(ForceModel, TheWholeFieldIsTheSumOfItsTermsAndTheOblateFormTheFirstTwo) {
    for (const orbit::Vector3& p : {orbit::Vector3{15000.0, 18000.0, 12000.0}, orbit::Vector3{-9000.0, 21000.0, -14000.0}}) {
        orbit::Vector3 sum{}, first_two{};
        for (int n : {0, 2, 3, 4})
            for (int m = 0; m <= n; ++m) {
                orbit::Vector3 t = orbit::earth_term_acceleration_km_per_s2(p, n, m);
                for (int i = 0; i < 3; ++i) {
                    sum[i] += t[i];
                    if (m == 0 && n <= 2) first_two[i] += t[i];
                }
            }
        orbit::Vector3 whole = orbit::earth_acceleration_km_per_s2(p);
        orbit::Vector3 oblate = orbit::earth_oblate_acceleration_km_per_s2(p);
        for (int i = 0; i < 3; ++i) {
            // Within 1e-17 km/s^2: rounding, far below the smallest term (1e-13).
            EXPECT_NEAR(whole[i], sum[i], 1e-17) << i;
            EXPECT_NEAR(oblate[i], first_two[i], 1e-17) << i;
        }
    }
}

TEST(ForceModel, ZonalCoefficientsAreEgm2008sUnnormalised) {
    // Jn = -C(n, 0) sqrt(2n + 1), EGM2008's values.
    EXPECT_NEAR(orbit::earth_j(2), 1.0826261738522e-3, 1e-15);
    EXPECT_NEAR(orbit::earth_j(3), -2.5324105185677e-6, 1e-17);
    EXPECT_NEAR(orbit::earth_j(4), -1.6198975999170e-6, 1e-17);
}

TEST(ForceModel, ThirdBodiesAgreeWithTheirTidalPotential) {
    struct Case {
        orbit::Vector3 satellite_km, body_km;
        double gm;
        orbit::Vector3 acceleration_km_per_s2;
    } cases[] = {
        {{15000.0, 18000.0, 12000.0}, {120000000.0, -70000000.0, -30000000.0}, 1.3271244210e+11, {-5.453990756096e-10, -9.184238150933e-10, -5.917260765148e-10}},
        {{15000.0, 18000.0, 12000.0}, {-210000.0, 300000.0, 110000.0}, 4.9028002222e+03, {-2.696705928002e-09, 1.523364587633e-10, -4.508962058455e-10}},
    };
    for (const Case& c : cases) {
        orbit::Vector3 a = orbit::third_body_acceleration_km_per_s2(c.satellite_km, c.body_km, c.gm);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], c.acceleration_km_per_s2[i], 1e-6 * norm(c.acceleration_km_per_s2)) << c.gm << " " << i;
    }
}

TEST(ForceModel, SunPressurePushesAwayFromTheSun) {
    // A satellite between the Earth and the Sun is pushed back towards the
    // Earth; one behind the Earth, away from it.
    const orbit::Vector3 sun = {1.5e8, 0, 0};
    orbit::Vector3 sunward = orbit::sun_pressure_acceleration_km_per_s2({26000, 0, 0}, sun, 1e-10);
    orbit::Vector3 behind = orbit::sun_pressure_acceleration_km_per_s2({-26000, 0, 0}, sun, 1e-10);
    EXPECT_DOUBLE_EQ(sunward[0], -1e-10);
    EXPECT_DOUBLE_EQ(behind[0], -1e-10);
    orbit::Vector3 aside = orbit::sun_pressure_acceleration_km_per_s2({0, 26000, 0}, sun, 1e-10);
    // Away from the Sun: almost -x, a little +y (26000 / 1.5e8).
    EXPECT_NEAR(aside[0], -1e-10, 1e-17);
    EXPECT_NEAR(aside[1], 1e-10 * 26000 / 1.5e8, 1e-18);
    EXPECT_EQ(aside[2], 0);
}

} // namespace
