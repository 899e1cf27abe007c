// The converter's run for a RINEX navigation file: fitted element sets from
// broadcast ephemerides, dated by the file itself.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/rinex_sets.h"
#include "rinex/ephemeris_check.h"
#include "rinex/navigation_file.h"
#include "text/dos_text.h"
#include "yuma/scanner.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace kelbrin {
namespace {

void show_records(const rinex::NavigationFile& file, const std::string& path) {
    std::string read, passed;
    for (const auto& record : file.records) {
        const auto& [kind, count] = record;
        // clang 14 takes no structured binding into a lambda: the record's own member is compared.
        bool kept = std::any_of(file.ephemerides.begin(), file.ephemerides.end(),
                                [&record](const rinex::Ephemeris& e) { return e.kind == record.first; });
        std::string& list = kept ? read : passed;
        list += (list.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    }
    console::set_text_colour(console::light_cyan);
    console::console_printf("\r\nRINEX %.2f navigation file %s\r\n  ephemerides read: %s\r\n", file.version,
                            path.c_str(), read.empty() ? "none" : read.c_str());
    if (!passed.empty()) console::console_printf("  passed over: %s\r\n", passed.c_str());
    if (!file.set_aside.empty()) console::set_text_colour(console::yellow);
    for (const std::string& why : file.set_aside) console::console_printf("  %s\r\n", why.c_str());
}

// Each ephemeris left out, with its line and why: in red (the run ends with
// status 1) when its own values cannot be, in yellow when it disagrees with
// the satellite's other ephemerides.
bool show_left_out(const std::vector<rinex::LeftOutEphemeris>& left_out) {
    bool any_value_fault = false;
    for (const rinex::LeftOutEphemeris& e : left_out) {
        if (e.value_fault) console::bell();
        console::set_text_colour(e.value_fault ? console::red : console::yellow);
        console::console_printf("\r\n  line %ld: %s record of %c%02d left out: %s", e.line_number, e.kind.c_str(),
                                e.system, e.prn, e.reason.c_str());
        any_value_fault |= e.value_fault;
    }
    if (!left_out.empty()) console::console_write("\r\n");
    return any_value_fault;
}

// Per system: the sets written and the median and worst rms of their fits;
// SBAS records, which carry no orbit for an element set, by their count.
void show_summary(const std::vector<convert::SatelliteSet>& sets, const rinex::NavigationFile& file) {
    for (char system : std::string_view("GRECJI")) {
        std::vector<const convert::SatelliteSet*> written;
        int satellites = 0;
        for (const convert::SatelliteSet& s : sets) {
            if (s.system != system) continue;
            ++satellites;
            if (s.written()) written.push_back(&s);
        }
        if (satellites == 0) continue;
        console::set_text_colour(console::white);
        if (written.empty()) {
            console::console_printf("\r\n%s: no set of %d satellite(s)", convert::system_label(system).c_str(), satellites);
            continue;
        }
        std::sort(written.begin(), written.end(),
                  [](const auto* a, const auto* b) { return a->outcome.accuracy.rms_km < b->outcome.accuracy.rms_km; });
        std::size_t n = written.size();
        double median = n % 2 ? written[n / 2]->outcome.accuracy.rms_km
                              : (written[n / 2 - 1]->outcome.accuracy.rms_km + written[n / 2]->outcome.accuracy.rms_km) / 2;
        console::console_printf("\r\n%s: %zu of %d satellites fitted, rms against the broadcast orbit median %.3f km, "
                                "worst %.3f km (%s)",
                                convert::system_label(system).c_str(), n, satellites, median, written.back()->outcome.accuracy.rms_km,
                                written.back()->name.c_str());
    }
    if (auto sbas = file.records.find("SBAS"); sbas != file.records.end()) {
        console::set_text_colour(console::white);
        console::console_printf("\r\nSBAS: %d record(s), not converted", sbas->second);
    }
    console::set_text_colour(console::yellow);
    for (const convert::SatelliteSet& s : sets)
        if (!s.fitted())
            console::console_printf("\r\n%s left out: %s", s.name.c_str(), s.outcome.why.c_str());
    console::console_write("\r\n");
}

} // namespace

bool Converter::write_broadcast_set(const convert::SatelliteSet& s) {
    if (s.written()) {
        output_.write(s.lines);
        ++sets_written_;
        ++sets_identified_;  // an ephemeris set is written only with its identity
    } else {
        // As in an almanac run: no set in GPS.TLE, the refusal in red,
        // status 1; the OMM file still carries the set.
        refuse(text::format_text("\r\nCatalogue number %ld of %s is above %ld, which line 1 cannot hold: "
                                 "no element set written ...",
                                 s.identity.catalogue_number, s.name.c_str(), tle::highest_alpha5_catalogue_number));
        console::set_text_colour(console::white);
    }
    if (options_.omm_name) {
        omm_sets_.push_back(s.outcome.set);
    }
    return s.written();
}

void Converter::keep_checked_ephemerides(rinex::NavigationFile& file) {
    rinex::CheckedEphemerides checked = rinex::check_ephemerides(file.ephemerides);
    if (show_left_out(checked.left_out)) refused_any_ = true;
    file.ephemerides = std::move(checked.kept);
}

rinex::NavigationFile Converter::read_navigation_or_end(text::LineReader& reader, const std::string& path) {
    // GLONASS records are dated in UTC.
    rinex::GpsMinusUtc gps_minus_utc = [this](double utc_seconds) {
        return static_cast<double>(
            time_scale::gps_minus_utc_at_utc(leap_seconds_, time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(std::floor(utc_seconds))));
    };
    auto read = rinex::read_navigation(reader, path, gps_minus_utc);
    if (auto* why = std::get_if<std::string>(&read)) {
        console::bell();
        console::set_text_colour(console::red);
        console::console_printf("\r\n\r\n      Could not read < %s >", text::shown_bytes(*why).c_str());
        end_after_key_wait();
    }
    return std::move(std::get<rinex::NavigationFile>(read));
}

void Converter::run_rinex() {
    // The satellite table names every system's satellites, with or without
    // --identify; without it only KELBRIN.XRF names GPS satellites. (A RINEX
    // file opened at the week prompt comes here after the almanac start-up.)
    if (!satellite_table_) read_satellite_table("only KELBRIN.XRF names satellites");
    if (file_week_ != -1 || options_.full_week) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\nA RINEX file dates its own records: the week given beside it is ignored.\r\n");
    }

    const std::string& path = almanac_name_;
    rinex::NavigationFile file = read_navigation_or_end(almanac_, path);
    show_records(file, path);
    keep_checked_ephemerides(file);

    convert::IdentityLookup identity = broadcast_identity();
    std::vector<convert::SatelliteSet> sets = convert::rinex_element_sets(file, leap_seconds_, identity, unknown_satellite_reason());

    if (!output_.create(options_.output_name)) end_for_output(errno);
    for (const convert::SatelliteSet& s : sets)
        if (s.fitted()) write_broadcast_set(s);
    show_summary(sets, file);
    // Every set of the file is fitted and identified: its own lines above say so.
    end_of_source(almanac_form_->summary_name, false);
}

} // namespace kelbrin
