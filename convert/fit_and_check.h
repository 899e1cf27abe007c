// The one road from a start set to a checked set, for almanac and broadcast
// sources alike: the start set as the writer writes it, read back; the track
// of the source's own orbit; the fit; the fitted set as written, read back
// and measured; the checks it must pass.
#pragma once

#include "convert/outcome.h"
#include "orbit/almanac_track.h"
#include "tle/element_set.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace convert {

// Where the fit starts from.
enum class Start {
    // The source's own plain set (an almanac record converted): written
    // whenever the fit does not give a better one, refused when SGP4/SDP4
    // refuses it.
    plain_set,
    // The osculating orbit at the epoch (broadcast ephemerides): never
    // written; whatever stops the fit refuses the satellite.
    osculating,
};

// The samples of the source's orbit that the fit follows (`fit`) and that
// the fitted set is measured against (`check`), or why there are none.
struct Tracks {
    orbit::AlmanacTrack fit, check;
    std::optional<std::string> refusal;
};

struct FitPlan {
    Start start = Start::plain_set;
    // The start set with the name line and identity its lines carry.
    tle::ElementSet start_set;
    // The tracks for the start set as read back.
    std::function<Tracks(const tle::ElementSet& start)> tracks_of;
    // A fitted set farther than this (rms) from the source's orbit is refused,
    // the refusal naming that orbit.
    double worst_rms_km = std::numeric_limits<double>::infinity();
    std::string source_orbit = "broadcast orbit";
    // The fitted set's lines must pass SGP4/SDP4 over the days around the
    // epoch (convert/sgp4_check.h) here; for a plain-set start the run
    // checks whichever set it writes.
    bool check_days_around_epoch = false;
};

Outcome fit_and_check(const FitPlan& plan);

// The set as its written lines carry it, read back.
std::optional<tle::ElementSet> read_back(const tle::ElementSet& set, std::string* error = nullptr);

} // namespace convert
