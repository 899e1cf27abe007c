// The converter's run and the state it owns for its whole length.
#pragma once

#include "kelbrin/element_set.h"
#include "kelbrin/fitting.h"
#include "kelbrin/leap_seconds.h"
#include "kelbrin/offset_file.h"
#include "kelbrin/xref_file.h"
#include "yuma/dos_text.h"
#include "yuma/scanner.h"

#include <string_view>

namespace kelbrin {

class Converter {
public:
    // Runs the converter to its end; never returns.
    [[noreturn]] void run(int argc, char** argv);

    // Closes the almanac file and ends the process with the status, the
    // colour left white. GPS.TLE is replaced only when the almanac was read to
    // its end and at least one set was written; otherwise the old file stays
    // as it was and a red line says so. Status 1 instead of 0 when GPS.TLE
    // could not be written out or standard output failed.
    [[noreturn]] void finish_run(int status, bool almanac_read_to_end = false);

private:
    enum class RecordOutcome { converted, refused };

    void check_clock_year();
    void check_output_writable();
    void settle_week();
    void open_almanac();
    [[noreturn]] void end_after_key_wait();
    [[noreturn]] void end_for_output();

    // One record, from its "ID:" line on, into element_set_ (unless refused); ends the run
    // itself when the record cannot be completed.
    RecordOutcome convert_record();
    // find_keyword, ending the run on a keyword without its colon.
    bool find_keyword(std::string_view keyword);
    [[noreturn]] void report_missing_keyword(std::string_view keyword, int prn);
    void report_refused_record(bool bad_sqrt_a, int prn);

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
    bool fit_ = false;
    FitRun fit_run_;
};

} // namespace kelbrin
