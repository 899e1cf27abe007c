#include "text/line_reader.h"
#include "yuma/almanac_record.h"
#include "yuma/record_fields.h"
#include "yuma/scanner.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class RecordFieldsTest : public test_support::ScratchDirectoryTest {
protected:
    // Every record of the file, a refused one as none.
    std::vector<std::optional<yuma::AlmanacRecord>> read_all(const std::string& bytes) {
        put("YUMA.TXT", bytes);
        text::LineReader file;
        EXPECT_TRUE(file.open("YUMA.TXT"));
        yuma::RecordScanner scanner(file);
        std::vector<std::optional<yuma::AlmanacRecord>> records;
        while (scanner.next_record()) records.push_back(yuma::read_almanac_record(scanner));
        return records;
    }
};

yuma::AlmanacRecord example() {
    yuma::AlmanacRecord r;
    r.prn = 7; r.health = 63; r.eccentricity = 0.0048; r.time_of_applicability = 61440;
    r.inclination = 0.95; r.rate_of_right_ascension = -8.0E-09; r.sqrt_a = 5153.6;
    r.right_ascension_at_toa = -1.25; r.argument_of_perigee = 2.5; r.mean_anomaly = 0.75;
    r.af0 = 1.2E-04; r.af1 = -3.5E-12; r.week = 62;
    return r;
}

void expect_same(const yuma::AlmanacRecord& a, const yuma::AlmanacRecord& b) {
    EXPECT_EQ(a.prn, b.prn);
    EXPECT_EQ(a.health, b.health);
    EXPECT_EQ(a.eccentricity, b.eccentricity);
    EXPECT_EQ(a.time_of_applicability, b.time_of_applicability);
    EXPECT_EQ(a.inclination, b.inclination);
    EXPECT_EQ(a.rate_of_right_ascension, b.rate_of_right_ascension);
    EXPECT_EQ(a.sqrt_a, b.sqrt_a);
    EXPECT_EQ(a.right_ascension_at_toa, b.right_ascension_at_toa);
    EXPECT_EQ(a.argument_of_perigee, b.argument_of_perigee);
    EXPECT_EQ(a.mean_anomaly, b.mean_anomaly);
    EXPECT_EQ(a.af0, b.af0);
    EXPECT_EQ(a.af1, b.af1);
    EXPECT_EQ(a.week, b.week);
}

// What either producer writes, the reader gives back field for field.
TEST_F(RecordFieldsTest, ReadsBackWhatEachProducerWrites) {
    for (yuma::RecordWriter writer : {yuma::RecordWriter::dostrup, yuma::RecordWriter::wimbrell}) {
        yuma::AlmanacRecord second = example();
        second.prn = 193;
        auto records = read_all("head line\n" + yuma::record_lines(example(), writer) +
                                yuma::record_lines(second, writer));
        ASSERT_EQ(records.size(), 2u);
        ASSERT_TRUE(records[0] && records[1]);
        expect_same(*records[0], example());
        expect_same(*records[1], second);
    }
}

// A faulty record is refused alone; the records around it are read.
TEST_F(RecordFieldsTest, RefusesARecordWithAFieldMissingOrNoNumber) {
    const std::string good = yuma::record_lines(example(), yuma::RecordWriter::dostrup);
    // Each case puts a new line in place of the line that holds the keyword.
    struct Case { const char* what; const char* keyword; const char* replacement; };
    const Case cases[] = {
        {"Af1 missing", "Af1(s/s):", ""},
        {"a unit behind the number", "SQRT(A)", "SQRT(A) (m^1/2): 5153.6 m\n"},
        {"no number", "Health:", "Health:  healthy\n"},
        {"no colon", "Mean Anom", "Mean Anom(rad) 0.75\n"},
        {"a PRN beyond 16 bits", "ID:", "ID: 40000\n"},
        {"a decimal comma", "Eccentricity:", "Eccentricity: 0,0048\n"},
    };
    for (const Case& c : cases) {
        std::string faulty = good;
        auto at = faulty.find(c.keyword);
        ASSERT_NE(at, std::string::npos) << c.what;
        faulty.replace(at, faulty.find('\n', at) + 1 - at, c.replacement);
        auto records = read_all(good + faulty + good);
        ASSERT_EQ(records.size(), 3u) << c.what;
        EXPECT_TRUE(records[0] && records[2]) << c.what;
        EXPECT_FALSE(records[1]) << c.what;
    }
}

} // namespace
