#include "convert/source_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Kind = convert::SourceForm::Kind;

// Each form is told by its head, a gzip stream's after decompression; text
// that no row takes (a YUMA almanac) is told as none.
TEST(SourceForm, EachFormIsToldByItsHead) {
    struct Case {
        const char* file;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"sem/orekit_current_w862.al3", Kind::sem},
        {"rinex/brdc1110_prn02_05_13.17n", Kind::rinex},
        {"rinex/ESBC00DNK_R_20201770000_01D_MN.rnx.gz", Kind::rinex},
        {"sp3/code_COD0MGXFIN_20201770000_cut.sp3", Kind::sp3},
        {"ubx/gpsd_ublox-glo.log", Kind::ubx_log},
        {"yuma/almanac.yuma.week0149.147456.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        text::LineReader reader;
        ASSERT_TRUE(reader.open(std::string(CONVERT_TEST_DATA_DIR "/") + c.file)) << c.file;
        std::string head;
        const convert::SourceForm* form = convert::recognise_source(reader, head);
        EXPECT_FALSE(head.empty()) << c.file;
        ASSERT_EQ(form != nullptr, c.kind.has_value()) << c.file;
        if (form) {
            EXPECT_EQ(form->kind, *c.kind) << c.file;
        }
    }
}

// A source is told once; what no row takes is read as a YUMA almanac when
// it may be one, and is of no form otherwise.
TEST(SourceForm, AnOpenedSourceIsToldOnce) {
    convert::OpenedSource sem;
    ASSERT_TRUE(sem.reader.open(CONVERT_TEST_DATA_DIR "/sem/orekit_current_w862.al3"));
    sem.tell();
    ASSERT_NE(sem.form, nullptr);
    const std::string head = sem.head;
    sem.tell();
    EXPECT_EQ(sem.head, head);
    EXPECT_EQ(sem.read_as().kind, Kind::sem);
    EXPECT_FALSE(sem.of_no_form());

    convert::OpenedSource yuma;
    ASSERT_TRUE(yuma.reader.open(CONVERT_TEST_DATA_DIR "/yuma/almanac.yuma.week0149.147456.txt"));
    yuma.tell();
    EXPECT_EQ(yuma.read_as().kind, Kind::yuma);
    EXPECT_FALSE(yuma.of_no_form());
    yuma.head = "%PDF-1.7\n";
    EXPECT_TRUE(yuma.of_no_form());
}

// The list of forms read names the YUMA almanac first and every row after it.
TEST(SourceForm, TheFormsReadListEveryRow) {
    EXPECT_EQ(convert::forms_listed().size(), convert::source_forms().size() + 1);
    EXPECT_EQ(convert::forms_read(), "kelbrin reads YUMA almanacs, SEM almanacs, RINEX navigation files (2.x to 4.x), "
                                     "SP3 precise orbit files and u-blox logs (UBX), each plain or gzip-compressed");
    EXPECT_EQ(convert::yuma_form().title(), "YUMA almanac");
}

} // namespace
