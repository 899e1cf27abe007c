// The converter's run with --identify and --omm: the satellite table, the
// identity of each set, and the OMM file written beside GPS.TLE.
#include "kelbrin/converter.h"

#include "console/command_line.h"
#include "console/console.h"
#include "files/replace_file.h"
#include "omm/writers.h"
#include "text/number_text.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <variant>

namespace kelbrin {
namespace {

std::string utc_now_text() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

} // namespace

// GPS satellites by KELBRIN.XRF first, every satellite by the table.
convert::IdentityLookup Converter::broadcast_identity() const {
    return [this](char system, int prn, double gps_seconds) -> std::optional<satellites::SatelliteIdentity> {
        if (system == 'G')
            if (const satellites::SatelliteXref* entry = satellites::find_xref(xref_table_, prn)) return satellites::xref_identity(*entry);
        if (!satellite_table_) return std::nullopt;
        auto holder = satellite_table_->holder_of(system, prn, gps_seconds);
        if (!holder || holder->catalogue_number <= 0) return std::nullopt;
        return satellites::SatelliteIdentity{holder->catalogue_number, holder->cospar_id, 'U'};
    };
}

std::string Converter::unknown_satellite_reason() const {
    std::string table = satellite_table_ ? "the satellite table (" + satellite_table_->release() + ")"
                                         : "a satellite table (none read)";
    return "no catalogue number: neither KELBRIN.XRF nor " + table + " knows it";
}

void Converter::load_satellite_table() {
    if (options_.identify) read_satellite_table("the sets keep their PRN");
}

void Converter::read_satellite_table(const char* consequence) {
    std::string path = options_.satellites_path ? *options_.satellites_path : satellites::installed_satellite_table_path();
    auto result = satellites::read_satellite_table_file(path);
    if (auto* table = std::get_if<satellites::SatelliteTable>(&result)) {
        satellite_table_ = std::move(*table);
        return;
    }
    const satellites::TableError& error = std::get<satellites::TableError>(result);
    console::set_text_colour(console::yellow);
    if (error.line == 0)
        console::console_printf("Satellite table not read: %s; %s\r\n", error.message().c_str(), consequence);
    else
        console::console_printf("Satellite table %s refused, %s; %s\r\n", path.c_str(), error.message().c_str(),
                                consequence);
    console::set_text_colour(console::light_cyan);
}

std::optional<satellites::SatelliteIdentity> Converter::identity_from_table(int prn, time_scale::Instant gps_instant) {
    if (!satellite_table_ || satellites::find_xref(xref_table_, prn)) return std::nullopt;
    if (auto identity = satellites::table_identity(*satellite_table_, prn, gps_instant)) return identity;
    time_scale::Calendar day = time_scale::calendar_of(gps_instant);
    console::set_text_colour(console::yellow);
    console::console_printf("\r\nPRN %02d is not in the satellite table (%s) on %04lld-%02d-%02d: it keeps its PRN", prn,
                            satellite_table_->release().c_str(), static_cast<long long>(day.year), day.month, day.day);
    console::set_text_colour(console::magenta);
    return std::nullopt;
}

std::optional<satellites::SatelliteIdentity> Converter::identity_from_svn(int prn, std::int64_t svn) {
    if (!satellite_table_ || satellites::find_xref(xref_table_, prn)) return std::nullopt;
    // The table names a GPS satellite "G" and its SVN in three digits.
    auto satellite = satellite_table_->by_svn(text::format_text("G%03lld", static_cast<long long>(svn)));
    if (satellite && satellite->catalogue_number > 0)
        return satellites::SatelliteIdentity{satellite->catalogue_number, satellite->cospar_id, 'U'};
    console::set_text_colour(console::yellow);
    console::console_printf("\r\nSVN %02lld of PRN %02d is not in the satellite table (%s): it keeps its PRN",
                            static_cast<long long>(svn), prn, satellite_table_->release().c_str());
    console::set_text_colour(console::magenta);
    return std::nullopt;
}

void Converter::open_omm_file() {
    if (!options_.omm_name) return;
    // A signal or an exit before the commit removes the new file.
    console::add_exit_hook(files::remove_temporary_files);
    if (omm_file_.open(*options_.omm_name)) return;
    int reason = omm_file_.error_number();
    almanac_.close();
    output_.discard();
    console::set_text_colour(console::red);
    console::bell();
    console::console_printf("  Could not open %s: %s", options_.omm_name->c_str(), std::strerror(reason));
    console::set_text_colour(console::white);
    std::exit(1);
}

void Converter::report_identified() const {
    if (!satellite_table_) return;
    console::console_printf("\r\nIdentified %d of %d sets by the satellite table (%s)\r\n", sets_identified_,
                            sets_written_, satellite_table_->release().c_str());
}

int Converter::finish_omm_file(int status) {
    if (!options_.omm_name) return status;
    omm::Origin origin{console::version_line("kelbrin"), utc_now_text()};
    omm_file_.write(omm::file_text(omm::form_of_file_name(*options_.omm_name), omm_sets_, origin));
    if (omm_file_.commit()) return status;
    console::set_text_colour(console::red);
    console::bell();
    console::console_printf("\r\n  Could not write %s: %s\r\n", options_.omm_name->c_str(),
                            std::strerror(omm_file_.error_number()));
    return 1;
}

} // namespace kelbrin
