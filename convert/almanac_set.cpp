#include "convert/almanac_set.h"

#include "convert/fitting.h"
#include "satellites/satellite_identity.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/form.h"
#include "convert/sgp4_check.h"
#include "tle/write.h"

#include <cmath>

namespace convert {
namespace {

// The lines as the writer wrote them must fit the element line layout and
// be accepted by SGP4/SDP4 around their epoch.
std::optional<std::string> fault_of(const std::string& lines, const std::string& record_name) {
    if (auto fault = tle::three_lines_fault(lines))
        return text::format_text("\r\nBAD element line for %s (%s), no element set written ...", record_name.c_str(),
                                 fault->c_str());
    if (auto refusal = sgp4_refusal(lines))
        return text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...", record_name.c_str(),
                                 refusal->c_str());
    return std::nullopt;
}

} // namespace

AlmanacLines almanac_lines(const RecordValues& values, const Conversion& conversion, const tle::ElementSet& plain,
                           bool fit, const std::string& record_name) {
    AlmanacLines out;
    out.set = plain;
    out.lines = tle::three_lines(out.set);
    if ((out.refusal = fault_of(out.lines, record_name)) || !fit) return out;
    out.fit = choose_element_set(values, conversion, plain);
    if (!out.fit->has_set()) {
        out.refusal = text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...",
                                        record_name.c_str(), orbit::sgp4_error_text(out.fit->error));
    } else if (out.fit->kind == Outcome::Kind::fitted) {
        out.set = out.fit->set;
        out.lines = tle::three_lines(out.set);
        out.refusal = fault_of(out.lines, record_name);
    }
    return out;
}

IdentifiedAlmanacSet identified_almanac_set(const RecordValues& values, const Conversion& conversion,
                                            const satellites::FoundIdentity& found, bool fit,
                                            const std::string& record_name) {
    std::optional<satellites::SatelliteIdentity> identity;
    if (found.from == satellites::FoundIdentity::From::table) identity = found.identity;
    bool catalogue_fits = !identity || identity->catalogue_number <= tle::highest_alpha5_catalogue_number;
    tle::ElementSet plain = conversion.set;
    if (found.xref) satellites::identify_by_xref(plain, *found.xref);
    else if (identity && catalogue_fits) satellites::identify(plain, *identity);

    IdentifiedAlmanacSet out;
    out.lines = almanac_lines(values, conversion, plain, fit, record_name);
    out.message = out.lines.set;
    if (identity) satellites::identify(out.message, *identity);
    time_scale::TleEpoch exact = time_scale::tle_epoch_of(
        conversion.instant - static_cast<time_scale::Instant>(std::llround(conversion.gps_utc_offset)));
    out.message.epoch_year = static_cast<int>(exact.year);
    out.message.epoch_day = exact.epoch_day;
    if (!catalogue_fits) out.beyond_alpha5 = beyond_alpha5_refusal(identity->catalogue_number, record_name);
    return out;
}

std::string beyond_alpha5_refusal(long catalogue_number, const std::string& name) {
    return text::format_text("\r\nCatalogue number %ld of %s is above %ld, which line 1 cannot hold: "
                             "no element set written ...",
                             catalogue_number, name.c_str(), tle::highest_alpha5_catalogue_number);
}

} // namespace convert
