#include "dostrup/pages.h"

#include "console/console.h"
#include "dostrup/fatal.h"
#include "gnss/constants.h"
#include "text/number_text.h"

#include <cstdint>

namespace dostrup {

text::DosTextWriter output_file;

namespace {

constexpr double pi = gnss::gps_pi;
constexpr double two_to_minus_21 = 4.76837158203125e-07;
constexpr double two_to_minus_19 = 1.9073486328125e-06;
constexpr double two_to_minus_38 = 3.637978807091713e-12;
constexpr double two_to_minus_11 = 0.00048828125;
constexpr double two_to_minus_23 = 1.1920928955078125e-07;
constexpr double two_to_minus_20 = 9.5367431640625e-07;
constexpr double seconds_per_toa_unit = 4096.0;
constexpr double degrees_per_semicircle = 180.0;
constexpr double reference_inclination = 54.0;

int unsigned16(const std::uint8_t* b) { return b[0] << 8 | b[1]; }
int signed16(const std::uint8_t* b) { return static_cast<std::int16_t>(unsigned16(b)); }
int unsigned24(const std::uint8_t* b) { return b[0] << 16 | b[1] << 8 | b[2]; }
int signed24(const std::uint8_t* b) { return static_cast<std::int8_t>(b[0]) * 65536 + unsigned16(b + 1); }

double semicircles_to_radians(int raw, double scale) {
    return degrees_to_radians(raw * scale * degrees_per_semicircle);
}

// A summary line goes to standard output, then to the file.
void write_summary(const std::string& line) {
    console::output_write(line);
    output_file.write(line);
}

// Length of the first `lines` lines of a text.
std::size_t length_of_lines(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int n = 0; n < lines && end < text.size(); ++n) {
        std::size_t feed = text.find('\n', end);
        end = feed == std::string::npos ? text.size() : feed + 1;
    }
    return end;
}

} // namespace

double degrees_to_radians(double degrees) { return pi * degrees / 180.0; }

int widen_receiver_week(int week_8bit, int clock_year) {
    int block;  // which 256-week block the year's current weeks fall in
    if (week_8bit < 128) {
        if (clock_year <= 2002) block = 0;
        else if (clock_year <= 2006) block = 1;
        else if (clock_year <= 2011) block = 2;
        else if (clock_year <= 2016) block = 3;
        else if (clock_year <= 2021) block = 0;
        else if (clock_year <= 2026) block = 1;
        else if (clock_year <= 2031) block = 2;
        else block = 3;
    } else {
        if (clock_year <= 2004) block = 0;
        else if (clock_year <= 2009) block = 1;
        else if (clock_year <= 2014) block = 2;
        else if (clock_year <= 2019) block = 3;
        else if (clock_year <= 2024) block = 0;
        else if (clock_year <= 2029) block = 1;
        else if (clock_year <= 2033) block = 2;
        else block = 3;  // 2034..2036: upper weeks return in mid-2036 at 768
    }
    return week_8bit + 256 * block;
}

int satellite_id(const AlmanacPage& page) { return page.data[0] & 0x3F; }

yuma::AlmanacRecord decode_page(const AlmanacPage& page, int almanac_week) {
    const std::uint8_t* b = page.data;
    int af0 = static_cast<std::int8_t>(b[21]) * 8 + ((b[23] >> 2) & 7);
    int af1 = static_cast<std::int8_t>(b[22]) * 8 + (b[23] >> 5);

    yuma::AlmanacRecord r;
    r.prn = static_cast<std::int16_t>(satellite_id(page));
    r.health = b[8];
    r.eccentricity = unsigned16(b + 1) * two_to_minus_21;
    r.time_of_applicability = b[3] * seconds_per_toa_unit;
    r.inclination = degrees_to_radians(signed16(b + 4) * two_to_minus_19 * degrees_per_semicircle +
                                       reference_inclination);
    r.rate_of_right_ascension = semicircles_to_radians(signed16(b + 6), two_to_minus_38);
    r.sqrt_a = unsigned24(b + 9) * two_to_minus_11;
    r.right_ascension_at_toa = semicircles_to_radians(signed24(b + 12), two_to_minus_23);
    r.argument_of_perigee = semicircles_to_radians(signed24(b + 15), two_to_minus_23);
    r.mean_anomaly = semicircles_to_radians(signed24(b + 18), two_to_minus_23);
    r.af0 = af0 * two_to_minus_20;
    r.af1 = af1 * two_to_minus_38;
    r.week = static_cast<std::int16_t>(almanac_week);
    return r;
}

void write_yuma_record(int i, int almanac_week, int toa_units) {
    const AlmanacPage& page = page_table[i];
    if (satellite_id(page) != i + 1) return;

    std::string lines = yuma::record_lines(decode_page(page, almanac_week), yuma::RecordWriter::dostrup);
    // The empty line, header, ID, Health and Eccentricity come before the
    // toa check, so a failed check leaves them in the file.
    std::size_t head = length_of_lines(lines, 5);
    output_file.write(std::string_view(lines).substr(0, head));
    if (page.data[3] != toa_units)
        fatal_error(text::format_text("PRN %d Toa not equal to week TOA, Almanac not VALID\n", i + 1));
    output_file.write(std::string_view(lines).substr(head));
}

YumaFileResult write_yuma_file(int clock_year) {
    const AlmanacPage& reference = page_table[32];
    int toa_units = reference.data[1];
    int week_8bit = reference.data[2];

    YumaFileResult result;
    result.almanac_week = widen_receiver_week(week_8bit, clock_year);
    std::string week = yuma::week_line(week_8bit, clock_year, result.almanac_week);
    double toa_seconds = toa_units * seconds_per_toa_unit;

    result.file_name = text::format_text("YUMA%d.TXT", result.almanac_week);
    if (!output_file.create(result.file_name)) {
        result.error_number = output_file.error_number();
        return result;
    }
    result.written = true;

    std::string toa = yuma::toa_line(toa_seconds, toa_units);
    output_file.write(week);
    output_file.write(toa);
    console::output_write(week);
    console::output_write(toa);

    int active = 0;
    int unhealthy = 0;
    for (int i = 0; i < 32; ++i) {
        if (satellite_id(page_table[i]) != i + 1) continue;
        ++active;
        if (page_table[i].data[8] != 0) ++unhealthy;
    }
    write_summary(yuma::active_count_line(active));
    if (unhealthy > 0) {
        write_summary(yuma::health_heading_line());
        for (int i = 0; i < 32; ++i) {
            const AlmanacPage& page = page_table[i];
            if (satellite_id(page) == i + 1 && page.data[8] != 0)
                write_summary(yuma::health_line(satellite_id(page), page.data[8]));
        }
    }

    for (int i = 0; i < 32; ++i) write_yuma_record(i, result.almanac_week, toa_units);
    if (!output_file.close()) {
        // A full disk or a failing device: the old file stays.
        result.written = false;
        result.error_number = output_file.error_number();
    }
    return result;
}

} // namespace dostrup
