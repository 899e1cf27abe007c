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

const satellites::SatelliteTable* Converter::satellite_table() const {
    return satellite_table_ ? &*satellite_table_ : nullptr;
}

convert::IdentityLookup Converter::broadcast_identity() const {
    return [this](char system, int prn, double gps_seconds) {
        return satellites::find_identity(xref_table_, satellite_table(), system, prn, gps_seconds).identity;
    };
}

satellites::FoundIdentity Converter::record_identity(int prn, time_scale::Instant gps_instant, std::optional<std::int64_t> svn) {
    satellites::FoundIdentity found = satellites::find_identity(
        xref_table_, satellite_table(), 'G', prn, static_cast<double>(gps_instant - time_scale::gps_epoch_instant), svn);
    if (found.missing == satellites::FoundIdentity::Missing::svn_not_in_table) {
        console::set_text_colour(console::yellow);
        console::console_printf("\r\nSVN %02lld of PRN %02d is not in the satellite table (%s): it keeps its PRN",
                                static_cast<long long>(*svn), prn, satellite_table_->release().c_str());
        console::set_text_colour(console::magenta);
    } else if (found.missing == satellites::FoundIdentity::Missing::prn_not_held) {
        time_scale::Calendar day = time_scale::calendar_of(gps_instant);
        console::set_text_colour(console::yellow);
        console::console_printf("\r\nPRN %02d is not in the satellite table (%s) on %04lld-%02d-%02d: it keeps its PRN", prn,
                                satellite_table_->release().c_str(), static_cast<long long>(day.year), day.month, day.day);
        console::set_text_colour(console::magenta);
    }
    return found;
}

std::string Converter::unknown_satellite_reason() const {
    std::string table = satellite_table_ ? "the satellite table (" + satellite_table_->release() + ")"
                                         : "a satellite table (none read)";
    return "no catalogue number: neither KELBRIN.XRF nor " + table + " knows it";
}

void Converter::read_satellite_table(const char* consequence) {
    if (satellite_table_tried_) return;
    satellite_table_tried_ = true;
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
