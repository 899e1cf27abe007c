// An almanac source as the run loop takes it: one record after the other,
// each either a candidate for an element set (its checked values, with the
// texts that messages about it show) or the problem that refuses it, in file
// order. The YUMA and SEM readers give their records this way.
#pragma once

#include "convert/record_conversion.h"
#include "text/line_reader.h"

#include <cstdint>
#include <memory>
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
    std::string bad_sqrt_a, bad_week;
};

struct SourceItem {
    enum class Kind {
        candidate,   // `candidate` holds the record
        problem,     // the record is refused: `message` says why
        cut,         // the file was cut inside a record: `message` says where; the run ends
        corrupted,   // a keyword (`message`) stands without its colon: the file is corrupted; the run ends
        read_error,  // reading the file failed; the run ends
        end,         // no further record
    };
    Kind kind = Kind::end;
    AlmanacCandidate candidate;
    std::string message;
};

class AlmanacSource {
public:
    virtual ~AlmanacSource() = default;
    virtual SourceItem next() = 0;
    // After the end: a cut the file shows only as a whole (fewer records
    // than it announces).
    virtual std::optional<std::string> cut_at_end() const { return std::nullopt; }
    // True when the file held anything of an almanac; false: no "ID:" line.
    virtual bool any_record() const = 0;
    // A yellow note after the summary (more records than announced).
    virtual std::optional<std::string> note_after_summary() const { return std::nullopt; }
};

// The records of a YUMA almanac, told by their keywords.
std::unique_ptr<AlmanacSource> yuma_source(text::LineReader& file);
// The records of a SEM almanac, after its two header lines.
std::unique_ptr<AlmanacSource> sem_source(text::LineReader& file);

} // namespace convert
