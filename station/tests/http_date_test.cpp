#include "station/http_date.h"

#include <gtest/gtest.h>

namespace station {
namespace {

TEST(HttpDate, WrittenAndReadAsImfFixdate) {
    // The example date of RFC 9110, and a leap day.
    EXPECT_EQ(http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(http_date(1709164800), "Thu, 29 Feb 2024 00:00:00 GMT");
    EXPECT_EQ(read_http_date("Sun, 06 Nov 1994 08:49:37 GMT").value(), 784111777);
    for (std::int64_t t : {0ll, 951782400ll, 1709251199ll, 4102444799ll}) EXPECT_EQ(read_http_date(http_date(t)), t);
}

TEST(HttpDate, OtherFormsAreNotDates) {
    for (const char* text : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "",
                             "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Xyz 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 0x Nov 1994 08:49:37 GMT"})
        EXPECT_FALSE(read_http_date(text)) << text;
}

} // namespace
} // namespace station
