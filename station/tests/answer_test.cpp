#include "station/answer.h"

#include "station/answer_cache.h"
#include "station/http_date.h"
#include "tle/read.h"
#include "tle/write.h"

#include <gtest/gtest.h>

namespace station {
namespace {

tle::ElementSet set_of(const char* lines) { return std::get<tle::ElementSet>(tle::read_three_lines(lines)); }

// Two GPS sets of the public catalogue (2016-03-09) and the same orbit
// under a GLONASS name and number, enough to tell the groups apart.
Snapshot three_sets() {
    Snapshot s;
    s.generation = 4;
    s.sets_changed_unix = 1457568000;  // 2016-03-10T00:00:00Z
    s.started_unix = 1457567000;
    auto add = [&s](char system, const char* lines) {
        PublishedSet p;
        p.set = set_of(lines);
        p.system = system;
        s.sets.push_back(p);
    };
    add('G', "GPS BIIR-2  (PRN 13)\n"
             "1 24876U 97035A   16069.88716163  .00000027  00000-0  00000+0 0  9991\n"
             "2 24876  55.6929 245.4068 0044170 114.9775 245.4595  2.00562510136515\n");
    add('G', "GPS BIIR-3  (PRN 11)\n"
             "1 25933U 99055A   16070.57910046  .00000008  00000-0  00000+0 0  9993\n"
             "2 25933  51.3309  97.9939 0159849  86.2699 338.7643  2.00564830120349\n");
    tle::ElementSet glonass = s.sets[0].set;
    glonass.name = "GLO SLOT=07";
    glonass.catalogue_number = 40001;
    s.sets.push_back({glonass, 'R', "", "", 0, -1});
    return s;
}

// As the answers carry them: lines ending in CR LF.
std::string crlf(const std::string& lines) {
    std::string out;
    for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

Answer get(const std::string& target, const Snapshot& s, Conditions c = {}) {
    return answer(read_request("GET", target), s, c, AnswerContext{1457568100, "test-station"});
}

TEST(Answer, ThreeAndTwoLineSetsAreTheWrittenSetsInTheSnapshotsOrder) {
    Snapshot s = three_sets();
    std::string all, gps, two_line_gps;
    for (const PublishedSet& p : s.sets) {
        std::string lines = crlf(tle::three_lines(p.set));
        all += lines;
        if (p.system == 'G') {
            gps += lines;
            two_line_gps += lines.substr(lines.find("\r\n") + 2);
        }
    }
    for (const char* target : {"/gp.php?GROUP=gnss&FORMAT=tle", "/gnss.txt"}) {
        Answer a = get(target, s);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.text(), all) << target;
        EXPECT_EQ(a.content_type, "text/plain; charset=us-ascii");
        EXPECT_EQ(a.last_modified_unix.value(), 1457568000);
    }
    EXPECT_EQ(get("/gp.php?GROUP=gps-ops&FORMAT=tle", s).text(), gps);
    EXPECT_EQ(get("/gps-ops.2le", s).text(), two_line_gps);
    EXPECT_EQ(get("/gp.php?GROUP=glo-ops&FORMAT=tle", s).text(), crlf(tle::three_lines(s.sets[2].set)));
}

TEST(Answer, CatnrSelectsOneSetOfAnyGroupAndAnUnknownOneGetsAnEmptyFile) {
    Snapshot s = three_sets();
    EXPECT_EQ(get("/gp.php?CATNR=40001", s).text(), crlf(tle::three_lines(s.sets[2].set)));
    EXPECT_EQ(get("/gp.php?CATNR=25933&FORMAT=2le", s).text().substr(0, 7), "1 25933");
    // In another group than asked: not there.
    EXPECT_EQ(get("/gp.php?CATNR=40001&GROUP=gps-ops", s).text(), "");
    Answer none = get("/gp.php?CATNR=99999", s);
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(none.text(), "");
    Answer json = get("/gp.php?CATNR=99999&FORMAT=json", s);
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.content_type, "application/json");
    EXPECT_EQ(json.text().find("24876"), std::string::npos);
}

TEST(Answer, OmmFormsCarryTheOriginatorAndTheTimeTheSetsChanged) {
    Snapshot s = three_sets();
    struct Case {
        const char* target;
        const char* content_type;
        bool header;  // KVN and XML have one
    };
    for (const Case& c : {Case{"/gp.php?GROUP=gnss&FORMAT=xml", "application/xml", true},
                          Case{"/gnss.kvn", "text/plain; charset=us-ascii", true},
                          Case{"/gnss.json", "application/json", false},
                          Case{"/gnss.csv", "text/csv; charset=us-ascii", false}}) {
        Answer a = get(c.target, s);
        EXPECT_EQ(a.content_type, c.content_type) << c.target;
        for (const char* number : {"24876", "25933", "40001"}) EXPECT_NE(a.text().find(number), std::string::npos) << c.target;
        EXPECT_EQ(a.text().find("test-station") != std::string::npos, c.header) << c.target;
        EXPECT_EQ(a.text().find("2016-03-10T00:00:00") != std::string::npos, c.header) << c.target;
    }
}

TEST(Answer, ValidatorsGiveNotModified) {
    Snapshot s = three_sets();
    Answer first = get("/gnss.txt", s);
    ASSERT_EQ(first.etag.size(), 18u);
    EXPECT_EQ(first.etag.front(), '"');
    EXPECT_EQ(first.etag.back(), '"');
    const std::string changed = http_date(s.sets_changed_unix);
    struct Case {
        std::string if_none_match, if_modified_since;
        int status;
    };
    const Case cases[] = {
        {first.etag, "", 304},
        {"\"0000000000000000\", W/" + first.etag, "", 304},
        {"*", "", 304},
        {"\"0000000000000000\"", "", 200},
        {"\"0000000000000000\"", changed, 200},  // If-None-Match decides when it is there
        {"", changed, 304},
        {"", http_date(s.sets_changed_unix + 60), 304},
        {"", http_date(s.sets_changed_unix - 1), 200},
        {"", "yesterday", 200},
    };
    for (const Case& c : cases) {
        Answer a = get("/gnss.txt", s, Conditions{c.if_none_match, c.if_modified_since});
        EXPECT_EQ(a.status, c.status) << c.if_none_match << " | " << c.if_modified_since;
        EXPECT_EQ(a.etag, first.etag);
        if (c.status == 304) EXPECT_EQ(a.text(), "");
        else EXPECT_EQ(a.text(), first.text());
    }
    // Another form is another file; a new set is a new file.
    EXPECT_NE(get("/gnss.2le", s).etag, first.etag);
    Snapshot next = s;
    next.sets[1].set.mean_anomaly_deg += 1;
    EXPECT_EQ(get("/gnss.txt", next, Conditions{first.etag, ""}).status, 200);
    // Without a time the sets changed, no Last-Modified and no date compared.
    next.sets_changed_unix = 0;
    Answer undated = get("/gnss.txt", next, Conditions{"", changed});
    EXPECT_FALSE(undated.last_modified_unix);
    EXPECT_EQ(undated.status, 200);
}

TEST(Answer, RefusalsAreOneLineWithTheirStatus) {
    Snapshot s = three_sets();
    Answer not_allowed = answer(read_request("PUT", "/gnss.txt"), s, {}, {});
    EXPECT_EQ(not_allowed.status, 405);
    EXPECT_EQ(not_allowed.allow, "GET, HEAD");
    Answer bad = get("/gp.php?GROUP=gnss&FORMAT=pdf", s);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.text().back(), '\n');
    EXPECT_EQ(bad.text().find('\n'), bad.text().size() - 1);
    EXPECT_EQ(get("/nothing", s).status, 404);
    EXPECT_TRUE(get("/nothing", s).etag.empty());
}

TEST(Answer, StatusTellsAgesAndCounts) {
    Snapshot s = three_sets();
    s.sets[0].fitted_unix = 1457568040;
    s.sets[0].rms_km = 0.1234;
    s.sets[0].source = "u-blox \"/dev/tty\x01\"";
    s.sources.push_back({"u-blox /dev/ttyACM0", "connected", 1457568095, 12});
    s.sources.push_back({"watch /srv/drop", "watching", 0, 0});
    Answer a = get("/status", s);
    EXPECT_EQ(a.content_type, "application/json");
    EXPECT_EQ(a.cache_control, "no-store");
    for (const char* part : {"\"uptime_s\":1100", "\"generation\":4", "\"sets\":3,\"G\":2,\"R\":1,\"E\":0",
                             "\"last_message_age_s\":5", "\"last_message_age_s\":null", "\"fitted_age_s\":60",
                             "\"rms_km\":0.123", "\"rms_km\":null", "\"source\":\"u-blox \\\"/dev/tty\\u0001\\\"\"",
                             "\"catalogue_number\":40001", "\"epoch_utc\":\"2016-03-09T21:17:31Z\"",
                             "\"site\":null"})
        EXPECT_NE(a.text().find(part), std::string::npos) << part << "\n" << a.text();
}

TEST(Answer, TheSkyPlotIsDrawnForTheSiteOrSaysThereIsNone) {
    Snapshot s = three_sets();
    Answer none = get("/sky.svg", s);
    EXPECT_EQ(none.content_type, "image/svg+xml");
    EXPECT_NE(none.text().find("No site"), std::string::npos);
    s.site = sky::Site{52.0, 4.4, 10};
    Answer drawn = get("/sky.svg", s);
    EXPECT_EQ(drawn.text().rfind("<?xml", 0), 0u);
    EXPECT_NE(drawn.text().find("</svg>"), std::string::npos);
    EXPECT_EQ(drawn.text().find("No site"), std::string::npos);
    // A site on the other side of the Earth sees another sky.
    s.site = sky::Site{-52.0, -175.6, 10};
    EXPECT_NE(get("/sky.svg", s).text(), drawn.text());
}

TEST(Answer, ThePageFetchesTheStatusAndThePlotFromItsOwnServer) {
    Answer a = get("/", three_sets());
    EXPECT_EQ(a.content_type, "text/html; charset=utf-8");
    EXPECT_NE(a.text().find("fetch(\"status\""), std::string::npos);
    EXPECT_NE(a.text().find("sky.svg"), std::string::npos);
    EXPECT_EQ(a.text().find("http://"), std::string::npos);
    EXPECT_EQ(a.text().find("https://"), std::string::npos);
}

} // namespace
} // namespace station

namespace station {
namespace {

TEST(AnswerCache, AnswersWithTheCacheAreThoseWithoutAcrossNewSnapshots) {
    auto first = std::make_shared<Snapshot>(three_sets());
    auto second = std::make_shared<Snapshot>(*first);
    second->generation += 1;
    second->sets.pop_back();
    second->sets[0].set.mean_anomaly_deg += 10;
    AnswerCache cache;
    const char* targets[] = {"/gnss.txt", "/gp.php?GROUP=glo-ops&FORMAT=xml", "/gp.php?CATNR=40001&FORMAT=2le",
                             "/gp.php?CATNR=24876", "/gnss.json", "/status", "/nothing"};
    for (int round = 0; round < 2; ++round)
        for (const auto& snapshot : {first, second, first})
            for (const char* target : targets)
                for (std::int64_t now : {1457568100, 1457568101}) {
                    Request r = read_request("GET", target);
                    Answer plain = answer(r, *snapshot, {}, {now, "o"});
                    Answer kept = answer(r, *snapshot, {}, {now, "o", &cache});
                    EXPECT_EQ(kept.status, plain.status) << target;
                    EXPECT_EQ(kept.text(), plain.text()) << target << " generation " << snapshot->generation;
                    EXPECT_EQ(kept.etag, plain.etag) << target;
                    EXPECT_EQ(kept.content_type, plain.content_type) << target;
                    if (!plain.etag.empty()) {
                        Answer again = answer(r, *snapshot, {plain.etag, ""}, {now, "o", &cache});
                        EXPECT_EQ(again.status, 304) << target;
                        EXPECT_EQ(again.text(), "");
                    }
                }
    // Many catalogue numbers asked for keep the cache bounded and right.
    for (long n = 0; n < 300; ++n) {
        Request r = read_request("GET", "/gp.php?CATNR=" + std::to_string(n % 2 ? 25933 : n));
        EXPECT_EQ(answer(r, *first, {}, {0, "o", &cache}).text(), answer(r, *first, {}, {0, "o"}).text());
    }
}

TEST(SkyPlots, OnePlotPerSnapshotAndMinute) {
    // Two drawings of the same sky differ in cairo's element ids, so a plot
    // kept is told by its bytes and a new one by any difference.
    Snapshot s = three_sets();
    s.site = sky::Site{52.0, 4.4, 10};
    SkyPlots plots;
    const std::int64_t minute = 1457568000;
    std::string first = *plots.plot(s, minute + 5);
    EXPECT_NE(first.find("</svg>"), std::string::npos);
    EXPECT_EQ(*plots.plot(s, minute + 59), first);
    std::string next_minute = *plots.plot(s, minute + 60);
    EXPECT_NE(next_minute, first);
    Snapshot next = s;
    next.generation += 1;
    std::string next_snapshot = *plots.plot(next, minute + 61);
    EXPECT_NE(next_snapshot, next_minute);
    EXPECT_EQ(*plots.plot(next, minute + 62), next_snapshot);
}

} // namespace
} // namespace station
