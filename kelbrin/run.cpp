#include "kelbrin/converter.h"

#include "console/console.h"
#include "console/environment.h"
#include "console/hand_over.h"
#include "files/placeholder.h"
#include "files/distinct_files.h"
#include "kelbrin/show.h"
#include "kelbrin/options.h"
#include "console/command_line.h"
#include "time/week_entry.h"
#include "text/number_text.h"
#include "report/banner.h"
#include "report/run_report.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace kelbrin {

int Converter::run(int argc, char** argv) {
    if (MaybeEnd end = start_up(argc, argv)) return end->status;
    if (!options_.with_paths.empty()) {
        OrEnd<convert::SourceSets> sets = read_with_sources();
        if (auto* end = std::get_if<RunEnd>(&sets)) return end->status;
        return write_sets(std::get<convert::SourceSets>(sets), "ALMANAC file").status;
    }
    if (MaybeEnd end = run_form_at(SourceForm::Stage::after_side_files)) return end->status;
    if (MaybeEnd end = settle_week()) return end->status;
    refuse_output_onto_input();
    if (MaybeEnd end = open_almanac()) return end->status;
    // A file named at the week prompt is told only now.
    read_table_for(almanac_.form, false);
    return write_source(almanac_.read_as()).status;
}

// Every source's start-up, in one order. A form that dates its own records
// (stage `first`) reads neither the clock's year nor GPS-UTC.OFF, and takes
// over once the side files are read.
MaybeEnd Converter::start_up(int argc, char** argv) {
    options_ = read_options(argc, argv);
    file_week_ = options_.file_week;
    refuse_output_onto_input();
    console::set_signal_note(options_.output_name + " left as it was");
    if (!console::set_time_zone()) {
        console::failure_write("Error in defining TZ !!!");
        return RunEnd{1};
    }
    // After a producer's hand-over the screen keeps what the producer
    // reported (the download or the capture) and the title follows below it.
    if (!console::take_hand_over_mark()) console::clear_screen();
    show(report::title());
    // An almanac named on the command line is told by its content now.
    if (options_.almanac_path || file_week_ != -1) {
        almanac_.name = almanac_file_name();
        if (almanac_.reader.open(almanac_.name)) almanac_.tell();
    }
    // With --with every source is read by the run of several sources.
    bool one_form = options_.with_paths.empty();
    // A form other than a YUMA almanac opens with its banner at once; a
    // YUMA almanac's comes after the side files, as it always has.
    if (!one_form || almanac_.form) show_banner(one_form);
    bool dates_own_records = one_form && almanac_.form && almanac_.form->stage == SourceForm::Stage::first;
    if (!dates_own_records) {
        clock_year_ = console::read_clock_year();
        if (!console::clock_year_accepted(clock_year_)) {
            console::report_clock_year_refused();
            return RunEnd{1};
        }
    }
    int xref_error = 0, offset_error = 0;
    std::string xref_note, offset_note;
    std::vector<long> malformed = satellites::read_xref_file(identities_.xref, "KELBRIN.XRF", &xref_error, &xref_note);
    std::vector<std::string> notes{xref_note};
    for (long line : malformed) notes.push_back(satellites::malformed_xref_line(line));
    show(report::side_file_notes(notes));
    if (xref_error != 0) return end_for_read_error("KELBRIN.XRF", std::strerror(xref_error));
    // A file named at the week prompt is told only once it is open: the
    // table waits for it, so that its line says what its absence means there.
    if (options_.almanac_path || file_week_ != -1) read_table_for(almanac_.form, !one_form);
    if (!dates_own_records) {
        time_scale::read_offset_file(offset_, "GPS-UTC.OFF", &offset_error, &offset_note);
        show(report::side_file_notes({offset_note}));
        if (offset_error != 0) return end_for_read_error("GPS-UTC.OFF", std::strerror(offset_error));
    }
    leap_seconds_ = time_scale::load_leap_seconds();
    if (one_form && !almanac_.form) show(report::Report().text(report::banner_text()));
    if (MaybeEnd end = check_output_writable()) return end;
    console::drain_keys();
    if (one_form) return run_form_at(SourceForm::Stage::first);
    return std::nullopt;
}

// The banner of a source other than a YUMA almanac, naming its form (or
// the several sources of --with); options that change nothing for the form
// are said once.
void Converter::show_banner(bool one_form) {
    const SourceForm* form = one_form ? almanac_.form : nullptr;
    // Broadcast ephemerides and precise orbits are always fitted; every
    // form that reads the satellite table whatever the options identifies.
    bool always_fits = form && form->stage == SourceForm::Stage::first;
    bool always_identifies = !form || form->without_table != nullptr;
    bool fit_said = options_.fit && always_fits;
    bool identify_said = options_.identify && !options_.satellites_path && always_identifies;
    show(report::form_banner(form ? form->name : "several sources (an almanac and --with)",
                             form ? form->name : "several sources", fit_said, identify_said));
}

// The satellite table, once in the run: every source of broadcast
// ephemerides (several sources too) names its satellites by it, an
// almanac only with --identify.
void Converter::read_table_for(const SourceForm* form, bool several_sources) {
    const char* without_table = several_sources ? convert::only_xref_names : form ? form->without_table : nullptr;
    if (without_table) read_satellite_table(without_table);
    else if (options_.identify) read_satellite_table("the sets keep their PRN");
}

// No output may be an input of the run or another output: writing it would
// destroy what is still to be read, or what the other wrote. Checked before
// anything is read, and again once an asked-for week names the almanac.
void Converter::refuse_output_onto_input() {
    files::RunFiles run_files;
    if (options_.almanac_path || file_week_ != -1) run_files.add_input(text::find_file_any_case(almanac_file_name()));
    for (const std::string& with : options_.with_paths) run_files.add_input(text::find_file_any_case(with));
    run_files.add_input(text::find_file_any_case("KELBRIN.XRF"));
    run_files.add_input(text::find_file_any_case("GPS-UTC.OFF"));
    run_files.add_input(options_.satellites_path ? *options_.satellites_path : satellites::installed_satellite_table_path());
    run_files.add_input(time_scale::leap_seconds_list_path);
    run_files.add_output(options_.output_name);
    if (options_.omm_name) run_files.add_output(*options_.omm_name);
    if (auto clash = files::find_clash(run_files)) console::refuse_command_line("kelbrin", *clash);
}

// GPS.TLE is created when missing (and removed again by every way out that
// does not fill it), but an existing one keeps its content until the run
// has succeeded. The OMM file's new file is made beside its target now, so
// that a name or folder that takes none ends the run before anything is read.
MaybeEnd Converter::check_output_writable() {
    console::add_exit_hook(files::remove_placeholder);
    if (int error = files::check_output(options_.output_name)) return end_for_output(options_.output_name, error);
    if (!options_.omm_name) return std::nullopt;
    // A signal or an exit before the commit removes the new file.
    console::add_exit_hook(files::remove_temporary_files);
    if (!outputs_.open_omm(*options_.omm_name)) return end_for_output(*options_.omm_name, outputs_.omm_error_number());
    return std::nullopt;
}

RunEnd Converter::end_for_read_error(const std::string& name, const std::string& reason) {
    show(report::read_failure(name, reason));
    return finish_run(1);
}

RunEnd Converter::end_for_output(const std::string& name, int reason) {
    almanac_.reader.close();
    outputs_.discard();
    show(report::open_failure(name, std::strerror(reason)));
    return RunEnd{1};
}

MaybeEnd Converter::settle_week() {
    if (file_week_ != -1 || options_.almanac_path) return std::nullopt;
    show(report::week_prompt_hints());
    console::console_write(report::week_prompt);
    std::string answer;
    if (!console::read_line(answer)) return end_with_refusal(report::no_week_typed);
    if (auto week = time_scale::week_from_answer(answer)) {
        file_week_ = *week;
        return std::nullopt;
    }
    return end_with_refusal(report::week_out_of_range);
}

std::string Converter::almanac_file_name() const {
    return options_.almanac_path ? *options_.almanac_path : text::format_text("YUMA%d.TXT", file_week_);
}

MaybeEnd Converter::open_almanac() {
    std::string name = almanac_file_name();
    almanac_.name = name;
    if (almanac_.reader.is_open() || almanac_.reader.open(name)) {
        if (!outputs_.create(options_.output_name)) return end_for_output(options_.output_name, errno);
        almanac_.tell();
        return std::nullopt;
    }
    return end_with_refusal(report::almanac_not_opened(name, std::strerror(errno)));
}

RunEnd Converter::end_with_refusal(const std::string& text) {
    // The prompt only where a key can come: no wait follows otherwise.
    show(report::refusal(text, console::terminal_fd() >= 0));
    almanac_.reader.close();
    outputs_.discard();
    console::drain_keys();
    console::read_key();
    console::set_text_colour(console::white);
    return RunEnd{1};
}

RunEnd Converter::finish_run(int status, bool almanac_read_to_end) {
    almanac_.reader.close();
    omm::Origin origin = convert::run_origin(console::version_line("kelbrin"), std::time(nullptr), options_.fit_days);
    // Once GPS.TLE is in place, neither a signal nor an exit takes it back.
    auto replaced = [] {
        console::set_signal_note("");
        files::keep_placeholder();
    };
    auto end = outputs_.finish(almanac_read_to_end, options_.output_name, origin, replaced);
    if (end.failure) {
        show(report::write_failure(end.failure->name, std::strerror(end.failure->error_number)));
        status = 1;
    }
    if (end.kept) show(report::left_as_it_was(options_.output_name));
    if (console::output_failure() != 0) status = 1;
    console::set_text_colour(console::white);
    return RunEnd{status};
}

} // namespace kelbrin
