#include "kelbrin/converter.h"

#include "console/console.h"
#include "console/command_line.h"
#include "console/environment.h"
#include "console/hand_over.h"
#include "files/placeholder.h"
#include "files/same_file.h"
#include "kelbrin/banner.h"
#include "kelbrin/options.h"
#include "kelbrin/tle_writer.h"
#include "kelbrin/week_entry.h"
#include "sem/sem_text.h"
#include "yuma/number_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelbrin {
namespace {

// After a producer's hand-over the screen keeps what the producer reported
// (the download or the capture) and the title follows below it.
void show_title(bool handed_over) {
    if (!handed_over) console::clear_screen();
    console::set_text_colour(console::yellow);
    console::output_write("\n\t\t");
    console::console_write("kelbrin - converts GPS YUMA almanac to TLE file");
    console::output_write("\n\n\n");
    console::set_text_colour(console::light_cyan);
}

void show_hints() {
    console::set_text_colour(console::dark_grey);
    console::console_write("USCG almanac directory     ftp://ftp.navcen.uscg.gov/GPS/almanacs/yuma/");
    console::output_write("\n\n");
    console::console_write("File must have name form of YUMAx.TXT  where x is week number");
    console::output_write("\n\n");
    console::set_text_colour(console::white);
}

} // namespace

void Converter::run(int argc, char** argv) {
    options_ = read_options(argc, argv);
    file_week_ = options_.file_week;
    refuse_output_onto_input();
    if (!console::set_time_zone()) {
        console::failure_write("Error in defining TZ !!!");
        std::exit(1);
    }
    show_title(console::take_hand_over_mark());
    if (options_.with_paths.empty() && rinex_almanac()) run_rinex();
    clock_year_ = console::read_clock_year();
    check_clock_year();
    int xref_error = 0, offset_error = 0;
    show_malformed_xref_lines(read_xref_file(xref_table_, "KELBRIN.XRF", &xref_error));
    if (xref_error != 0) end_for_read_error("KELBRIN.XRF", xref_error);
    load_satellite_table();
    read_offset_file(offset_, "GPS-UTC.OFF", &offset_error);
    if (offset_error != 0) end_for_read_error("GPS-UTC.OFF", offset_error);
    leap_seconds_ = load_leap_seconds();
    print_banner();
    check_output_writable();
    console::drain_keys();
    if (!options_.with_paths.empty()) run_combined();
    if (ubx_log()) run_ubx();
    settle_week();
    refuse_output_onto_input();
    open_almanac();
    // A SEM almanac is told from a YUMA one by its first two lines.
    if (sem::looks_like_sem(almanac_.head(sem::head_size))) run_sem();

    console::set_text_colour(console::magenta);
    // A failed read ends the records as the file's end would: it is caught
    // before the record it cut is converted.
    while (scanner_.next_record()) {
        if (almanac_.error_number() != 0) end_for_read_error(almanac_name_, almanac_.error_number());
        if (convert_record() != RecordOutcome::converted) continue;
        output_.write(element_lines_);
        ++sets_written_;
    }
    if (almanac_.error_number() != 0) end_for_read_error(almanac_name_, almanac_.error_number());
    yuma::show_end_of_file_summary(scanner_.any_record(), sets_written_, options_.output_name);
    report_identified();
    if (options_.fit) fit_run_.report();
    finish_run(sets_written_ > 0 && !refused_any_ ? 0 : 1, true);
}

void Converter::check_clock_year() {
    if (console::clock_year_accepted(clock_year_)) return;
    console::report_clock_year_refused();
    std::exit(1);
}

// The output may not be any input of the run: writing it would destroy what
// is still to be read. Checked before anything happens, the almanac as soon
// as its name is known.
void Converter::refuse_output_onto_input() {
    const std::string& output = options_.output_name;
    std::vector<std::string> inputs = {yuma::find_file_any_case("KELBRIN.XRF"), yuma::find_file_any_case("GPS-UTC.OFF")};
    if (options_.almanac_path || file_week_ != -1) inputs.push_back(yuma::find_file_any_case(almanac_file_name()));
    for (const std::string& with : options_.with_paths) inputs.push_back(yuma::find_file_any_case(with));
    for (const std::string& input : inputs) {
        if (!input.empty() && files::same_file(output, input))
            console::refuse_command_line("kelbrin", "the output " + output + " is the same file as the input " + input);
    }
}

// GPS.TLE is made sure to be writable here, and created when missing (and
// removed again by every way out that does not fill it), but an existing one
// keeps its content until the run has succeeded. Only a regular file is
// opened: the reader of a FIFO would take an open and close for the end of
// the output.
void Converter::check_output_writable() {
    const std::string& name = options_.output_name;
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        console::add_exit_hook(files::remove_placeholder);
        if (int error = files::make_placeholder(name)) end_for_output(error);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) end_for_output(EISDIR);
        if (::access(name.c_str(), W_OK) != 0) end_for_output(errno);
        return;
    }
    int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) end_for_output(errno);
    ::close(fd);
}

void Converter::end_for_read_error(const std::string& name, int reason) {
    console::set_text_colour(console::red);
    console::bell();
    console::console_printf("\r\n  Could not read %s: %s\r\n", name.c_str(), std::strerror(reason));
    finish_run(1);
}

void Converter::end_for_output(int reason) {
    almanac_.close();
    console::set_text_colour(console::red);
    console::bell();
    console::console_printf("  Could not open %s: %s", options_.output_name.c_str(), std::strerror(reason));
    console::set_text_colour(console::white);
    std::exit(1);
}

void Converter::settle_week() {
    if (file_week_ != -1 || options_.almanac_path) return;
    show_hints();
    console::console_write("Please enter week number (only) of Yuma file to convert > ");
    std::string answer;
    if (!console::read_line(answer)) {
        console::bell();
        console::set_text_colour(console::red);
        console::console_write("\r\n\r\n  No week number: the input has ended.");
        end_after_key_wait();
    }
    if (auto week = week_from_answer(answer)) {
        file_week_ = *week;
        return;
    }
    console::bell();
    console::set_text_colour(console::red);
    console::console_write("\r\n\r\n  Week Number must >= 0 and < 1024, please try again...");
    end_after_key_wait();
}

std::string Converter::almanac_file_name() const {
    return options_.almanac_path ? *options_.almanac_path : yuma::format_text("YUMA%d.TXT", file_week_);
}

void Converter::open_almanac() {
    std::string name = almanac_file_name();
    almanac_name_ = name;
    if (almanac_.open(name)) {
        if (!output_.create(options_.output_name)) end_for_output(errno);
        open_omm_file();
        return;
    }
    int reason = errno;
    console::bell();
    console::set_text_colour(console::red);
    console::console_printf("\r\n\r\n      Could not open < %s >: %s", name.c_str(), std::strerror(reason));
    end_after_key_wait();
}

void Converter::end_after_key_wait() {
    console::console_write("\r\n\r\nPress any key to return to operating system...\r\n\r\n");
    almanac_.close();
    output_.discard();
    console::drain_keys();
    console::read_key();
    console::set_text_colour(console::white);
    std::exit(1);
}

void Converter::finish_run(int status, bool almanac_read_to_end) {
    almanac_.close();
    bool replace = almanac_read_to_end && output_.bytes_written() > 0;
    bool kept = output_.is_open();
    if (replace && output_.close()) {
        files::keep_placeholder();
        kept = false;
        status = finish_omm_file(status);
    } else if (replace) {
        console::set_text_colour(console::red);
        console::bell();
        console::console_printf("\r\n  Could not write %s: %s\r\n", options_.output_name.c_str(), std::strerror(output_.error_number()));
        status = 1;
    } else {
        output_.discard();
    }
    omm_file_.discard();
    if (kept) {
        console::set_text_colour(console::red);
        console::console_printf("\r\n%s has been left as it was.\r\n", options_.output_name.c_str());
    }
    if (console::output_failure() != 0) status = 1;
    console::set_text_colour(console::white);
    std::exit(status);
}

} // namespace kelbrin
