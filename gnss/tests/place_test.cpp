#include "gnss/place.h"

#include <gtest/gtest.h>

namespace {

// A place renders as the messages about a record name it: a file's line, a
// log's byte with the receiver's time once one came.
TEST(Place, NamesALineOrALogsByteAndTime) {
    EXPECT_EQ(gnss::Place::at_line(12).text(), "line 12");
    EXPECT_FALSE(gnss::Place::at_line(12).in_log());
    EXPECT_EQ(gnss::Place::at_byte(1234, "2023-06-28 08:15:12 GPS").text(), "byte 1234 (2023-06-28 08:15:12 GPS)");
    EXPECT_EQ(gnss::Place::at_byte(0, "GPS time of week 5 s").text(), "byte 0 (GPS time of week 5 s)");
    EXPECT_EQ(gnss::Place::at_byte(77, "").text(), "byte 77");
    EXPECT_TRUE(gnss::Place::at_byte(0, "").in_log());
}

} // namespace
