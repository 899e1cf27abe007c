// The files a run's sets go into: the element set file (GPS.TLE) and, with
// --omm, the OMM file; and the counts of the sets written and of those the
// satellite table named. Nothing here prints: a refusal or a failure is
// returned for the program to show.
#pragma once

#include "convert/rinex_sets.h"
#include "omm/omm_file.h"
#include "text/dos_text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace convert {

class SetOutputs {
public:
    // Starts the element set file that replaces `name` once the run has
    // succeeded; false, with error_number(), when it cannot.
    bool create(const std::string& name);
    bool is_open() const { return tle_file_.is_open(); }
    int error_number() const { return tle_file_.error_number(); }
    // The OMM file's new file beside its target, made before anything is
    // read; false, with omm_error_number(), when none can be made.
    bool open_omm(const std::string& name) { return omm_file_.open(name); }
    int omm_error_number() const { return omm_file_.error_number(); }

    // A set for the OMM file (none is kept without --omm).
    void add_message(const tle::ElementSet& message) { omm_file_.add(message); }
    // An almanac set's lines; `identified`: the satellite table named it.
    void write_almanac(const std::string& lines, bool identified);
    // A broadcast satellite's fitted set: into the element set file (it is
    // written only with its identity), or the refusal when line 1 cannot
    // hold its catalogue number; into the OMM file either way.
    std::optional<std::string> write_broadcast(const SatelliteSet& set);
    int sets_written() const { return sets_written_; }
    int sets_identified() const { return sets_identified_; }

    // What could not be written, by the file's name and errno.
    struct Failure {
        std::string name;
        int error_number = 0;
    };
    // The end of the run's outputs: when the source was read to its end and
    // a set was written, the element set file put in place, then the OMM
    // file (`replaced` runs between the two); otherwise both discarded.
    // What failed, if anything, and whether the old element set file stays
    // as it was.
    struct Replacement {
        bool kept = false;
        std::optional<Failure> failure;
    };
    Replacement finish(bool read_to_end, const std::string& tle_name, const omm::Origin& origin,
                       const std::function<void()>& replaced);
    // Ends without touching either target.
    void discard();

private:
    text::DosTextWriter tle_file_;
    omm::OmmFile omm_file_;
    int sets_written_ = 0;
    int sets_identified_ = 0;
};

// The OMM file's origin: the program's version line, the run's time (Unix
// seconds) and, for sets fitted over more than a day, how long they follow
// the orbit.
omm::Origin run_origin(const std::string& version_line, std::int64_t now, int fit_days);

} // namespace convert
