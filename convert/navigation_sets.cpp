// A RINEX navigation file's sets: each satellite's set fitted to its
// broadcast ephemerides, and the per-system summary.
#include "convert/source_sets.h"

#include "convert/navigation_checks.h"
#include "gnss/system.h"
#include "time/time_scales.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace convert {

std::variant<rinex::NavigationFile, std::string> read_navigation(text::LineReader& reader, const std::string& path,
                                                                 const time_scale::LeapSecondTable& leap_seconds) {
    // GLONASS records are dated in UTC.
    rinex::GpsMinusUtc gps_minus_utc = [&leap_seconds](double utc_seconds) {
        return static_cast<double>(time_scale::gps_minus_utc_at_utc(
            leap_seconds, time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(std::floor(utc_seconds))));
    };
    return rinex::read_navigation(reader, path, gps_minus_utc);
}

NavigationRead check_navigation(rinex::NavigationFile& file) {
    NavigationRead read;
    read.version = file.version;
    CheckedNavigation checked = check_navigation_data(file);
    read.set_aside = std::move(checked.set_aside);
    read.left_out = std::move(checked.left_out);
    // What was read: the ephemerides kept and those the checks of their
    // values and neighbours left out, not the records set aside.
    read.ephemerides = file.ephemerides.size() + read.left_out.size();
    for (const auto& [kind, count] : file.records) {
        const std::string& record_kind = kind;
        bool kept = std::any_of(file.ephemerides.begin(), file.ephemerides.end(),
                                [&record_kind](const gnss::Ephemeris& e) { return e.kind == record_kind; }) ||
                    std::any_of(read.left_out.begin(), read.left_out.end(),
                                [&record_kind](const LeftOutEphemeris& e) { return e.kind == record_kind; });
        std::string& list = kept ? read.kinds_read : read.kinds_passed;
        list += (list.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    }
    return read;
}

bool any_value_fault(const std::vector<convert::LeftOutEphemeris>& left_out) {
    return std::any_of(left_out.begin(), left_out.end(), [](const convert::LeftOutEphemeris& e) { return e.value_fault; });
}

SourceSets broadcast_sets(const std::vector<SatelliteSet>& sets) {
    SourceSets result;
    for (const SatelliteSet& s : sets) {
        if (!s.fitted()) continue;
        SourceItem item = SourceItem::of(SourceItem::Kind::broadcast);
        item.broadcast = s;
        item.tally.system = s.system;
        result.items.push_back(std::move(item));
    }
    result.almanac_reports = false;
    return result;
}

RinexSummary fits_summary(const std::vector<SatelliteSet>& sets) {
    RinexSummary summary;
    for (std::size_t order = 0; order < gnss::systems_with_sets; ++order) {
        char system = gnss::systems[order].letter;
        std::vector<const SatelliteSet*> written;
        int satellites = 0;
        for (const SatelliteSet& s : sets) {
            if (s.system != system) continue;
            ++satellites;
            if (s.written()) written.push_back(&s);
        }
        if (satellites == 0) continue;
        SystemFits fits;
        fits.system = system;
        fits.satellites = satellites;
        fits.written = written.size();
        if (!written.empty()) {
            std::sort(written.begin(), written.end(), [](const auto* a, const auto* b) {
                return a->outcome.accuracy.rms_km < b->outcome.accuracy.rms_km;
            });
            std::size_t n = written.size();
            fits.median_rms_km = n % 2 ? written[n / 2]->outcome.accuracy.rms_km
                                       : (written[n / 2 - 1]->outcome.accuracy.rms_km +
                                          written[n / 2]->outcome.accuracy.rms_km) / 2;
            fits.worst_rms_km = written.back()->outcome.accuracy.rms_km;
            fits.worst_name = written.back()->name;
        }
        summary.systems.push_back(fits);
    }
    for (const SatelliteSet& s : sets) {
        if (!s.fitted()) summary.left_out.push_back({s.name, s.outcome.why, s.system, s.prn});
        if (s.integrated_runs_refused.empty()) continue;
        RinexSummary::RefusedStretches r{s.name, s.integrated_runs_refused.size(), 0};
        for (const orbit::RefusedRun& run : s.integrated_runs_refused) r.worst_rms_m = std::max(r.worst_rms_m, run.rms_m);
        summary.integrated_left_out.push_back(r);
    }
    return summary;
}

namespace {

RinexSummary rinex_summary(const std::vector<SatelliteSet>& sets, const rinex::NavigationFile& file) {
    RinexSummary summary = fits_summary(sets);
    // SBAS records carry no orbit for an element set: counted only.
    if (auto sbas = file.records.find("SBAS"); sbas != file.records.end()) summary.sbas_records = sbas->second;
    return summary;
}

} // namespace

SourceSets rinex_sets(const rinex::NavigationFile& checked, const time_scale::LeapSecondTable& leap_seconds,
                      const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                      const std::string& unknown_reason, int fit_days, const SatelliteProgress& progress) {
    std::vector<SatelliteSet> sets =
        rinex_element_sets(checked, leap_seconds, ut1, identity, unknown_reason, fit_days, progress);
    SourceSets result = broadcast_sets(sets);
    result.summary = rinex_summary(sets, checked);
    return result;
}

} // namespace convert
