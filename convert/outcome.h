// What became of one satellite of a source on its way to an element set:
// fitted, kept plain and why, or refused and why. Every source's sets are
// reported from it: the fit summary, the lines of satellites left out.
#pragma once

#include "orbit/accuracy.h"
#include "tle/element_set.h"

#include <string>

namespace convert {

struct Outcome {
    enum class Kind {
        fitted,   // the fitted set is written
        plain,    // the source's own plain set is written; `why` says why not the fitted one
        refused,  // no set; `why` says why
    };
    Kind kind = Kind::refused;
    std::string why;
    tle::ElementSet set;   // fitted or plain: the set to write
    // Of the fitted set against the source's own orbit, measured whenever
    // the fit gave a set (also when it then fails a check).
    orbit::Accuracy accuracy;
    // SGP4/SDP4's reason, when it refused the start set.
    orbit::Sgp4Error error = orbit::Sgp4Error::none;

    bool has_set() const { return kind != Kind::refused; }

    static Outcome fitted(const tle::ElementSet& set, const orbit::Accuracy& accuracy) {
        return {Kind::fitted, {}, set, accuracy, orbit::Sgp4Error::none};
    }
    static Outcome plain(const tle::ElementSet& set, std::string why) { return {Kind::plain, std::move(why), set, {}, orbit::Sgp4Error::none}; }
    static Outcome refused(std::string why) { return {Kind::refused, std::move(why), {}, {}, orbit::Sgp4Error::none}; }
};

} // namespace convert
