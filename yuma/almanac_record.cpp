#include "yuma/almanac_record.h"

#include "text/number_text.h"

namespace yuma {

std::string record_lines(const AlmanacRecord& r, RecordWriter writer) {
    std::string text;
    if (writer == RecordWriter::dostrup) {
        text += text::format_text("\n**dostrup** Week %d almanac for PRN-%02d **dostrup**\n", r.week, r.prn);
    } else {
        text += text::format_text("\n**wimbrell**   Week %d almanac for PRN-%02d   **wimbrell**\n", r.week, r.prn);
    }
    text += text::format_text("ID:                         %02d\n", r.prn);
    text += text::format_text("Health:                     %03d\n", r.health);
    if (writer == RecordWriter::dostrup) {
        text += text::format_text("Eccentricity:              % 13.10E\n", r.eccentricity);
    } else {
        text += text::format_text("Eccentricity:               %13.10E\n", r.eccentricity);
    }
    text += text::format_text("Time of Applicability(s):   %13.10E\n", r.time_of_applicability);
    text += text::format_text("Orbital Inclination(rad):   %13.10E\n", r.inclination);
    text += text::format_text("Rate of Right Ascen(r/s):  % 13.10E\n", r.rate_of_right_ascension);
    text += text::format_text("SQRT(A) (m^1/2):            %13.10E\n", r.sqrt_a);
    text += text::format_text("Right Ascen at TOA(rad):   % 13.10E\n", r.right_ascension_at_toa);
    text += text::format_text("Argument of Perigee(rad):  % 13.10E\n", r.argument_of_perigee);
    text += text::format_text("Mean Anom(rad):            % 13.10E\n", r.mean_anomaly);
    text += text::format_text("Af0(s):                    % 13.10E\n", r.af0);
    text += text::format_text("Af1(s/s):                  % 13.10E\n", r.af1);
    text += text::format_text("week:                       %03d\n", r.week);
    return text;
}

std::string week_line(int week_8bit, int clock_year, int week_10bit) {
    return text::format_text("GPS Almanac Week %d (8bit) translates in <%d> to Week %d (10bit) \n\n",
                       week_8bit, clock_year, week_10bit);
}

std::string toa_line(double toa_seconds, int toa_units) {
    return text::format_text("ToA    %.0f (secs)        %d (units)\n\n", toa_seconds, toa_units);
}

std::string active_count_line(int active_count) {
    return text::format_text("Active NAVSTAR Space Vehicles = %d\n\n", active_count);
}

std::string health_heading_line() { return "Satellite(s) with NON Zero Health Status\n"; }

std::string health_line(int prn, int health) {
    return text::format_text("PRN = %02d  Health = %3d\n", prn, health);
}

} // namespace yuma
