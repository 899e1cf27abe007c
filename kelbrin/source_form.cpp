// The forms of input kelbrin reads, told by the head of their text
// (convert/source_head.h). A new form is one more row of the table.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/source_head.h"
#include "rinex/navigation_file.h"
#include "sem/sem_text.h"
#include "sp3/precise_orbit.h"
#include "ubx/log_form.h"

#include <string>
#include <vector>

namespace kelbrin {

// A row: the form's name, its name in the list of forms read (--help, the
// line about a file of no form), the name its summary shows, the reader's
// recogniser, the reader (source_items.cpp), what the satellite table's
// absence means when the form reads it whatever the options, and the stage
// of the start-up where the run loop takes it. The YUMA almanac is the form
// of every text that none of these takes.
const Converter::SourceForm Converter::source_forms[] = {
    {"a SEM almanac", "SEM almanacs", "ALMANAC file", sem::looks_like_sem, &Converter::read_almanac<convert::sem_source>, nullptr,
     SourceForm::Stage::after_week},
    {"a RINEX navigation file", "RINEX navigation files (2.x to 4.x)", "RINEX file", rinex::looks_like_rinex_navigation, &Converter::read_rinex,
     only_xref_names, SourceForm::Stage::first},
    {"an SP3 precise orbit file", "SP3 precise orbit files", "SP3 file", sp3::looks_like_precise_orbit, &Converter::read_precise_orbit,
     only_xref_names, SourceForm::Stage::first},
    {"a u-blox log", "u-blox logs (UBX)", "u-blox log", ubx::looks_like_ubx_log, &Converter::read_log, only_xref_names,
     SourceForm::Stage::after_side_files},
};

const Converter::SourceForm Converter::yuma_form = {"a YUMA almanac", "YUMA almanacs", "ALMANAC file", nullptr,
                                                    &Converter::read_almanac<convert::yuma_source>, nullptr,
                                                    SourceForm::Stage::after_week};

const Converter::SourceForm* Converter::recognise_source(text::LineReader& reader, std::string& head) {
    head = convert::source_head(reader);
    for (const SourceForm& form : source_forms)
        if (form.looks_like(head)) return &form;
    return nullptr;
}

std::vector<std::string_view> Converter::forms_listed() {
    std::vector<std::string_view> names{yuma_form.listed};
    for (const SourceForm& form : source_forms) names.push_back(form.listed);
    return names;
}

std::string Converter::forms_read() {
    std::vector<std::string_view> names = forms_listed();
    std::string text = "kelbrin reads ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 < names.size() ? ", " : " and ") + std::string(names[i]);
    return text + ", each plain or gzip-compressed";
}

void Converter::recognise_almanac() {
    if (almanac_recognised_) return;
    almanac_recognised_ = true;
    almanac_form_ = recognise_source(almanac_, almanac_head_);
}

MaybeEnd Converter::run_form_at(SourceForm::Stage stage) {
    if (almanac_form_ && almanac_form_->stage == stage) return write_source(*almanac_form_);
    return std::nullopt;
}

void Converter::show_not_an_almanac() const {
    std::string what = convert::rinex_header_line(almanac_head_) ? ", a RINEX file of another type" : "";
    console::set_text_colour(console::red);
    console::console_printf("\r\n%s is no almanac or navigation file%s: %s\r\n", almanac_name_.c_str(), what.c_str(),
                            forms_read().c_str());
    console::set_text_colour(console::white);
}

} // namespace kelbrin
