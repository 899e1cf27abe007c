#include "convert/source_head.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Any text may be a YUMA almanac; binary bytes, a PDF and RINEX files may not.
TEST(SourceHead, WhatMayBeAYumaAlmanac) {
    struct Case {
        std::string head;
        bool plausible;
    };
    const Case cases[] = {
        {"******** Week 862 almanac for PRN-01 ********\r\nID:   01\r\n", true},
        {"just some text\tand a tab\f\x1a", true},
        {"", true},
        {"nineteen bytes text\x01", true},      // one control byte in twenty
        {"eighteen bytestext\x01\x02", false},  // two in twenty
        {"text with a NUL\0 byte"s, false},
        {"%PDF-1.7\n", false},
        {"     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n", false},
        {"     2.11           O                   G                   RINEX VERSION / TYPE\n", false},
        {"text\x7f\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(convert::plausibly_yuma(c.head), c.plausible) << c.head;
    EXPECT_TRUE(convert::rinex_header_line("     2.11           O                   G                   RINEX VERSION / TYPE"));
    EXPECT_FALSE(convert::rinex_header_line("first line\nRINEX VERSION / TYPE on the second"));
}

// A gzip-compressed source is told by its decompressed head.
TEST(SourceHead, AGzipStreamIsDecompressedFirst) {
    text::LineReader reader;
    ASSERT_TRUE(reader.open(CONVERT_TEST_DATA_DIR "/rinex/navsol_cbw10010.21n.gz"));
    std::string head = convert::source_head(reader);
    EXPECT_TRUE(convert::rinex_header_line(head)) << head;
}

} // namespace
