#include "station/request.h"

#include <gtest/gtest.h>

namespace station {
namespace {

TEST(Request, QueriesOfThePublicServicesAreRead) {
    struct Case {
        const char* target;
        Group group;
        SetForm form;
        long catalogue_number;  // -1: none
    };
    const Case cases[] = {
        {"/gp.php?GROUP=gnss&FORMAT=tle", Group::gnss, SetForm::tle, -1},
        {"/gp.php?GROUP=GPS-OPS&FORMAT=2LE", Group::gps, SetForm::two_lines, -1},
        {"/gp.php?group=glo-ops&format=xml", Group::glonass, SetForm::xml, -1},
        {"/gp.php?FORMAT=kvn&GROUP=Galileo", Group::galileo, SetForm::kvn, -1},
        {"/gp.php?GROUP=beidou&FORMAT=json&_=1700000000", Group::beidou, SetForm::json, -1},
        {"/gp.php?GROUP=qzss&FORMAT=csv", Group::qzss, SetForm::csv, -1},
        {"/gp.php?GROUP=navic", Group::navic, SetForm::tle, -1},  // FORMAT left out: three lines
        {"/gp.php?CATNR=24876&FORMAT=tle", Group::gnss, SetForm::tle, 24876},
        {"/gp.php?CATNR=00007", Group::gnss, SetForm::tle, 7},
        {"/gp.php?GROUP=gps-ops&CATNR=24876", Group::gps, SetForm::tle, 24876},
        {"/gp%2Ephp?GROUP=%67nss&FORMAT=j%53on", Group::gnss, SetForm::json, -1},
        {"/gnss.txt", Group::gnss, SetForm::tle, -1},
        {"/gnss.2le", Group::gnss, SetForm::two_lines, -1},
        {"/gnss.xml", Group::gnss, SetForm::xml, -1},
        {"/gnss.kvn", Group::gnss, SetForm::kvn, -1},
        {"/gnss.json?t=5", Group::gnss, SetForm::json, -1},
        {"/gnss.csv", Group::gnss, SetForm::csv, -1},
        {"/gps-ops.txt", Group::gps, SetForm::tle, -1},
        {"/navic.csv", Group::navic, SetForm::csv, -1},
    };
    for (const Case& c : cases) {
        for (const char* method : {"GET", "HEAD"}) {
            Request r = read_request(method, c.target);
            const auto* query = std::get_if<SetsQuery>(&r);
            ASSERT_NE(query, nullptr) << c.target;
            EXPECT_EQ(query->group, c.group) << c.target;
            EXPECT_EQ(query->form, c.form) << c.target;
            EXPECT_EQ(query->catalogue_number.value_or(-1), c.catalogue_number) << c.target;
        }
    }
}

TEST(Request, ThePageTheStatusAndTheSkyPlot) {
    EXPECT_EQ(std::get<Resource>(read_request("GET", "/")), Resource::page);
    EXPECT_EQ(std::get<Resource>(read_request("GET", "/index.html")), Resource::page);
    EXPECT_EQ(std::get<Resource>(read_request("HEAD", "/status")), Resource::status);
    EXPECT_EQ(std::get<Resource>(read_request("GET", "/sky.svg?t=1712")), Resource::sky_svg);
}

TEST(Request, RefusalsCarryTheirStatusAndSayWhy) {
    struct Case {
        const char* method;
        const char* target;
        int status;
        const char* words;  // in the reason
    };
    const Case cases[] = {
        {"GET", "/gp.php?GROUP=starlink&FORMAT=tle", 400, "unknown GROUP \"starlink\""},
        {"GET", "/gp.php?GROUP=gnss&FORMAT=png", 400, "unknown FORMAT \"png\""},
        {"GET", "/gp.php?GROUP=gnss&FORMAT=", 400, "unknown FORMAT"},
        {"GET", "/gp.php?CATNR=12a", 400, "CATNR \"12a\" is no catalogue number"},
        {"GET", "/gp.php?CATNR=-5", 400, "no catalogue number"},
        {"GET", "/gp.php?CATNR=", 400, "no catalogue number"},
        {"GET", "/gp.php?CATNR=1234567890", 400, "no catalogue number"},
        {"GET", "/gp.php?FORMAT=tle", 400, "GROUP or CATNR is needed"},
        {"GET", "/gp.php", 400, "GROUP or CATNR is needed"},
        {"GET", "/gp.php?GROUP=gnss&group=qzss", 400, "given twice"},
        {"GET", "/gp.php?GROUP=gn%zzss", 400, "two hex digits"},
        {"GET", "/gp.php?GROUP=gnss%4", 400, "two hex digits"},
        {"GET", "/%", 400, "two hex digits"},
        {"GET", "*", 400, "no path"},
        {"GET", "/etc/passwd", 404, "no such page"},
        {"GET", "/../gnss.txt", 404, "no such page"},
        {"GET", "/gnss.TXT", 404, "no such page"},
        {"GET", "/starlink.txt", 404, "no such page"},
        {"GET", "/gnss", 404, "no such page"},
        {"POST", "/gp.php?GROUP=gnss&FORMAT=tle", 405, "GET and HEAD"},
        {"DELETE", "/", 405, "GET and HEAD"},
        {"get", "/", 405, "GET and HEAD"},
    };
    for (const Case& c : cases) {
        Request r = read_request(c.method, c.target);
        const auto* refusal = std::get_if<Refusal>(&r);
        ASSERT_NE(refusal, nullptr) << c.method << " " << c.target;
        EXPECT_EQ(refusal->status, c.status) << c.target;
        EXPECT_NE(refusal->reason.find(c.words), std::string::npos) << c.target << ": " << refusal->reason;
        EXPECT_EQ(refusal->reason.find('\n'), std::string::npos) << c.target;
    }
}

TEST(Request, AReasonShowsNoControlBytesAndStaysShort) {
    Request r = read_request("GET", "/gp.php?GROUP=%0D%0ASet-Cookie:" + std::string(500, 'x'));
    const std::string& reason = std::get<Refusal>(r).reason;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos);
    EXPECT_LT(reason.size(), 200u);
}

TEST(Request, PercentDecoding) {
    EXPECT_EQ(percent_decoded("a%41+b%2b", true).value(), "aA b+");
    EXPECT_EQ(percent_decoded("a+b", false).value(), "a+b");
    EXPECT_FALSE(percent_decoded("%4", true));
    EXPECT_FALSE(percent_decoded("%g1", true));
}

} // namespace
} // namespace station
