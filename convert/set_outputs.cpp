#include "convert/set_outputs.h"

#include "convert/almanac_set.h"
#include "time/time_scales.h"

namespace convert {

bool SetOutputs::create(const std::string& name) { return tle_file_.create(name); }

void SetOutputs::write_almanac(const std::string& lines, bool identified) {
    tle_file_.write(lines);
    ++sets_written_;
    if (identified) ++sets_identified_;
}

std::optional<std::string> SetOutputs::write_broadcast(const SatelliteSet& set) {
    omm_file_.add(set.outcome.set);
    if (!set.written()) return beyond_alpha5_refusal(set.identity.catalogue_number, set.name);
    write_almanac(set.lines, true);
    return std::nullopt;
}

SetOutputs::Replacement SetOutputs::finish(bool read_to_end, const std::string& tle_name, const omm::Origin& origin,
                                           const std::function<void()>& replaced) {
    Replacement result;
    result.kept = tle_file_.is_open();
    bool replace = read_to_end && tle_file_.bytes_written() > 0;
    if (replace && tle_file_.close()) {
        replaced();
        result.kept = false;
        if (omm_file_.is_open() && !omm_file_.commit(origin))
            result.failure = Failure{omm_file_.name(), omm_file_.error_number()};
    } else if (replace) {
        result.failure = Failure{tle_name, tle_file_.error_number()};
    } else {
        tle_file_.discard();
    }
    omm_file_.discard();
    return result;
}

void SetOutputs::discard() {
    tle_file_.discard();
    omm_file_.discard();
}

omm::Origin run_origin(const std::string& version_line, std::int64_t now, int fit_days) {
    omm::Origin origin{version_line, time_scale::date_time_text(now, 'T'), ""};
    if (fit_days > 1)
        origin.comment = "fitted sets made for " + std::to_string(fit_days) + " days: each follows the orbit over the " +
                         std::to_string(fit_days) + " days from its epoch";
    return origin;
}

} // namespace convert
