#include "orbit/sgp4.h"
#include "tle/element_set.h"
#include "tle/read.h"
#include "orbit/wgs72.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <variant>

// Every allocation of this test program is counted.
namespace {
long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

tle::ElementSet read(const std::string& l1, const std::string& l2) {
    const auto r = tle::read_element_lines(l1, l2);
    EXPECT_TRUE(std::holds_alternative<tle::ElementSet>(r));
    return std::get<tle::ElementSet>(r);
}

// Verification sets: EUTELSAT 1-F1 (one-day resonance) and MOLNIYA 1-36
// (half-day resonance).
const tle::ElementSet one_day =
    read("1 14128U 83058A   06176.02844893 -.00000158  00000-0  10000-3 0  9627",
         "2 14128  11.4384  35.2134 0011562  26.4582 333.5652  0.98870114 46093");
const tle::ElementSet half_day =
    read("1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814",
         "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380");

TEST(Sgp4, MeanElementsOutsideTheModelAreAnErrorAtEveryTime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double eccentricity, mean_motion;
        orbit::Sgp4Error error;
    } cases[] = {
        {1.0, 2.0, orbit::Sgp4Error::mean_eccentricity_out_of_range},
        {-0.01, 2.0, orbit::Sgp4Error::mean_eccentricity_out_of_range},
        {nan, 2.0, orbit::Sgp4Error::mean_eccentricity_out_of_range},
        {0.01, 0.0, orbit::Sgp4Error::mean_motion_not_positive},
        {0.01, -2.0, orbit::Sgp4Error::mean_motion_not_positive},
        {0.01, nan, orbit::Sgp4Error::mean_motion_not_positive},
    };
    for (const auto& c : cases) {
        tle::ElementSet e = half_day;
        e.eccentricity = c.eccentricity;
        e.mean_motion_rev_per_day = c.mean_motion;
        const orbit::Sgp4 model(e);
        EXPECT_EQ(model.init_error(), c.error) << c.eccentricity << " " << c.mean_motion;
        for (const double t : {0.0, 100.0, -100.0})
            EXPECT_EQ(model.at(t).error, c.error);
    }
}

// Verification sets 33333 (e = 0.995, its semi-latus rectum goes negative
// around some times only) and 33334 (a perturbed eccentricity outside [0, 1]
// at the epoch, a mean one out of range later): each time is judged on its
// own, as python3-sgp4 judges it, whatever was asked before.
TEST(Sgp4, AnErrorAtOneTimeSaysNothingOfAnother) {
    const auto unchecked = [](const std::string& l1, const std::string& l2) {
        return std::get<tle::ElementSet>(tle::read_element_lines(l1, l2, {.check_checksum = false}));
    };
    const orbit::Sgp4 near_parabolic(
        unchecked("1 33333U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                  "2 33333  96.4736 157.9986 9950000 244.0492 110.6523  4.00004038 10708"));
    const orbit::Sgp4 tiny_mean_motion(
        unchecked("1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                  "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521"));
    EXPECT_EQ(near_parabolic.init_error(), orbit::Sgp4Error::none);
    EXPECT_EQ(tiny_mean_motion.init_error(), orbit::Sgp4Error::perturbed_eccentricity_out_of_range);

    using E = orbit::Sgp4Error;
    const struct {
        const orbit::Sgp4& model;
        double minutes;
        orbit::Sgp4Error error;
    } cases[] = {
        {near_parabolic, 100.0, E::semi_latus_rectum_negative}, {near_parabolic, -10.0, E::none},
        {near_parabolic, -100.0, E::semi_latus_rectum_negative}, {near_parabolic, 2880.0, E::none},
        {near_parabolic, 10.0, E::none},
        {tiny_mean_motion, 10.0, E::perturbed_eccentricity_out_of_range},
        {tiny_mean_motion, -100.0, E::mean_eccentricity_out_of_range},
    };
    for (const auto& c : cases) {
        const orbit::Sgp4Result result = c.model.at(c.minutes);
        EXPECT_EQ(result.error, c.error) << c.minutes;
        if (c.error == E::none) {
            const auto& r = result.teme.position_km;
            EXPECT_GT(std::hypot(r[0], r[1], r[2]), orbit::wgs72::earth_radius_km) << c.minutes;
        }
    }
}

TEST(Sgp4, ATimeThatIsNoNumberIsAnErrorNotAnEndlessResonanceStep) {
    const orbit::Sgp4 model(one_day);
    ASSERT_EQ(model.init_error(), orbit::Sgp4Error::none);
    for (const double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(model.at(t).error, orbit::Sgp4Error::time_not_finite);
}

TEST(Sgp4, NeitherInitialisingNorPropagatingAllocates) {
    const tle::ElementSet gps =
        read("1 24876U 97035A   20356.40736148  .00000083  00000-0  00000-0 0  9991",
             "2 24876  55.4631 176.8573 0046903  58.5568 301.9234  2.00562238171761");
    const tle::ElementSet near_earth =
        read("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
             "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667");
    for (const auto& elements : {gps, near_earth, one_day, half_day}) {
        const long before = allocations;
        const orbit::Sgp4 model(elements);
        double sum = 0;
        for (double t = -4320.0; t <= 4320.0; t += 20.0)
            sum += model.at(t).teme.position_km[0];
        EXPECT_EQ(allocations, before) << elements.catalogue_number;
        EXPECT_TRUE(std::isfinite(sum));
    }
}

} // namespace
