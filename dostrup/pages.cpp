#include "dostrup/pages.h"

#include "console/console.h"
#include "dostrup/fatal.h"
#include "gnss/almanac_page.h"
#include "text/number_text.h"

#include <cstdint>

namespace dostrup {

text::DosTextWriter output_file;

namespace {

constexpr double seconds_per_toa_unit = 4096.0;

int unsigned16(const std::uint8_t* b) { return b[0] << 8 | b[1]; }
int signed16(const std::uint8_t* b) { return static_cast<std::int16_t>(unsigned16(b)); }
int unsigned24(const std::uint8_t* b) { return b[0] << 16 | b[1] << 8 | b[2]; }
int signed24(const std::uint8_t* b) { return static_cast<std::int8_t>(b[0]) * 65536 + unsigned16(b + 1); }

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
    gnss::AlmanacPage raw;
    raw.prn = satellite_id(page);
    raw.health = b[8];
    raw.eccentricity = static_cast<std::uint32_t>(unsigned16(b + 1));
    raw.toa = b[3];
    raw.delta_i = signed16(b + 4);
    raw.omega_dot = signed16(b + 6);
    raw.sqrt_a = static_cast<std::uint32_t>(unsigned24(b + 9));
    raw.omega0 = signed24(b + 12);
    raw.omega = signed24(b + 15);
    raw.m0 = signed24(b + 18);
    // af0 and af1: eight high bits in bytes 21 and 22, three low ones in 23.
    raw.af0 = static_cast<std::int8_t>(b[21]) * 8 + ((b[23] >> 2) & 7);
    raw.af1 = static_cast<std::int8_t>(b[22]) * 8 + (b[23] >> 5);
    raw.week = almanac_week;
    return gnss::almanac_record(raw);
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
