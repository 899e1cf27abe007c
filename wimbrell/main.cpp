// wimbrell: turns the "$GPALM" almanac sentences of an NMEA capture
// ("nmea.txt" in the current directory, another file, or standard input) into a YUMA almanac file and hands
// over to the converter kelbrin, which makes GPS.TLE from it.
//
// Exit status: 1 after every error; 2 for a wrong command line; 255 when the converter cannot be
// started; otherwise the converter's own status.

#include "console/command_line.h"
#include "console/console.h"
#include "console/hand_over.h"
#include "files/distinct_files.h"
#include "files/standard_descriptors.h"
#include "text/dos_text.h"
#include "text/number_text.h"
#include "wimbrell/gpalm_decoder.h"
#include "wimbrell/nmea_scan.h"
#include "wimbrell/options.h"
#include "wimbrell/quit.h"
#include "wimbrell/yuma_output.h"

#include <cstring>

namespace {

wimbrell::GpalmState state;

} // namespace

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    wimbrell::Options options = wimbrell::read_options(argc, argv);
    // No output (the YUMA file, the converter's outputs) may be the capture,
    // nor one output another.
    files::RunFiles run_files;
    run_files.inputs.push_back(
        options.standard_input
            ? files::RunFile{"/dev/stdin", "the capture on standard input"}
            : files::RunFile{text::find_file_any_case(options.capture_name),
                             "the capture " + text::find_file_any_case(options.capture_name)});
    for (const char* option : {"output", "omm"})
        if (auto output = options.line.value(option)) run_files.add_output(*output);
    auto refuse_clash = [&] {
        if (auto clash = files::find_clash(run_files)) console::refuse_command_line("wimbrell", *clash);
    };
    refuse_clash();
    console::clear_screen();
    console::output_write("\n\n\n\t\tWIMBRELL  - NMEA to YUMA format Conversion\n\n");

    // Messages name the capture as the user knows it: the name given, as
    // found in the directory, or standard input.
    std::string shown_name =
        options.standard_input ? "standard input" : text::find_file_any_case(options.capture_name);
    // The default capture is NMEA.TXT to the user whatever its case; a named
    // one is named as given.
    std::string unopened_name = options.capture_named ? shown_name : "NMEA.TXT";
    wimbrell::scan_nmea_file(options.standard_input ? "/dev/stdin" : options.capture_name, shown_name, unopened_name,
                             state);
    if (state.satellites_found == 0) wimbrell::quit_with_error("No $GPALM Messages found in " + shown_name + " !!!");
    console::output_printf("\n\nOrbital data for %d Satellites found.\n\n", state.satellites_found);

    std::string file_name = wimbrell::yuma_file_name(state);
    run_files.add_output(file_name);
    refuse_clash();
    text::DosTextWriter output;
    if (!output.create(file_name))
        wimbrell::quit_with_error(
            text::format_text("Could not open file < %s >: %s", file_name.c_str(), std::strerror(output.error_number())));
    console::output_printf("\n\nOutput Almanac file < %s >\n\n", file_name.c_str());
    output.write(wimbrell::yuma_file_text(state));
    // A file cut short (a full disk) never replaces the old one nor is converted.
    if (!output.close())
        wimbrell::quit_with_error(text::format_text("Could not write file < %s >: %s", file_name.c_str(),
                                                    std::strerror(output.error_number())));

    console::hand_over_to_converter(wimbrell::converter_week(state), console::converter_options(options.line));
}
