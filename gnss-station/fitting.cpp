/*
 * Turns one file into board entries. sets_of_file opens it, tells its form by its head and passes
 * the form's source items to Road: a broadcast set that was written is taken as it stands, and an
 * almanac candidate is converted and identified, and dropped when it does not convert or is
 * refused. load_fit_context reads the leap seconds, satellite table and UT1 series once for every
 * fit, turning each failure into a note instead of stopping.
 */
#include "gnss-station/fitting.h"

#include "console/environment.h"
#include "convert/almanac_set.h"
#include "convert/almanac_source.h"
#include "convert/record_conversion.h"
#include "convert/source_head.h"
#include "convert/source_sets.h"
#include "convert/ubx_candidates.h"
#include "rinex/navigation_file.h"
#include "satellites/satellite_identity.h"
#include "satellites/satellite_table.h"
#include "sem/sem_text.h"
#include "text/line_reader.h"
#include "time/time_scales.h"
#include "ubx/log_form.h"
#include "ubx/navigation_collector.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace gnss_station {
namespace {

// QZSS satellites broadcast almanacs in the GPS form under PRN 193..202.
bool is_qzss_prn(long long prn) { return prn >= 193 && prn <= 202; }

// Rounds the GPS seconds to a whole second after the GPS epoch, then subtracts GPS minus UTC at
// that instant from the leap second table, and prints the UTC date and time with 'T' between them.
std::string utc_text(const FitContext& context, double gps_seconds) {
    auto gps = time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(std::llround(gps_seconds));
    auto utc = gps - time_scale::gps_minus_utc_at(context.leap_seconds, gps);
    return time_scale::date_time_text(utc, 'T');
}

// rms_km is the fit's error for a broadcast set; take_candidate passes -1 for an almanac set,
// which is not fitted.
station::PublishedSet published(const tle::ElementSet& set, char system, const std::string& source,
                                const std::string& data_time, std::int64_t now_unix, double rms_km) {
    station::PublishedSet p;
    p.set = set;
    p.system = system;
    p.source = source;
    p.data_time_utc = data_time;
    p.fitted_unix = now_unix;
    p.rms_km = rms_km;
    return p;
}

// Holds references to the context and the source name, so a Road must not outlive sets_of_file's
// arguments; result gathers the sets of one file.
struct Road {
    const FitContext& context;
    const std::string& source;
    std::int64_t now_unix;
    FileSets result;

    // Sets not written are passed over; the data time is taken from the set's newest reference
    // time.
    void take_broadcast(const convert::SatelliteSet& s) {
        if (!s.written()) return;
        result.sets.push_back(published(s.outcome.set, s.system, source, utc_text(context, s.newest_reference_gps_seconds),
                                        now_unix, s.outcome.accuracy.rms_km));
    }

    // As kelbrin writes an almanac record: converted in the week's era,
    // identified by the table, its plain set.
    void take_candidate(const convert::AlmanacCandidate& candidate, std::optional<std::int64_t> week) {
        // The clock's year and the source's almanac week, when it has one, go to the conversion; a
        // record that does not convert is dropped without a note.
        const convert::RecordValues& values = candidate.values;
        convert::Conversion conversion =
            convert::convert_values(values, console::read_clock_year(), context.offset, context.leap_seconds, week);
        if (conversion.problem != convert::ConversionProblem::none) return;
        auto identity = context.identities.of_record(values.prn, conversion.instant, candidate.svn);
        convert::IdentifiedAlmanacSet set =
            convert::identified_almanac_set(values, conversion, identity.found, false, candidate.name);
        // A refused set, or one marked beyond_alpha5, is dropped without a note, like a record
        // that does not convert.
        if (set.lines.refusal || set.beyond_alpha5) return;
        // PRN 193 to 202 is published as system J, any other almanac PRN as G.
        char system = is_qzss_prn(values.prn) ? 'J' : 'G';
        // The data time is the conversion instant as seconds after the GPS epoch, then as UTC
        // text.
        result.sets.push_back(published(set.lines.set, system, source,
                                        utc_text(context, static_cast<double>(conversion.instant -
                                                                              time_scale::gps_epoch_instant)),
                                        now_unix, -1));
    }

    // Items of any other kind are passed over; every candidate gets the almanac week of the whole
    // source.
    void take_items(const convert::SourceSets& sets) {
        for (const convert::SourceItem& item : sets.items) {
            if (item.kind == convert::SourceItem::Kind::broadcast) take_broadcast(item.broadcast);
            else if (item.kind == convert::SourceItem::Kind::candidate) take_candidate(item.candidate, sets.almanac_week);
        }
    }
};

// Binds identity_of to the context's identities, so the lookup is valid only while the context
// lives.
convert::IdentityLookup identity_lookup(const FitContext& context) {
    return std::bind_front(&satellites::Identities::identity_of, &context.identities);
}

} // namespace

FitContext load_fit_context() {
    FitContext context;
    context.leap_seconds = time_scale::load_leap_seconds();
    // An unreadable table leaves identities without one and adds a note; its sets keep their PRN.
    auto table = satellites::read_satellite_table_file(satellites::installed_satellite_table_path());
    if (auto* read = std::get_if<satellites::SatelliteTable>(&table)) context.identities.table = std::move(*read);
    else context.notes.push_back("satellite table not read: " + std::get<satellites::TableError>(table).message() +
                                 "; sets keep their PRN");
    std::error_code error;
    // With the error code, a failed read_symlink gives an empty path, not an exception.
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> unreadable;
    context.ut1 = time_scale::ut1_setting(std::nullopt, self, unreadable);
    // Each reason the IERS series could not be read becomes one note; the context is returned
    // either way.
    for (const std::string& why : unreadable) context.notes.push_back("the IERS series is not read: " + why);
    return context;
}

FileSets sets_of_file(const std::string& path, const std::string& source, const FitContext& context,
                      std::int64_t now_unix) {
    // Each early return hands back just the problem, with form already set when the head was
    // recognised.
    Road road{context, source, now_unix, {}};
    text::LineReader reader;
    if (reader.open_regular(path) != text::LineReader::RegularOpen::opened) {
        road.result.problem = "cannot be opened";
        return road.result;
    }
    // The head decides the form, tested in this order: u-blox log, RINEX navigation, SEM or YUMA;
    // a head passing more than one test is read as the first.
    std::string head = convert::source_head(reader);
    if (ubx::looks_like_ubx_log(head)) {
        road.result.form = "u-blox log";
        ubx::NavigationCollector collector;
        if (!convert::collect_log(reader, collector)) {
            road.result.problem = "read error: " + reader.error_text();
            return road.result;
        }
        // The wall clock's GPS week, by integer division of the seconds since the GPS epoch, goes
        // to log_week with the log's own data.
        std::int64_t clock_week = (static_cast<std::int64_t>(std::time(nullptr)) - time_scale::gps_epoch_instant) /
                                  time_scale::seconds_per_week;
        auto [week, week_from] = convert::log_week(collector, std::nullopt, clock_week);
        // Without a week the log's records cannot be dated, so the file gives no sets.
        if (!week) {
            road.result.problem = "no GPS week in it yet";
            return road.result;
        }
        convert::LogSets log = convert::log_sets(collector, *week, context.leap_seconds, context.ut1,
                                                 identity_lookup(context), context.identities.unknown_reason());
        road.take_items(log.sets);
    } else if (rinex::looks_like_rinex_navigation(head)) {
        road.result.form = "RINEX file";
        auto read = convert::read_navigation(reader, path, context.leap_seconds);
        // The read's failure text becomes the file's problem as it stands.
        if (auto* why = std::get_if<std::string>(&read)) {
            road.result.problem = *why;
            return road.result;
        }
        rinex::NavigationFile file = std::move(std::get<rinex::NavigationFile>(read));
        convert::check_navigation(file);
        road.take_items(convert::rinex_sets(file, context.leap_seconds, context.ut1, identity_lookup(context),
                                            context.identities.unknown_reason()));
    } else if (sem::looks_like_sem(head) || convert::plausibly_yuma(head)) {
        // SEM is tested first, so a head that passes both tests is read as SEM.
        bool sem = sem::looks_like_sem(head);
        road.result.form = sem ? "SEM almanac" : "YUMA almanac";
        auto almanac = sem ? convert::sem_source(reader) : convert::yuma_source(reader);
        road.take_items(convert::almanac_sets(*almanac));
    } else {
        road.result.problem = "not a navigation or almanac file";
        return road.result;
    }
    // A recognised file whose items were all dropped reports "no set", so every FileSets returned
    // has sets or a problem.
    if (road.result.sets.empty() && road.result.problem.empty()) road.result.problem = "no set";
    return road.result;
}

} // namespace gnss_station
