// Fitted element sets (`kelbrin --fit`): for each record the mean elements
// that make SGP4/SDP4 follow the almanac's own orbit over the time of
// applicability plus and minus three days, or the plain set with the reason
// it stays.
#pragma once

#include "convert/record_conversion.h"
#include "kelbrin/element_set.h"
#include "orbit/accuracy.h"
#include "satellites/xref_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

// The value of a "Rate of Right Ascen" line: nothing when the line is
// missing or its text after the colon does not start with a number.
std::optional<double> rate_value(const std::optional<std::string>& text);

enum class PlainReason {
    none,                 // the fitted set is written
    no_rate,              // no number for the rate of right ascension
    lines_unreadable,     // the plain set's written lines do not read back
    plain_refused,        // the propagator refuses the plain set: the record is refused
    not_converged,
    fitted_refused,       // the propagator refuses the fitted set
    no_better,            // the fitted set is no closer than the plain one
};

struct SetChoice {
    kelbrin::ElementSet set;                 // the fitted set, or the plain one
    PlainReason reason = PlainReason::none;
    orbit::Accuracy plain;          // of the plain set as written (when measured)
    orbit::Accuracy fitted;         // of the fitted set as written (when measured)
    orbit::Sgp4Error error = orbit::Sgp4Error::none;
    std::string read_error;         // for lines_unreadable
};

// The record's almanac orbit: its values, the full week and time of
// applicability of the conversion.
orbit::AlmanacElements almanac_elements(const RecordValues& values, const Conversion& conversion);

// Fits one record's set. The figures come from the lines as the writer
// writes them, read back and propagated.
SetChoice choose_element_set(const RecordValues& values, const Conversion& conversion, const satellites::XrefTable& xref);

std::string plain_reason_text(const SetChoice& choice);

// The set with the fitted elements, each angle as the writer's four decimals
// print it in [0, 360).
kelbrin::ElementSet with_elements(kelbrin::ElementSet set, const orbit::TwoLineElements& elements);

// The fits of one run and the console lines that sum them up.
class FitRun {
public:
    // The choice for one record; a record whose plain set SGP4/SDP4 refuses
    // (plain_refused) is refused as a whole by the caller.
    const SetChoice& fitted_or_plain(const RecordValues& values, const Conversion& conversion, const satellites::XrefTable& xref);
    // "Fitted n of m sets: ..." and one line for each record that kept its
    // plain set or was refused.
    void report() const;

private:
    struct Entry {
        int prn;
        SetChoice choice;
    };
    std::vector<Entry> entries_;
};

} // namespace convert
