/*
 * Builds gnss-sky's standard output from a worked-out SkyRun. report_text writes the readable
 * report, and csv_text writes one table. Both add formatted pieces to one string through append.
 * They read run.rows for the times and run.passes, whose entry i holds the passes of
 * run.satellites[i].
 */
#include "gnss-sky/report.h"

#include "sky/site_text.h"
#include "sky/utc_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace gnss_sky {
namespace {

// The format attribute lets the compiler check each call's arguments against its format.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* format, ...) {
    // Each piece is cut at 511 characters by vsnprintf; the rows written here are far shorter.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    out += text;
}

// Writes the five DOP values in the order GDOP, PDOP, HDOP, VDOP, TDOP, each after `between`.
// Without a DOP each cell is `none`, so the columns keep their place: the report passes "     -",
// six wide like "%6.2f", and the CSV leaves the field empty. The zeros put in `values` when there
// is no DOP are never printed.
std::string dop_cells(const std::optional<sky::Dop>& dop, const char* format, const char* none, char between) {
    std::string out;
    const double values[] = {dop ? dop->gdop : 0, dop ? dop->pdop : 0, dop ? dop->hdop : 0, dop ? dop->vdop : 0,
                             dop ? dop->tdop : 0};
    for (double v : values) {
        out += between;
        if (dop) append(out, format, v);
        else out += none;
    }
    return out;
}

// A rise or set that did not happen within the span gives an empty CSV field.
std::string optional_time(const std::optional<sky::UtcSeconds>& t) { return t ? sky::utc_text(*t) : std::string(); }

} // namespace

std::string report_text(const sky::SkyRun& run) {
    std::string out;
    append(out, "Site %s", sky::site_text(run.site).c_str());
    if (!run.site_from.empty()) append(out, " (%s)", run.site_from.c_str());
    // "%g" keeps the span and step short: 24 hours print as "24" and 1.5 hours as "1.5".
    append(out, "\nFrom %s for %g h, step %g min, mask %g deg%s\n", sky::utc_text(run.from).c_str(), run.span_s / 3600,
           run.step_s / 60, run.visibility.mask_deg, run.visibility.horizon.empty() ? "" : " and the horizon");

    std::vector<sky::StartLook> start = sky::in_view_at_start(run);
    append(out, "\nIn view at %s: %zu\n", sky::utc_text(run.from).c_str(), start.size());
    // The column heading is written only when at least one satellite is in view.
    if (!start.empty()) out += "  sat   azimuth  elevation   range km\n";
    for (const sky::StartLook& s : start)
        append(out, "  %-4s  %7.1f  %9.1f  %9.0f  %s\n", run.satellites[s.satellite].id().label().c_str(),
               s.look.azimuth_deg, s.look.elevation_deg, s.look.range_km, s.rising ? "rising" : "setting");

    out += "\nTime line (satellites in view per system, DOP)\n";
    out += "  time (UTC)             all";
    // One column per system letter, then the five DOP columns that dop_cells fills in each row.
    for (char system : sky::system_letters()) append(out, "   %c", system);
    out += "   GDOP   PDOP   HDOP   VDOP   TDOP\n";
    for (const sky::Row& row : run.rows) {
        append(out, "  %s  %3zu", sky::utc_text(row.time).c_str(), row.in_view.size());
        for (int n : row.per_system) append(out, " %3d", n);
        std::string dops = dop_cells(row.dop, "%6.2f", "     -", ' ');
        out += dops;
        out += '\n';
    }

    out += "\nPasses (above the mask";
    out += run.visibility.horizon.empty() ? ")\n" : " and the horizon)\n";
    out += "  sat   rise (UTC)            culmination (UTC)     max el  set (UTC)\n";
    // A pass without a rise was already above the mask at the start, and one without a set is
    // still above it at the end; the report says so in place of a time.
    for (std::size_t i = 0; i < run.satellites.size(); ++i)
        for (const sky::Pass& p : run.passes[i])
            append(out, "  %-4s  %-20s  %-20s  %6.1f  %s\n", run.satellites[i].id().label().c_str(),
                   p.rise ? sky::utc_text(*p.rise).c_str() : "(up at the start)", sky::utc_text(p.culmination).c_str(),
                   p.max_elevation_deg, p.set ? sky::utc_text(*p.set).c_str() : "(up at the end)");
    return out;
}

// Writes the header and rows of the chosen table; for CsvTable::none the string stays empty. In
// the positions table only satellites in view at a row's time get a line, so a row with none in
// view adds nothing.
std::string csv_text(const sky::SkyRun& run, CsvTable table) {
    std::string out;
    switch (table) {
    case CsvTable::positions:
        out = "time_utc,satellite,catalogue,azimuth_deg,elevation_deg,range_km\n";
        for (const sky::Row& row : run.rows)
            for (const sky::Seen& seen : row.in_view) {
                const sky::Satellite& s = run.satellites[seen.satellite];
                append(out, "%s,%s,%ld,%.3f,%.3f,%.3f\n", sky::utc_text(row.time).c_str(), s.id().label().c_str(),
                       s.set().catalogue_number, seen.look.azimuth_deg, seen.look.elevation_deg, seen.look.range_km);
            }
        break;
    case CsvTable::timeline:
        out = "time_utc,in_view";
        for (char system : sky::system_letters()) append(out, ",%c", system);
        out += ",gdop,pdop,hdop,vdop,tdop\n";
        for (const sky::Row& row : run.rows) {
            append(out, "%s,%zu", sky::utc_text(row.time).c_str(), row.in_view.size());
            for (int n : row.per_system) append(out, ",%d", n);
            out += dop_cells(row.dop, "%.4f", "", ',');
            out += '\n';
        }
        break;
    case CsvTable::passes:
        out = "satellite,rise_utc,culmination_utc,max_elevation_deg,set_utc\n";
        for (std::size_t i = 0; i < run.satellites.size(); ++i)
            for (const sky::Pass& p : run.passes[i])
                append(out, "%s,%s,%s,%.3f,%s\n", run.satellites[i].id().label().c_str(), optional_time(p.rise).c_str(),
                       sky::utc_text(p.culmination).c_str(), p.max_elevation_deg, optional_time(p.set).c_str());
        break;
    case CsvTable::none: break;
    }
    return out;
}

} // namespace gnss_sky
