#include "convert/sp3_sets.h"

#include "convert/precise_fit.h"
#include "rinex/navigation_file.h"
#include "tle/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <variant>

namespace {

const std::string day_file = CONVERT_TEST_DATA_DIR "/sp3/code_COD0MGXFIN_20201770000_15m.sp3.gz";

sp3::PreciseOrbitFile read_day() {
    auto read = sp3::read_precise_orbit_file(day_file);
    if (auto* why = std::get_if<std::string>(&read)) ADD_FAILURE() << *why;
    return std::holds_alternative<sp3::PreciseOrbitFile>(read) ? std::get<sp3::PreciseOrbitFile>(read)
                                                               : sp3::PreciseOrbitFile{};
}

// Catalogue number 80000 + the set's PRN (QZSS from 193).
std::optional<satellites::SatelliteIdentity> name_everyone(char system, int prn, double) {
    return satellites::SatelliteIdentity{80000 + rinex::element_set_prn(system, prn), "2011-036A", 'U'};
}

// The file's positions no older than `hours` before its last epoch.
sp3::PreciseOrbitFile newest_hours(sp3::PreciseOrbitFile file, double hours) {
    double last = file.positions.back().gps_seconds;
    std::erase_if(file.positions, [&](const gnss::PrecisePosition& p) { return p.gps_seconds < last - hours * 3600; });
    return file;
}

convert::EcefSamples samples_of(const sp3::PreciseOrbitFile& file, char system, int prn) {
    convert::EcefSamples samples;
    for (const gnss::PrecisePosition& p : file.positions)
        if (p.system == system && p.prn == prn) samples[p.gps_seconds] = p.ecef_km;
    return samples;
}

TEST(Sp3Sets, EachSatelliteOfTheDayLiesWithinTheModelsLimitOfItsPositions) {
    sp3::PreciseOrbitFile file = read_day();
    auto sets = convert::precise_element_sets(file, time_scale::built_in_leap_seconds(), {}, name_everyone, "unknown");
    std::string order;
    for (const convert::SatelliteSet& s : sets) order += s.name + ";";
    EXPECT_EQ(order, "GPS PRN=05;GPS PRN=13;GLO PRN=07;GAL PRN=12;BDS PRN=06;BDS PRN=11;QZS PRN=193;");
    const double gps_utc_s = 18;  // 2020
    for (const convert::SatelliteSet& s : sets) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.written()) << s.outcome.why;
        // The lines read back, checksums and all, with the identity.
        std::istringstream lines(s.lines);
        std::string name, line1, line2;
        std::getline(lines, name), std::getline(lines, line1), std::getline(lines, line2);
        EXPECT_EQ(name, s.name);
        auto read = tle::read_element_lines(line1, line2);
        ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read)) << line1 << "\n" << line2;
        const tle::ElementSet& set = std::get<tle::ElementSet>(read);
        EXPECT_EQ(set.catalogue_number, 80000 + s.prn);
        // Epoch at the last position, 2020-06-26 00:00:00 GPS less 18 s.
        EXPECT_EQ(set.epoch_year, 2020);
        EXPECT_NEAR(set.epoch_day, 178 - 18 / 86400.0, 1e-7);
        EXPECT_NEAR(s.span_hours, 24, 1e-9);

        char letter = s.system;
        int number = letter == 'J' ? s.prn - 192 : s.prn;
        convert::EcefSamples samples = samples_of(file, letter, number);
        auto rms = convert::ecef_rms_km(set, samples, gps_utc_s, 0);
        auto limit = convert::limit_set(samples, gps_utc_s, 0);
        ASSERT_TRUE(rms && limit);
        auto limit_rms = convert::ecef_rms_km(*limit, samples, gps_utc_s, 0);
        ASSERT_TRUE(limit_rms);
        // The written set is the limit's fit from rounded lines: within a
        // few per cent of it, and what the summary shows.
        EXPECT_LE(*rms, *limit_rms * 1.05 + 0.01) << *rms << " against " << *limit_rms;
        EXPECT_NEAR(s.outcome.accuracy.rms_km, *rms, 0.01);
        // The model follows a navigation satellite to some 0.2 km, a
        // one-day orbit to some 1.2 km (bench/truth.md).
        EXPECT_LT(*rms, s.system == 'J' || s.prn == 6 ? 2.0 : 0.5);
    }
}

TEST(Sp3Sets, SatellitesLeftOutSayWhy) {
    sp3::PreciseOrbitFile day = read_day();
    struct Case {
        const char* what;
        sp3::PreciseOrbitFile file;
        convert::IdentityLookup identity;
        std::map<std::string, std::string> refused;  // name to the start of its reason
    };
    sp3::PreciseOrbitFile with_sbas = newest_hours(day, 6);
    with_sbas.positions.push_back({'S', 24, with_sbas.positions.back().gps_seconds, {42000, 0, 0}, {}});
    auto only_gps = [](char system, int prn, double t) {
        return system == 'G' ? name_everyone(system, prn, t) : std::nullopt;
    };
    const std::string few = "its 3 position(s) cover 0.5 h: 4 over 2 h at least make a set";
    const std::string unknown = "no one knows it";
    const Case cases[] = {
        {"half an hour: too few epochs", newest_hours(day, 0.5), name_everyone,
         {{"GPS PRN=05", few}, {"GPS PRN=13", few}, {"GLO PRN=07", few}, {"GAL PRN=12", few},
          {"BDS PRN=06", few}, {"BDS PRN=11", few}, {"QZS PRN=193", few}}},
        {"six hours: the one-day orbits less than a revolution, SBAS has no set", with_sbas, name_everyone,
         {{"BDS PRN=06", "its positions span 6.0 h: less than one revolution (23.9 h)"},
          {"QZS PRN=193", "its positions span 6.0 h: less than one revolution"},
          {"S24", "its system has no element sets here"}}},
        {"satellites the lookup does not know", newest_hours(day, 6), only_gps,
         {{"GLO PRN=07", unknown}, {"GAL PRN=12", unknown}, {"BDS PRN=06", unknown}, {"BDS PRN=11", unknown},
          {"QZS PRN=193", unknown}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sets = convert::precise_element_sets(c.file, time_scale::built_in_leap_seconds(), {}, c.identity, unknown);
        std::size_t refused = 0;
        for (const convert::SatelliteSet& s : sets) {
            SCOPED_TRACE(s.name);
            auto expected = c.refused.find(s.name);
            if (expected == c.refused.end()) {
                EXPECT_TRUE(s.written()) << s.outcome.why;
                continue;
            }
            ++refused;
            EXPECT_FALSE(s.fitted());
            EXPECT_TRUE(s.outcome.why.starts_with(expected->second)) << s.outcome.why;
        }
        EXPECT_EQ(refused, c.refused.size());
    }
}

// A satellite whose positions jump by tens of kilometres: its fit lies far
// from them, and the refusal names the precise orbit it was measured against.
TEST(Sp3Sets, FitTooFarNamesThePreciseOrbit) {
    sp3::PreciseOrbitFile file = newest_hours(read_day(), 6);
    int jumped = 0;
    for (gnss::PrecisePosition& p : file.positions)
        if (p.system == 'G' && p.prn == 5 && jumped++ % 2 == 1) p.ecef_km[0] += 40;
    auto sets = convert::precise_element_sets(file, time_scale::built_in_leap_seconds(), {}, name_everyone, "unknown");
    auto five = std::find_if(sets.begin(), sets.end(), [](const auto& s) { return s.name == "GPS PRN=05"; });
    ASSERT_NE(five, sets.end());
    EXPECT_FALSE(five->fitted());
    EXPECT_TRUE(five->outcome.why.starts_with("its fitted set lies ")) << five->outcome.why;
    EXPECT_TRUE(five->outcome.why.ends_with(" km rms from its precise orbit, more than 5 km")) << five->outcome.why;
}

TEST(Sp3Sets, ItemsAndSummaryPerSystem) {
    auto sets = convert::sp3_sets(newest_hours(read_day(), 6), time_scale::built_in_leap_seconds(), {}, name_everyone,
                                  "unknown");
    EXPECT_FALSE(sets.almanac_reports);
    ASSERT_EQ(sets.items.size(), 5u);  // all but the one-day orbits
    for (const convert::SourceItem& item : sets.items) {
        EXPECT_EQ(item.kind, convert::SourceItem::Kind::broadcast);
        EXPECT_EQ(item.tally.system, item.broadcast.system);
    }
    const auto& summary = std::get<convert::RinexSummary>(sets.summary);
    EXPECT_EQ(summary.fitted_to, "precise orbit");
    std::string systems;
    for (const convert::SystemFits& fits : summary.systems)
        systems += std::string(1, fits.system) + std::to_string(fits.written) + "/" + std::to_string(fits.satellites) + " ";
    EXPECT_EQ(systems, "G2/2 R1/1 E1/1 C1/2 J0/1 ");
    ASSERT_EQ(summary.left_out.size(), 2u);
    EXPECT_EQ(summary.left_out[0].name, "BDS PRN=06");
}

} // namespace
