// The forms of input kelbrin reads, told by the head of their text whatever
// the file is (a regular file, a pipe, /dev/stdin, a process substitution):
// the head is read once into the line reader and stays there for the run.
// A new form is one more row of the table.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "rinex/navigation_file.h"
#include "sem/sem_text.h"
#include "text/compressed_text.h"
#include "ubx/log_form.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelbrin {
namespace {

// Enough for a RINEX header line and the SEM header lines.
constexpr std::size_t head_size = 4096;

} // namespace

// A row: the form's name, the name its summary shows, the reader's
// recogniser, the reader (source_items.cpp), what the satellite table's
// absence means when the form reads it whatever the options, and the stage
// of the start-up where the run loop takes it. The YUMA almanac is the form of every text
// that none of these takes.
const Converter::SourceForm Converter::source_forms[] = {
    {"SEM almanac", "ALMANAC file", sem::looks_like_sem, &Converter::read_almanac<convert::sem_source>, nullptr,
     SourceForm::Stage::after_week},
    {"RINEX navigation file", "RINEX file", rinex::looks_like_rinex_navigation, &Converter::read_rinex,
     only_xref_names, SourceForm::Stage::first},
    {"u-blox log", "u-blox log", ubx::looks_like_ubx_log, &Converter::read_log, only_xref_names,
     SourceForm::Stage::after_side_files},
};

const Converter::SourceForm Converter::yuma_form = {"YUMA almanac", "ALMANAC file", nullptr,
                                                    &Converter::read_almanac<convert::yuma_source>, nullptr,
                                                    SourceForm::Stage::after_week};

const Converter::SourceForm* Converter::form_of_head(std::string_view head) {
    for (const SourceForm& form : source_forms)
        if (form.looks_like(head)) return &form;
    return nullptr;
}

namespace {

bool rinex_header_line(std::string_view head) {
    return head.substr(0, std::min(head.find('\n'), head.size())).find("RINEX VERSION / TYPE") != std::string_view::npos;
}

} // namespace

// A text file is not refused by its look: only what holds a NUL byte, or
// more than one control byte in twenty (tab, line feed, carriage return,
// form feed and Ctrl-Z are text), or starts like a PDF or with a RINEX
// header line, cannot be a YUMA almanac.
bool Converter::plausibly_yuma(std::string_view head) {
    if (head.starts_with("%PDF-") || rinex_header_line(head)) return false;
    std::size_t control = 0;
    for (char c : head) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return false;
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && byte != 0x1A) || byte == 0x7F) ++control;
    }
    return control * 20 <= head.size();
}

const Converter::SourceForm* Converter::recognise_source(text::LineReader& reader, std::string& head) {
    if (text::looks_like_gzip(reader.head(2))) reader.decode_rest(text::gzip_decoder());
    // Two lines tell every text form; a pipe is not waited on for more. A
    // u-blox log is told by a whole message, after gpsd's comment lines.
    std::string_view first_lines = reader.head_lines(2, head_size);
    head.assign(ubx::may_open_ubx_log(first_lines) ? reader.raw_head(head_size) : first_lines);
    return form_of_head(head);
}

void Converter::recognise_almanac() {
    if (almanac_recognised_) return;
    almanac_recognised_ = true;
    almanac_compressed_ = text::looks_like_gzip(almanac_.head(2));
    almanac_form_ = recognise_source(almanac_, almanac_head_);
}

void Converter::run_form_at(SourceForm::Stage stage) {
    if (almanac_form_ && almanac_form_->stage == stage) write_source(*almanac_form_);
}

void Converter::show_not_an_almanac() {
    std::string what = rinex_header_line(almanac_head_) ? ", a RINEX file of another type" : "";
    console::set_text_colour(console::red);
    console::console_printf("\r\n%s is no almanac or navigation file%s: kelbrin reads YUMA and SEM almanacs and "
                            "RINEX navigation files (2.x to 4.x), and u-blox logs, each plain or gzip-compressed\r\n",
                            almanac_name_.c_str(), what.c_str());
    console::set_text_colour(console::white);
}

} // namespace kelbrin
