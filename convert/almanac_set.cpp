#include "convert/almanac_set.h"

#include "convert/fitting.h"
#include "kelbrin/sgp4_check.h"
#include "kelbrin/tle_writer.h"
#include "text/number_text.h"

namespace convert {
namespace {

// The lines as the writer wrote them must fit the element line layout and
// be accepted by SGP4/SDP4 around their epoch.
std::optional<std::string> fault_of(const std::string& lines, const std::string& record_name) {
    if (auto fault = kelbrin::element_set_lines_fault(lines))
        return text::format_text("\r\nBAD element line for %s (%s), no element set written ...", record_name.c_str(),
                                 fault->c_str());
    if (auto refusal = kelbrin::sgp4_refusal(lines))
        return text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...", record_name.c_str(),
                                 refusal->c_str());
    return std::nullopt;
}

} // namespace

AlmanacLines almanac_lines(const RecordValues& values, const Conversion& conversion,
                           const satellites::XrefTable& xref, const satellites::SatelliteIdentity* identity, bool fit,
                           const std::string& record_name) {
    AlmanacLines out;
    out.set = conversion.set;
    out.lines = kelbrin::element_set_lines(out.set, xref, identity);
    if ((out.refusal = fault_of(out.lines, record_name)) || !fit) return out;
    out.fit = choose_element_set(values, conversion, xref);
    if (!out.fit->has_set()) {
        out.refusal = text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...",
                                        record_name.c_str(), orbit::sgp4_error_text(out.fit->error));
    } else if (out.fit->kind == Outcome::Kind::fitted) {
        out.set = out.fit->set;
        out.lines = kelbrin::element_set_lines(out.set, xref, identity);
        out.refusal = fault_of(out.lines, record_name);
    }
    return out;
}

} // namespace convert
