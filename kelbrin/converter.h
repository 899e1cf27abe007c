// The converter's run and the state it owns for its whole length.
#pragma once

#include "convert/almanac_source.h"
#include "kelbrin/fit_report.h"
#include "convert/fitting.h"
#include "kelbrin/end_of_file_report.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "kelbrin/options.h"
#include "convert/record_conversion.h"
#include "convert/rinex_sets.h"
#include "convert/source_sets.h"
#include "satellites/identity_lookup.h"
#include "satellites/satellite_identity.h"
#include "satellites/xref_file.h"
#include "satellites/satellite_table.h"
#include "yuma/almanac_record.h"
#include "text/dos_text.h"
#include "text/line_reader.h"
#include "tle/element_set.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

// Without the satellite table, what names a broadcast source's satellites.
inline constexpr const char* only_xref_names = "only KELBRIN.XRF names satellites";

class Converter {
public:
    // A form of input (source_form.cpp): a row of the form table.
    struct SourceForm {
        std::string_view name;          // "RINEX navigation file"
        std::string_view summary_name;  // "End of <summary_name> reached - Output file = ..."
        bool (*looks_like)(std::string_view head);
        // Reads the opened source into what the run loop writes, showing
        // what it read; ends the run on what stops it there.
        convert::SourceSets (Converter::*read)();
        // A form that names satellites of every system by the satellite
        // table reads it whatever the options, and this ends the yellow
        // line when it cannot be read; null: an almanac, which reads it
        // only with --identify ("the sets keep their PRN").
        const char* without_table;
        // Where in the start-up the run loop takes the source.
        enum class Stage {
            first,             // the form dates its own records: no clock year, no GPS-UTC.OFF, no banner
            after_side_files,  // after the clock year and the side files, before the week prompt
            after_week,        // after the whole start-up, the week included
        };
        Stage stage;
    };
    static const SourceForm source_forms[];
    // Text that no row takes.
    static const SourceForm yuma_form;
    // The form whose head this is; nothing for a YUMA almanac (or no almanac).
    static const SourceForm* form_of_head(std::string_view head);
    // The form of an opened input by the head of its text, a gzip stream
    // decompressed first; the head (two lines, or up to 4096 raw bytes of
    // what may be a u-blox log) into `head`.
    static const SourceForm* recognise_source(text::LineReader& reader, std::string& head);

    // Runs the converter to its end; never returns.
    [[noreturn]] void run(int argc, char** argv);

    // Closes the almanac file and ends the process with the status, the
    // colour left white. GPS.TLE is replaced only when the almanac was read to
    // its end and at least one set was written; otherwise the old file stays
    // as it was and a red line says so. Status 1 instead of 0 when GPS.TLE
    // could not be written out or standard output failed.
    [[noreturn]] void finish_run(int status, bool almanac_read_to_end = false);

    // Every source's end once it was read to its end: the summary naming the
    // source (or that the file holds no almanac), for almanac sets the
    // identified count and the fit summary, a note, and the status: 0 when
    // a set was written and nothing refused.
    [[noreturn]] void end_of_source(std::string_view summary_name, bool almanac_reports = true, bool any_record = true,
                                    const std::optional<std::string>& note = std::nullopt);

private:
    enum class RecordOutcome { converted, refused };

    // Options, title, the side files and the outputs' check, for every
    // source; a form that dates its own records takes over at its end.
    void start_up(int argc, char** argv);
    void check_clock_year();
    void refuse_output_onto_input();
    // The outputs' names and folders, before anything is read: GPS.TLE
    // (check_element_set_file) and the OMM file (opened here).
    void check_output_writable();
    void check_element_set_file();
    std::string almanac_file_name() const;
    // The almanac's form by the head of its text, once it is open; a gzip
    // stream is decompressed first.
    void recognise_almanac();
    // "X is no almanac or navigation file ...", for a file without records
    // that cannot be a YUMA almanac.
    void show_not_an_almanac();
    // The recognised form's sets written, when it takes over at this stage.
    void run_form_at(SourceForm::Stage stage);
    void settle_week();
    void open_almanac();
    [[noreturn]] void end_after_key_wait();
    [[noreturn]] void end_for_output(int reason);
    // A read of an input file failed: named with the reason, status 1.
    [[noreturn]] void end_for_read_error(const std::string& name, const std::string& reason);

    // The readers of the form table (source_items.cpp).
    template <std::unique_ptr<convert::AlmanacSource> (*make_source)(text::LineReader&)>
    convert::SourceSets read_almanac();
    convert::SourceSets read_rinex();
    convert::SourceSets read_log();
    // Several sources in one run (--with): each satellite's set from its
    // most accurate source.
    convert::SourceSets read_with_sources();
    // The RINEX file read, or its problem in red and the run ended.
    rinex::NavigationFile read_navigation_or_end(text::LineReader& reader, const std::string& path);

    // The one run loop (run_loop.cpp): each item of the source written
    // (an almanac candidate converted, a broadcast set), refused (a
    // problem), or the run ended (a cut or unreadable file); then the
    // source's summary, and the run ends.
    [[noreturn]] void write_sets(const convert::SourceSets& sets, std::string_view summary_name);
    [[noreturn]] void write_source(const SourceForm& form);
    // By item: whether its set went into GPS.TLE.
    std::vector<bool> write_items(const std::vector<convert::SourceItem>& items);
    void show_summary(const convert::SourceSets& sets, const std::vector<bool>& written) const;
    // A broadcast satellite's fitted set into GPS.TLE, or refused there
    // when its catalogue number has no form in line 1; into the OMM file
    // either way. True when it went into GPS.TLE.
    bool write_broadcast_set(const convert::SatelliteSet& set);

    // Who a broadcast satellite is (satellites::find_identity).
    convert::IdentityLookup broadcast_identity() const;
    // Who an almanac record's satellite is (satellites::find_identity): a
    // record that the table does not know gives one yellow line.
    satellites::FoundIdentity record_identity(int prn, time_scale::Instant gps_instant, std::optional<std::int64_t> svn);
    const satellites::SatelliteTable* satellite_table() const;
    // Why a broadcast satellite that broadcast_identity does not know gets no set.
    std::string unknown_satellite_reason() const;

    // A source's item that is no candidate: a problem refused, or the run
    // ended for a cut or unreadable file. The candidate otherwise.
    const convert::AlmanacCandidate* candidate_of(const convert::SourceItem& item, const text::LineReader& file,
                                                  const std::string& name);
    // A candidate's element lines into element_lines_, unless refused.
    RecordOutcome convert_candidate(const convert::AlmanacCandidate& candidate);
    // A candidate converted and written; false when refused.
    bool write_candidate(const convert::AlmanacCandidate& candidate);
    // The checked values of a record into element_lines_: converted, fitted
    // with --fit, written and checked; the first set converted prints the
    // epoch report. Otherwise what refuses the record. With --identify the
    // set carries the identity of the satellite with the SVN when one is
    // given, else of the PRN's holder at the epoch.
    // refused: the reason has been shown, naming the record as record_name
    // ("PRN 7", "record 5 (PRN 06)").
    enum class ValuesOutcome { converted, bad_sqrt_a, bad_epoch, refused };
    ValuesOutcome element_lines_of(const convert::RecordValues& values, const std::string& record_name,
                                   std::optional<std::int64_t> svn = std::nullopt);
    RecordOutcome refuse(const std::string& message);

    // Who is who (--identify) and OMM output (--omm): identify_run.cpp.
    // Reads the satellite table once in the run; a table that cannot be
    // read or is refused gives one yellow line, which `consequence` ends,
    // and the run goes on without it.
    void read_satellite_table(const char* consequence);
    // Reads it as the form needs it: a form of broadcast ephemerides (or
    // several sources) whatever the options, an almanac with --identify.
    void read_table_for(const SourceForm* form, bool several_sources);
    void open_omm_file();
    // "Identified n of m sets ..." after the end-of-file summary.
    void report_identified() const;
    // Writes the OMM file after GPS.TLE has been replaced; the status
    // becomes 1 when it cannot be written.
    int finish_omm_file(int status);

    // The almanac was cut inside a record: the run ends with status 1.
    [[noreturn]] void end_for_cut_file(const std::string& message);

    Options options_;
    int file_week_ = -1;
    int clock_year_ = 0;
    satellites::XrefTable xref_table_;
    time_scale::OffsetSetting offset_;
    time_scale::LeapSecondTable leap_seconds_;
    std::string element_lines_;
    int sets_written_ = 0;
    text::LineReader almanac_;
    std::string almanac_name_;
    bool almanac_recognised_ = false;
    bool almanac_compressed_ = false;
    std::string almanac_head_;
    const SourceForm* almanac_form_ = nullptr;
    text::DosTextWriter output_;
    bool first_report_pending_ = true;
    bool qzss_reported_ = false;
    bool refused_any_ = false;
    FitRun fit_run_;
    std::optional<satellites::SatelliteTable> satellite_table_;
    bool satellite_table_tried_ = false;
    int sets_identified_ = 0;
    std::vector<tle::ElementSet> omm_sets_;
    files::ReplaceFile omm_file_;
};

} // namespace kelbrin
