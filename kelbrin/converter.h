// The converter's run and the state it owns for its whole length.
#pragma once

#include "kelbrin/element_set.h"
#include "kelbrin/fitting.h"
#include "kelbrin/leap_seconds.h"
#include "kelbrin/offset_file.h"
#include "kelbrin/options.h"
#include "kelbrin/xref_file.h"
#include "yuma/dos_text.h"
#include "yuma/scanner.h"

#include <string_view>

namespace kelbrin {

class Converter {
public:
    // Runs the converter to its end; never returns.
    [[noreturn]] void run(int argc, char** argv);

    // Closes the almanac file, then GPS.TLE, leaves the colour white and ends
    // the process with the status (1 instead of 0 when GPS.TLE could not be
    // written out).
    [[noreturn]] void finish_run(int status);

private:
    enum class RecordOutcome { converted, refused };

    void check_clock_year();
    void check_output_writable();
    void settle_week();
    void open_almanac();
    [[noreturn]] void end_after_key_wait();
    [[noreturn]] void end_for_output(int reason);

    // One record, from its "ID:" line on, into element_set_ (unless refused); ends the run
    // itself when the record cannot be completed.
    RecordOutcome convert_record();
    // find_keyword, ending the run on a keyword without its colon.
    bool find_keyword(std::string_view keyword);
    [[noreturn]] void report_missing_keyword(std::string_view keyword, int prn);
    void report_refused_record(bool bad_sqrt_a, int prn);

    Options options_;
    int file_week_ = -1;
    int clock_year_ = 0;
    XrefTable xref_table_;
    ElementSet element_set_;
    OffsetSetting offset_;
    LeapSecondTable leap_seconds_;
    yuma::DosTextReader almanac_;
    yuma::DosTextWriter output_;
    yuma::RecordScanner scanner_{almanac_};
    bool first_report_pending_ = true;
    bool refused_any_ = false;
    FitRun fit_run_;
};

} // namespace kelbrin
