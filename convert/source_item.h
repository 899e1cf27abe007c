// What a source yields, one item at a time, in the order the sets are
// written: an almanac record's candidate, a satellite's set from broadcast
// ephemerides or an almanac orbit, a problem that refuses a record, or what
// ends the run (a cut or corrupted file, a failed read).
#pragma once

#include "convert/record_conversion.h"
#include "convert/rinex_sets.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace convert {

// One record's values as the conversion takes them.
struct AlmanacCandidate {
    RecordValues values;
    std::string name;                  // how messages name the record: "PRN 7", "record 5 (PRN 07)"
    std::optional<std::int64_t> svn;   // the satellite's SVN, when the form carries it
    // The refusals when the conversion finds no orbit in the SQRT(A), or no
    // epoch an element set holds in the week ("\r\nBAD < SQRT(A) > value 0 for PRN 7 ...").
    // Empty: the record is left out without a line (a u-blox log's almanac page).
    std::string bad_sqrt_a, bad_week;
};

// Where a set, once written, counts in a summary: its system, whether it
// came from an almanac, and which of the run's sources gave it.
struct Tally {
    char system = 'G';
    bool from_almanac = false;
    std::size_t source = 0;
    // Counted even when GPS.TLE refuses it (its catalogue number beyond
    // Alpha-5): a u-blox log's almanac orbits of the other systems.
    bool even_if_refused = false;
};

struct SourceItem {
    enum class Kind {
        candidate,   // `candidate` holds the record
        broadcast,   // `broadcast` holds a satellite's fitted set
        problem,     // the record is refused: `message` says why
        cut,         // the file was cut inside a record: `message` says where; the run ends
        corrupted,   // a keyword (`message`) stands without its colon: the file is corrupted; the run ends
        read_error,  // reading the file failed; the run ends
        end,         // no further record
    };
    Kind kind = Kind::end;
    AlmanacCandidate candidate;
    std::string message;
    SatelliteSet broadcast;
    Tally tally;

    static SourceItem of(Kind kind, std::string message = {}) {
        SourceItem item;
        item.kind = kind;
        item.message = std::move(message);
        return item;
    }
};

} // namespace convert
