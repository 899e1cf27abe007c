/*
 * Builds the reports shown when a source ends. Each function composes a Report value from colour,
 * bell and text pieces, with numbers filled in by format_text, and returns it for the program to
 * replay. cut_file_report starts from end_of_file_summary with any_record true, so a cut almanac
 * shows the same summary lines before its red reason.
 */
#include "report/end_of_file_report.h"

#include "text/number_text.h"

#include <string>

namespace report {

using text::format_text;

Report end_of_file_summary(bool any_record, int sets_written, std::string_view output_name, std::string_view source) {
    Report r;
    // Without any record the report is only the red line and a return to white; sets_written,
    // output_name and source are not shown.
    if (!any_record)
        return r.colour(red)
            .text("\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n")
            .colour(white);
    r.colour(green).text(format_text("\r\nEnd of %s reached - Output file =", std::string(source).c_str()));
    r.colour(white).text(format_text(" %s ", std::string(output_name).c_str()));
    // "with " and "satellite(s).\n" go on the output channel, so their "\n" is shown as "\r\n",
    // while the count is console text.
    r.output("with ").text(format_text("%d ", sets_written)).output("satellite(s).\n");
    return r;
}

Report identified_count(int identified, int written, const std::string& table_release) {
    Report r;
    r.text(format_text("\r\nIdentified %d of %d sets by the satellite table (%s)\r\n", identified, written,
                       table_release.c_str()));
    return r;
}

Report corrupted_file_report(std::string_view keyword) {
    Report r;
    r.bell().colour(red).text(
        format_text("Could not find <:> with <%s> in ALMANAC FILE", std::string(keyword).c_str()));
    return r.text("\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
}

Report cut_file_report(int sets_written, std::string_view output_name, const std::string& message) {
    // No source is passed, so the summary names the default "ALMANAC file".
    Report r = end_of_file_summary(true, sets_written, output_name);
    r.colour(red).bell().text(message).text("\r\n\r\nOutput data INVALID !!!");
    return r.colour(white);
}

} // namespace report
