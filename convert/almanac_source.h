// An almanac source as the run loop takes it: one record after the other,
// each either a candidate for an element set (its checked values, with the
// texts that messages about it show) or the problem that refuses it, in file
// order. The YUMA and SEM readers give their records this way.
#pragma once

#include "convert/source_item.h"
#include "text/line_reader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace convert {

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
