// The standard SGP4/SDP4 verification set published with "Revisiting
// Spacetrack Report #3" (33 element sets with their time spans, and the
// expected TEME states), judged as the set's own test judges it: improved
// mode, WGS-72, every row within 1 mm and 1 mm/s, and the model's errors
// where the expected rows end.
#include "orbit/sgp4.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

const std::string data_dir = std::string(ORBIT_TEST_DATA_DIR) + "/sgp4/";

struct VerificationSet {
    std::string line1, line2;
    double start = 0, stop = 0, step = 0;  // minutes since epoch
};

struct ExpectedRow {
    double minutes;
    double state[6];  // km, km/s
};

struct ExpectedSet {
    int catalogue_number;
    std::vector<ExpectedRow> rows;
};

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Element lines are the first 69 columns; the time span follows them.
std::vector<VerificationSet> read_verification_sets() {
    const std::vector<std::string> lines = read_lines(data_dir + "SGP4-VER.TLE");
    std::vector<VerificationSet> sets;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind("1 ", 0) != 0)
            continue;
        VerificationSet s;
        s.line1 = lines[i].substr(0, 69);
        s.line2 = lines[i + 1].substr(0, 69);
        std::istringstream span(lines[i + 1].substr(69));
        span >> s.start >> s.stop >> s.step;
        EXPECT_TRUE(span) << lines[i + 1];
        sets.push_back(s);
        ++i;
    }
    return sets;
}

std::vector<ExpectedSet> read_expected_states() {
    std::vector<ExpectedSet> sets;
    for (const std::string& line : read_lines(data_dir + "tcppver.out")) {
        std::istringstream fields(line);
        if (line.find("xx") != std::string::npos) {
            ExpectedSet s{};
            fields >> s.catalogue_number;
            sets.push_back(s);
            continue;
        }
        ExpectedRow row{};
        fields >> row.minutes;
        for (double& v : row.state)
            fields >> v;
        if (fields && !sets.empty())
            sets.back().rows.push_back(row);
    }
    return sets;
}

// The times of one set's rows: the epoch, then start to stop by step, and
// stop itself when the steps miss it.
std::vector<double> row_times(const VerificationSet& s) {
    std::vector<double> times{0.0};
    double t = s.start;
    for (; t <= s.stop; t += s.step) {
        if (!(t == 0.0 && s.start == 0.0))
            times.push_back(t);
    }
    if (t - s.stop < s.step - 1e-6)
        times.push_back(s.stop);
    return times;
}

// Sets 33333 to 33335 carry wrong checksums on purpose.
bool has_wrong_checksum_on_purpose(const std::string& line1) {
    return line1.compare(2, 5, "33333") == 0 || line1.compare(2, 5, "33334") == 0 ||
           line1.compare(2, 5, "33335") == 0;
}

TEST(Sgp4Verification, EveryRowWithinAMillimetreAndTheModelsErrorsWhereTheRowsEnd) {
    const std::vector<VerificationSet> sets = read_verification_sets();
    const std::vector<ExpectedSet> expected = read_expected_states();
    ASSERT_EQ(sets.size(), 33u);
    ASSERT_EQ(expected.size(), 33u);

    double worst_km = 0;
    double worst_km_per_s = 0;
    std::size_t rows_compared = 0;
    std::vector<std::pair<int, orbit::Sgp4Error>> errors;

    for (std::size_t k = 0; k < sets.size(); ++k) {
        const VerificationSet& set = sets[k];
        const ExpectedSet& want = expected[k];
        SCOPED_TRACE(set.line1);

        const bool wrong_on_purpose = has_wrong_checksum_on_purpose(set.line1);
        EXPECT_EQ(std::holds_alternative<tle::ReadError>(tle::read_element_lines(set.line1, set.line2)),
                  wrong_on_purpose);
        const auto read = tle::read_element_lines(set.line1, set.line2, {.check_checksum = !wrong_on_purpose});
        ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read))
            << std::get<tle::ReadError>(read).message();
        const auto& elements = std::get<tle::ElementSet>(read);
        ASSERT_EQ(elements.catalogue_number, want.catalogue_number);

        const orbit::Sgp4 model(elements);
        const std::vector<double> times = row_times(set);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const orbit::Sgp4Result got = model.at(times[i]);
            if (got.error != orbit::Sgp4Error::none) {
                errors.emplace_back(want.catalogue_number, got.error);
                // The rows end where the model ends; an error at the epoch
                // leaves one row that repeats the set before.
                EXPECT_TRUE(i == want.rows.size() || (i == 0 && want.rows.size() == 1))
                    << "error " << static_cast<int>(got.error) << " at " << times[i] << " min, row " << i << " of "
                    << want.rows.size();
                EXPECT_EQ(model.init_error(), i == 0 ? got.error : orbit::Sgp4Error::none);
                break;
            }
            ASSERT_LT(i, want.rows.size()) << "a state at " << times[i] << " min where the model should end";
            const ExpectedRow& row = want.rows[i];
            ASSERT_NEAR(row.minutes, times[i], 1e-6);
            const auto& r = got.teme.position_km;
            const auto& v = got.teme.velocity_km_per_s;
            for (int c = 0; c < 3; ++c) {
                const char* axis[] = {"x", "y", "z"};
                EXPECT_NEAR(r[c], row.state[c], 1e-6) << axis[c] << " at " << times[i] << " min";
                EXPECT_NEAR(v[c], row.state[3 + c], 1e-6) << "v" << axis[c] << " at " << times[i] << " min";
                worst_km = std::max(worst_km, std::fabs(r[c] - row.state[c]));
                worst_km_per_s = std::max(worst_km_per_s, std::fabs(v[c] - row.state[3 + c]));
            }
            ++rows_compared;
        }
    }

    const std::vector<std::pair<int, orbit::Sgp4Error>> expected_errors{
        {22312, orbit::Sgp4Error::mean_eccentricity_out_of_range},
        {28350, orbit::Sgp4Error::mean_eccentricity_out_of_range},
        {28872, orbit::Sgp4Error::decayed},
        {29141, orbit::Sgp4Error::decayed},
        {33333, orbit::Sgp4Error::semi_latus_rectum_negative},
        {33334, orbit::Sgp4Error::perturbed_eccentricity_out_of_range},
        {20413, orbit::Sgp4Error::decayed},
    };
    EXPECT_EQ(errors, expected_errors);
    // 700 lines: 33 set headers and the one row that stands in for 33334.
    EXPECT_EQ(rows_compared, 700u - 33u - 1u);
    std::cout << "largest differences: " << worst_km * 1e6 << " mm, " << worst_km_per_s * 1e6 << " mm/s over "
              << rows_compared << " rows\n";
}

} // namespace
