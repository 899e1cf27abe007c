#include "convert/almanac_set.h"

#include "convert/fitting.h"
#include "text/number_text.h"
#include "tle/form.h"
#include "tle/sgp4_check.h"
#include "tle/write.h"

namespace convert {
namespace {

// The lines as the writer wrote them must fit the element line layout and
// be accepted by SGP4/SDP4 around their epoch.
std::optional<std::string> fault_of(const std::string& lines, const std::string& record_name) {
    if (auto fault = tle::three_lines_fault(lines))
        return text::format_text("\r\nBAD element line for %s (%s), no element set written ...", record_name.c_str(),
                                 fault->c_str());
    if (auto refusal = tle::sgp4_refusal(lines))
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

} // namespace convert
