#include "rinex/navigation_writer.h"

#include "rinex/glonass_flags.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace rinex {
namespace {

// A transmission time that is not known (RINEX 4.00, table A5: 0.9999e9).
constexpr double unknown_transmission_s = 0.9999e9;

// Days from 1970-01-01 to the start of each system's week 0: GPS time
// (1980-01-06; Galileo weeks as written continue GPS weeks) and BDT
// (2006-01-01).
constexpr std::int64_t gps_week_zero_days = 3657;
constexpr std::int64_t bdt_week_zero_days = 13149;

std::string value(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%19.12e", v);
    return text;
}

// An orbit line: four spaces and up to four values; a missing value is
// left blank at the end of the line.
std::string orbit_line(std::initializer_list<std::optional<double>> values) {
    std::string line = "    ";
    for (const auto& v : values) line += v ? value(*v) : std::string(19, ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

// The calendar date and time of seconds counted as the C library counts
// them (no leap seconds inside a time scale's seconds).
std::string date_text(std::time_t seconds) {
    std::tm date{};
    gmtime_r(&seconds, &date);
    char text[40];
    std::snprintf(text, sizeof text, "%04d %02d %02d %02d %02d %02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec);
    return text;
}

std::string epoch_text(const gnss::KeplerianEphemeris& e) {
    std::int64_t zero_days = e.system == 'C' ? bdt_week_zero_days : gps_week_zero_days;
    auto toc = static_cast<std::int64_t>(std::floor(e.toc_s + 0.5));  // whole seconds as broadcast
    return date_text(static_cast<std::time_t>((zero_days + static_cast<std::int64_t>(e.week) * 7) * 86400 + toc));
}

std::string header_text(char system, const std::string& program, std::time_t created) {
    char text[256];
    std::string header;
    std::snprintf(text, sizeof text, "%9.2f%11s%-20s%-20s%-20s\n", 4.0, "", "NAVIGATION DATA", std::string(1, system).c_str(),
                  "RINEX VERSION / TYPE");
    header += text;
    std::tm utc{};
    gmtime_r(&created, &utc);
    char date[24];
    std::strftime(date, sizeof date, "%Y%m%d %H%M%S UTC", &utc);
    std::snprintf(text, sizeof text, "%-20.20s%-20.20s%-20.20s%-20s\n", program.c_str(), "gps-almanac-tle", date,
                  "PGM / RUN BY / DATE");
    header += text;
    std::snprintf(text, sizeof text, "%60s%-20s\n", "", "END OF HEADER");
    header += text;
    return header;
}

char file_system(const std::vector<gnss::KeplerianEphemeris>& ephemerides, bool any_glonass) {
    char system = !ephemerides.empty() ? ephemerides.front().system : any_glonass ? 'R' : 'M';
    for (const auto& e : ephemerides)
        if (e.system != system) system = 'M';
    if (any_glonass && system != 'R') system = 'M';
    return system;
}

} // namespace

std::string navigation_header(const std::vector<gnss::KeplerianEphemeris>& ephemerides, const std::string& program,
                              std::time_t created) {
    return header_text(file_system(ephemerides, false), program, created);
}

std::string ephemeris_record(const gnss::KeplerianEphemeris& e) {
    char text[64];
    std::snprintf(text, sizeof text, "> EPH %c%02d %s\n", e.system, e.prn, e.message);
    std::string record = text;
    std::snprintf(text, sizeof text, "%c%02d %s", e.system, e.prn, epoch_text(e).c_str());
    record += text + value(e.af0_s) + value(e.af1) + value(e.af2_per_s) + "\n";
    double transmission = e.transmission_s ? *e.transmission_s : unknown_transmission_s;
    record += orbit_line({e.iode, e.crs_m, e.delta_n_rad_per_s, e.m0_rad});
    record += orbit_line({e.cuc_rad, e.eccentricity, e.cus_rad, e.sqrt_a_m});
    record += orbit_line({e.toe_s, e.cic_rad, e.omega0_rad, e.cis_rad});
    record += orbit_line({e.i0_rad, e.crc_m, e.omega_rad, e.omega_dot_rad_per_s});
    switch (e.system) {
    case 'E':  // IDOT, data sources, GAL week; SISA, health, BGD E5a/E1, BGD E5b/E1
        record += orbit_line({e.idot_rad_per_s, e.codes, e.week, std::nullopt});
        record += orbit_line({e.accuracy_m, e.health, e.tgd1_s, e.tgd2_s});
        record += orbit_line({transmission});
        break;
    case 'C':  // IDOT, spare, BDT week; accuracy, SatH1, TGD1, TGD2; t_tm, AODC
        record += orbit_line({e.idot_rad_per_s, 0.0, e.week, 0.0});
        record += orbit_line({e.accuracy_m, e.health, e.tgd1_s, e.tgd2_s});
        record += orbit_line({transmission, e.iodc});
        break;
    default:  // GPS and QZSS LNAV: the last line ends in the fit interval (QZSS: its flag)
        record += orbit_line({e.idot_rad_per_s, e.codes, e.week, e.l2p_flag});
        record += orbit_line({e.accuracy_m, e.health, e.tgd1_s, e.iodc});
        record += orbit_line({transmission, e.system == 'J' ? e.fit_flag : e.fit_interval_h});
        break;
    }
    return record;
}

std::string glonass_record(const gnss::GlonassEphemeris& g, int gps_minus_utc_s) {
    char text[64];
    std::snprintf(text, sizeof text, "> EPH R%02d FDMA\n", g.slot);
    std::string record = text;
    auto tb_utc = static_cast<std::int64_t>(std::floor(g.reference_gps_seconds - gps_minus_utc_s + 0.5));
    std::snprintf(text, sizeof text, "R%02d %s", g.slot,
                  date_text(static_cast<std::time_t>(gps_week_zero_days * 86400 + tb_utc)).c_str());
    record += text + value(-g.clock_bias_s) + value(g.relative_frequency_bias) + value(g.message_frame_utc_week_s) +
              "\n";
    const double per_axis[3] = {static_cast<double>(g.health), static_cast<double>(g.frequency_channel),
                                static_cast<double>(g.age_days)};
    for (std::size_t axis = 0; axis < 3; ++axis)
        record += orbit_line({g.position_km[axis], g.velocity_km_per_s[axis], g.acceleration_km_per_s2[axis],
                              per_axis[axis]});
    record += orbit_line({static_cast<double>(glonass_status_flags(g.flags)), g.flags.group_delay_difference_s,
                          static_cast<double>(g.flags.accuracy_index), static_cast<double>(glonass_health_flags(g.flags))});
    return record;
}

std::string navigation_text(const std::vector<gnss::KeplerianEphemeris>& ephemerides, const std::string& program,
                            std::time_t created) {
    return navigation_text(ephemerides, {}, 0, program, created);
}

std::string navigation_text(const std::vector<gnss::KeplerianEphemeris>& ephemerides,
                            const std::vector<gnss::GlonassEphemeris>& glonass, int gps_minus_utc_s,
                            const std::string& program, std::time_t created) {
    std::string text = header_text(file_system(ephemerides, !glonass.empty()), program, created);
    for (const auto& e : ephemerides) text += ephemeris_record(e);
    for (const auto& g : glonass) text += glonass_record(g, gps_minus_utc_s);
    return text;
}

} // namespace rinex
