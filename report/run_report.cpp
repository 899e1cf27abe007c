/*
 * Builds the reports shown as a run starts and when it refuses a source or a file. Most return a
 * Report that sets a colour, adds its text and switches to the colour the next lines continue in:
 * light cyan during start-up, magenta among records, white after failures. Some return plain
 * strings, made to be passed as the text of refusal. The week prompt's own strings are constants
 * in the header.
 */
#include "report/run_report.h"

#include "report/banner.h"
#include "text/number_text.h"

namespace report {

using text::format_text;

Report title() {
    Report r;
    // The tabs and blank lines go on the output channel, so their "\n" are shown as "\r\n", while
    // the title itself is console text.
    r.colour(yellow).output("\n\t\t").text("kelbrin - converts GPS YUMA almanac to TLE file").output("\n\n\n");
    return r.colour(light_cyan);
}

Report week_prompt_hints() {
    Report r;
    // The directory line is followed by output-channel blank lines, and the report ends in white
    // for the prompt.
    r.colour(dark_grey).text("USCG almanac directory     ftp://ftp.navcen.uscg.gov/GPS/almanacs/yuma/").output("\n\n");
    r.text("File must have name form of YUMAx.TXT  where x is week number").output("\n\n");
    return r.colour(white);
}

Report form_banner(std::string_view form, std::string_view form_in_line, bool fit_said, bool identify_said) {
    Report r;
    r.text(form_banner_text(form));
    // Without either option, only the banner is shown and no colour is set.
    if (!fit_said && !identify_said) return r;
    // With fit_said alone the line reads "--fit changes nothing for <form_in_line>: its sets are
    // always fitted"; with both it names both options and "fitted and identified".
    std::string options = fit_said && identify_said ? "--fit and --identify change"
                          : fit_said                ? "--fit changes"
                                                    : "--identify changes";
    std::string always = fit_said && identify_said ? "fitted and identified" : fit_said ? "fitted" : "identified";
    r.colour(yellow).text(format_text("%s nothing for %s: its sets are always %s\r\n\r\n", options.c_str(),
                                      std::string(form_in_line).c_str(), always.c_str()));
    return r.colour(light_cyan);
}

Report side_file_notes(const std::vector<std::string>& notes) {
    Report r;
    for (const std::string& note : notes) {
        // Empty notes are skipped, and yellow is set only before the first note shown. A list of
        // only empty notes therefore gives an empty report, with no colour change at all.
        if (note.empty()) continue;
        if (r.empty()) r.colour(yellow);
        r.text(format_text("%s\r\n", note.c_str()));
    }
    if (!r.empty()) r.colour(light_cyan);
    return r;
}

Report not_an_almanac(const std::string& name, bool rinex_of_another_type, const std::string& forms_read) {
    Report r;
    // The RINEX clause is inserted before the colon only when rinex_of_another_type is set.
    r.colour(red).text(format_text("\r\n%s is no almanac or navigation file%s: %s\r\n", name.c_str(),
                                   rinex_of_another_type ? ", a RINEX file of another type" : "", forms_read.c_str()));
    return r.colour(white);
}

Report satellite_table_unread(const std::string& path, long line, const std::string& message,
                              const std::string& consequence) {
    Report r;
    r.colour(yellow);
    if (line == 0)
        r.text(format_text("Satellite table not read: %s; %s\r\n", message.c_str(), consequence.c_str()));
    else
        r.text(format_text("Satellite table %s refused, %s; %s\r\n", path.c_str(), message.c_str(),
                           consequence.c_str()));
    return r.colour(light_cyan);
}

Report ut1_series_unread(const std::string& why) {
    Report r;
    r.colour(yellow).text(format_text("\r\nThe IERS series is not read: %s\r\n", why.c_str()));
    return r.colour(magenta);
}

Report qzss_note() {
    Report r;
    r.colour(yellow).text("\r\nRecords with PRN 193..202 are QZSS satellites: their sets are written as the GPS ones");
    return r.colour(magenta);
}

Report not_in_table(const std::string& why) {
    Report r;
    r.colour(yellow).text("\r\n" + why);
    return r.colour(magenta);
}

Report read_failure(const std::string& name, const std::string& reason) {
    Report r;
    // This report ends in red; no colour piece follows its text.
    return r.colour(red).bell().text(format_text("\r\n  Could not read %s: %s\r\n", name.c_str(), reason.c_str()));
}

Report open_failure(const std::string& name, const std::string& reason) {
    Report r;
    // Unlike read_failure and write_failure, this line has no line breaks around it and returns to
    // white.
    r.colour(red).bell().text(format_text("  Could not open %s: %s", name.c_str(), reason.c_str()));
    return r.colour(white);
}

Report write_failure(const std::string& name, const std::string& reason) {
    Report r;
    return r.colour(red).bell().text(format_text("\r\n  Could not write %s: %s\r\n", name.c_str(), reason.c_str()));
}

Report left_as_it_was(const std::string& name) {
    Report r;
    return r.colour(red).text(format_text("\r\n%s has been left as it was.\r\n", name.c_str()));
}

std::string unreadable_source(const std::string& why) {
    // The reader's words pass through shown_bytes before they are put between the angle brackets.
    return "\r\n\r\n      Could not read < " + text::shown_bytes(why) + " >";
}

std::string no_form(const std::string& path, const std::string& forms_read) {
    return format_text("\r\n\r\n      < %s > is no almanac or navigation file: %s", path.c_str(), forms_read.c_str());
}

std::string no_ubx_message(const std::string& path) {
    return format_text("\r\n      No UBX message in < %s >: nothing to convert (a log of NMEA sentences only?)",
                       path.c_str());
}

std::string no_log_week(const std::string& path) {
    return format_text("\r\n      < %s > gives no GPS week (no NAV-TIMEGPS, NAV-PVT nor GPS subframe 1): give the "
                       "full week after the log's name",
                       path.c_str());
}

std::string almanac_not_opened(const std::string& name, const std::string& reason) {
    return format_text("\r\n\r\n      Could not open < %s >: %s", name.c_str(), reason.c_str());
}

Report refused(const std::string& message) {
    Report r;
    r.colour(red).bell().text(message);
    return r.colour(magenta);
}

// The bell comes before the red colour, and no colour follows the closing line. The key prompt
// appears only when keys_from_terminal is set; otherwise a single line end closes the report.
Report refusal(const std::string& text, bool keys_from_terminal) {
    Report r;
    r.bell().colour(red).text(text);
    return r.text(keys_from_terminal ? "\r\n\r\nPress any key to return to operating system...\r\n\r\n" : "\r\n");
}

} // namespace report
