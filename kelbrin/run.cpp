#include "kelbrin/converter.h"

#include "console/console.h"
#include "console/environment.h"
#include "console/hand_over.h"
#include "kelbrin/banner.h"
#include "kelbrin/options.h"
#include "kelbrin/tle_writer.h"
#include "kelbrin/week_entry.h"
#include "yuma/number_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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
    if (!console::set_time_zone()) {
        console::failure_write("Error in defining TZ !!!");
        std::exit(1);
    }
    show_title(console::take_hand_over_mark());
    clock_year_ = console::read_clock_year();
    check_clock_year();
    show_malformed_xref_lines(read_xref_file(xref_table_));
    load_satellite_table();
    read_offset_file(offset_);
    leap_seconds_ = load_leap_seconds();
    print_banner();
    check_output_writable();
    console::drain_keys();
    settle_week();
    open_almanac();

    console::set_text_colour(console::magenta);
    while (scanner_.next_record()) {
        if (convert_record() != RecordOutcome::converted) continue;
        output_.write(element_lines_);
        ++sets_written_;
    }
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

// GPS.TLE is made sure to be writable here, and created when missing, but an
// existing one keeps its content until the almanac file has been opened.
void Converter::check_output_writable() {
    int fd = ::open(options_.output_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) end_for_output(errno);
    ::close(fd);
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

void Converter::open_almanac() {
    std::string name = options_.almanac_path ? *options_.almanac_path : yuma::format_text("YUMA%d.TXT", file_week_);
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
    bool kept = output_.is_open() && !output_.in_place();
    if (replace && output_.close()) {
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
