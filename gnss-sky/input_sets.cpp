#include "gnss-sky/input_sets.h"

#include "convert/item_sets.h"
#include "convert/source_head.h"
#include "convert/source_sets.h"
#include "convert/sp3_sets.h"
#include "convert/ubx_candidates.h"
#include "omm/read.h"
#include "rinex/navigation_file.h"
#include "satellites/identities.h"
#include "satellites/satellite_identity.h"
#include "sem/sem_text.h"
#include "sp3/precise_orbit.h"
#include "text/line_reader.h"
#include "time/leap_seconds.h"
#include "time/ut1_utc.h"
#include "tle/read.h"
#include "ubx/log_form.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

namespace gnss_sky {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed_name(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.starts_with("0 ")) name.erase(0, 2);
    return name;
}

int year_of(sky::UtcSeconds t) {
    using namespace std::chrono;
    auto day = sys_days(days(static_cast<long long>(std::floor(t / 86400.0))));
    return static_cast<int>(year_month_day(day).year());
}

struct Conversion {
    satellites::Identities identities;
    time_scale::LeapSecondTable leap_seconds = time_scale::load_leap_seconds();
    time_scale::OffsetSetting offset;
    // UT1-UTC for the fits of broadcast data, as kelbrin finds it (a copy
    // of the series that cannot be read is kelbrin's to name).
    time_scale::Ut1Setting ut1;

    Conversion() {
        std::error_code error;
        std::vector<std::string> unreadable;
        ut1 = time_scale::ut1_setting(std::nullopt, std::filesystem::read_symlink("/proc/self/exe", error).string(),
                                      unreadable);
        auto table = satellites::read_satellite_table_file(satellites::installed_satellite_table_path());
        if (auto* read = std::get_if<satellites::SatelliteTable>(&table)) identities.table = std::move(*read);
    }
    convert::IdentityLookup lookup() const { return std::bind_front(&satellites::Identities::identity_of, &identities); }
};

void take_items(InputSets& input, const convert::SourceSets& items, const Conversion& c, sky::UtcSeconds around,
                std::optional<std::int64_t> week = std::nullopt) {
    convert::ItemSets sets = convert::element_sets_of(items, year_of(around), c.offset, c.leap_seconds, c.identities, week);
    input.sets = std::move(sets.sets);
    input.notes = std::move(sets.left_out);
    if (sets.ended && input.sets.empty()) input.error = *sets.ended;
    else if (sets.ended) input.notes.push_back("the file ends early: " + *sets.ended);
}

InputSets converted_sets(const std::string& path, sky::UtcSeconds around) {
    InputSets input;
    text::LineReader reader;
    if (!reader.open(path)) {
        input.error = std::strerror(errno);
        return input;
    }
    std::string head = convert::source_head(reader);
    Conversion c;
    if (ubx::looks_like_ubx_log(head)) {
        input.form = "a u-blox log";
        ubx::NavigationCollector collector;
        if (!convert::collect_log(reader, collector)) {
            input.error = reader.error_text();
            return input;
        }
        auto [week, from] = convert::log_week(collector, std::nullopt, year_of(around));
        if (!week) {
            input.error = "the log gives no GPS week";
            return input;
        }
        convert::LogSets log = convert::log_sets(collector, *week, c.leap_seconds, c.ut1, c.lookup(), c.identities.unknown_reason());
        take_items(input, log.sets, c, around, *week);
    } else if (rinex::looks_like_rinex_navigation(head)) {
        input.form = "a RINEX navigation file";
        auto read = convert::read_navigation(reader, path, c.leap_seconds);
        if (auto* why = std::get_if<std::string>(&read)) {
            input.error = *why;
            return input;
        }
        rinex::NavigationFile& file = std::get<rinex::NavigationFile>(read);
        convert::check_navigation(file);
        take_items(input, convert::rinex_sets(file, c.leap_seconds, c.ut1, c.lookup(), c.identities.unknown_reason()), c, around);
    } else if (sp3::looks_like_precise_orbit(head)) {
        input.form = "an SP3 precise orbit file";
        auto read = sp3::read_precise_orbit(reader, path);
        if (auto* why = std::get_if<std::string>(&read)) {
            input.error = *why;
            return input;
        }
        take_items(input,
                   convert::sp3_sets(std::get<sp3::PreciseOrbitFile>(read), c.leap_seconds, c.ut1, c.lookup(),
                                     c.identities.unknown_reason()),
                   c, around);
    } else if (sem::looks_like_sem(head)) {
        input.form = "a SEM almanac";
        auto source = convert::sem_source(reader);
        take_items(input, convert::almanac_sets(*source), c, around);
    } else if (convert::plausibly_yuma(head)) {
        input.form = "a YUMA almanac";
        auto source = convert::yuma_source(reader);
        take_items(input, convert::almanac_sets(*source), c, around);
    } else {
        input.form = "no form gnss-sky reads";
    }
    return input;
}

} // namespace

std::vector<tle::ElementSet> read_three_line_sets(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    std::vector<tle::ElementSet> sets;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].starts_with("1 ") || !lines[i + 1].starts_with("2 ")) continue;
        auto read = tle::read_element_lines(lines[i], lines[i + 1]);
        if (auto* set = std::get_if<tle::ElementSet>(&read)) {
            if (i > 0 && !lines[i - 1].starts_with("1 ") && !lines[i - 1].starts_with("2 "))
                set->name = trimmed_name(lines[i - 1]);
            sets.push_back(*set);
            ++i;
        }
    }
    return sets;
}

InputSets read_input_sets(const std::string& path, sky::UtcSeconds around) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return InputSets{{}, "", {}, std::strerror(errno)};
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) return InputSets{{}, "", {}, std::strerror(errno)};
    std::string text = whole.str();

    if (auto form = omm::form_of_text(text)) {
        static const char* const names[] = {"OMM (KVN)", "OMM (XML)", "OMM (CSV)", "OMM (JSON)"};
        InputSets input;
        input.form = names[static_cast<int>(*form)];
        auto read = omm::read_omm(text);
        if (auto* error = std::get_if<omm::OmmReadError>(&read)) input.error = error->text();
        else input.sets = std::get<std::vector<tle::ElementSet>>(read);
        return input;
    }
    std::vector<tle::ElementSet> sets = read_three_line_sets(text);
    if (!sets.empty()) return InputSets{std::move(sets), "element sets", {}, {}};
    return converted_sets(path, around);
}

} // namespace gnss_sky
