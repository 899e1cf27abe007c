// The converter's run and the state it owns for its whole length.
#pragma once

#include "convert/almanac_finish.h"
#include "convert/almanac_source.h"
#include "convert/set_outputs.h"
#include "convert/source_form.h"
#include "convert/source_sets.h"
#include "kelbrin/options.h"
#include "report/fit_report.h"
#include "report/ut1_use.h"
#include "satellites/identities.h"
#include "text/dos_text.h"
#include "text/line_reader.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "time/ut1_utc.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelbrin {

// How a run ended: what was said is said, the outputs are settled, and
// `main` returns the status.
struct RunEnd {
    int status;
};
// A step's result, or the end of the run met on the way.
template <class T>
using OrEnd = std::variant<T, RunEnd>;
// A step that yields nothing: nothing when the run goes on.
using MaybeEnd = std::optional<RunEnd>;

class Converter {
public:
    // Runs the converter to its end; the process's status.
    int run(int argc, char** argv);

private:
    using SourceForm = convert::SourceForm;
    // Reads the opened source (its path as the user named it) into what
    // the run loop writes, showing what it read; ends the run on what stops
    // it there. Among several sources (--with) it says less.
    using Reader = OrEnd<convert::SourceSets> (Converter::*)(text::LineReader& reader, const std::string& path);
    // The reader of each form of the table (source_form.cpp).
    static Reader reader_of(const SourceForm& form);
    // Start-up (run.cpp): options, title, the side files and the outputs'
    // check, the same for every source; a form that dates its own records
    // takes over at its end.
    MaybeEnd start_up(int argc, char** argv);
    // No output may be an input of the run or another output.
    void refuse_output_onto_input();
    // The outputs made sure to be writable before anything is read:
    // GPS.TLE (created when missing), and the OMM file's new file.
    MaybeEnd check_output_writable();
    // The banner of a form other than a YUMA almanac, and the options that
    // change nothing for it.
    void show_banner(bool one_form);
    std::string almanac_file_name() const;
    MaybeEnd settle_week();
    MaybeEnd open_almanac();
    // The recognised form's sets written, when it takes over at this stage.
    MaybeEnd run_form_at(SourceForm::Stage stage);
    // The satellite table, once in the run, as the form needs it: a form of
    // broadcast ephemerides (or several sources) whatever the options, an
    // almanac with --identify. One that cannot be read gives one yellow
    // line, which `consequence` ends, and the run goes on without it.
    void read_table_for(const SourceForm* form, bool several_sources);
    void read_satellite_table(const char* consequence);

    // The ways out. GPS.TLE (and the OMM file) are replaced only when the
    // source was read to its end and a set was written; otherwise the old
    // file stays as it was and a red line says so. Status 1 instead of 0
    // when an output could not be written or standard output failed.
    RunEnd finish_run(int status, bool almanac_read_to_end = false);
    // A red line, then the key wait where a key can come; status 1.
    RunEnd end_with_refusal(const std::string& text);
    RunEnd end_for_output(const std::string& name, int reason);
    RunEnd end_for_read_error(const std::string& name, const std::string& reason);
    // The almanac was cut inside a record.
    RunEnd end_for_cut_file(const std::string& message);

    // The readers of the forms (source_items.cpp).
    template <std::unique_ptr<convert::AlmanacSource> (*make_source)(text::LineReader&)>
    OrEnd<convert::SourceSets> read_almanac(text::LineReader& reader, const std::string& path);
    OrEnd<convert::SourceSets> read_rinex(text::LineReader& reader, const std::string& path);
    OrEnd<convert::SourceSets> read_log(text::LineReader& reader, const std::string& path);
    OrEnd<convert::SourceSets> read_precise_orbit(text::LineReader& reader, const std::string& path);
    bool several_sources() const { return !options_.with_paths.empty(); }
    // Several sources in one run (--with): each satellite's set from its
    // most accurate source.
    OrEnd<convert::SourceSets> read_with_sources();
    // A RINEX file read and checked, what it held shown (`brief` among
    // several sources); its problem in red ends the run.
    OrEnd<rinex::NavigationFile> read_checked_navigation(text::LineReader& reader, const std::string& path, bool brief);
    // "A RINEX file dates its own records": a week given is ignored.
    void note_week_ignored(const char* source);
    convert::IdentityLookup broadcast_identity() const;

    // The one run loop (run_loop.cpp): each item of the source written (an
    // almanac candidate converted, a broadcast set), refused (a problem), or
    // the run ended (a cut or unreadable file); then the source's summary,
    // the identified count and the fit summary, and the end of the run.
    RunEnd write_source(const SourceForm& form);
    RunEnd write_sets(const convert::SourceSets& sets, std::string_view summary_name);
    // By item: whether its set went into GPS.TLE.
    OrEnd<std::vector<bool>> write_items(const convert::SourceSets& sets);
    // A source's item that is no candidate: a problem refused, or the run
    // ended for a cut or unreadable file. The candidate otherwise (null
    // for a problem refused).
    OrEnd<const convert::AlmanacCandidate*> candidate_of(const convert::SourceItem& item, const text::LineReader& file,
                                                  const std::string& name);
    // An almanac candidate finished by convert/ in the era of its source,
    // and written; false when refused. The first set converted shows the
    // epoch report.
    bool write_candidate(const convert::AlmanacCandidate& candidate, const convert::AlmanacEra& era);
    // A broadcast satellite's fitted set into GPS.TLE, or refused there when
    // its catalogue number has no form in line 1; into the OMM file either
    // way. True when it went into GPS.TLE.
    bool write_broadcast_set(const convert::SatelliteSet& set);
    void refuse(const std::string& message);
    // What the run knows of UT1-UTC besides its input (ut1_setting.cpp):
    // --ut1-utc, else the IERS series, read when first asked for.
    const time_scale::Ut1Setting& ut1_setting();
    // UT1-UTC for an almanac record's fit at its epoch (UTC seconds since
    // 1980-01-06), the source's own values first.
    time_scale::Ut1Utc almanac_ut1_utc(double epoch_utc_seconds);

    Options options_;
    int file_week_ = -1;
    int clock_year_ = 0;
    satellites::Identities identities_;
    bool satellite_table_tried_ = false;
    time_scale::OffsetSetting offset_;
    time_scale::LeapSecondTable leap_seconds_;
    convert::OpenedSource almanac_;  // the source of the operands
    convert::SetOutputs outputs_;
    bool first_report_pending_ = true;
    bool qzss_reported_ = false;
    bool refused_any_ = false;
    report::FitRun fit_run_;
    std::optional<time_scale::Ut1Setting> ut1_setting_;
    std::vector<time_scale::Ut1Record> source_ut1_;     // the source's own UT1-UTC
    report::Ut1Use ut1_used_;
};

} // namespace kelbrin
