#include "convert/source_form.h"

#include "convert/source_head.h"
#include "rinex/navigation_file.h"
#include "sem/sem_text.h"
#include "sp3/precise_orbit.h"
#include "ubx/log_form.h"

namespace convert {

// A row: the form, its name, its name in the list of forms read (--help,
// the line about a file of no form), the name its summary shows, the
// reader's recogniser, what the satellite table's absence means when the
// form reads it whatever the options, and the stage of the start-up where
// its sets are made.
const std::vector<SourceForm>& source_forms() {
    using Kind = SourceForm::Kind;
    using Stage = SourceForm::Stage;
    static const std::vector<SourceForm> forms{
        {Kind::sem, "a SEM almanac", "SEM almanacs", "ALMANAC file", sem::looks_like_sem, nullptr, Stage::after_week},
        {Kind::rinex, "a RINEX navigation file", "RINEX navigation files (2.x to 4.x)", "RINEX file",
         rinex::looks_like_rinex_navigation, only_xref_names, Stage::first},
        {Kind::sp3, "an SP3 precise orbit file", "SP3 precise orbit files", "SP3 file", sp3::looks_like_precise_orbit,
         only_xref_names, Stage::first},
        {Kind::ubx_log, "a u-blox log", "u-blox logs (UBX)", "u-blox log", ubx::looks_like_ubx_log, only_xref_names,
         Stage::after_side_files},
    };
    return forms;
}

const SourceForm& yuma_form() {
    static const SourceForm form{SourceForm::Kind::yuma, "a YUMA almanac", "YUMA almanacs", "ALMANAC file", nullptr,
                                 nullptr, SourceForm::Stage::after_week};
    return form;
}

const SourceForm* recognise_source(text::LineReader& reader, std::string& head) {
    head = source_head(reader);
    for (const SourceForm& form : source_forms())
        if (form.looks_like(head)) return &form;
    return nullptr;
}

void OpenedSource::tell() {
    if (told) return;
    told = true;
    form = recognise_source(reader, head);
}

bool OpenedSource::of_no_form() const { return !form && !plausibly_yuma(head); }

std::vector<std::string_view> forms_listed() {
    std::vector<std::string_view> names{yuma_form().listed};
    for (const SourceForm& form : source_forms()) names.push_back(form.listed);
    return names;
}

std::string forms_read() {
    std::vector<std::string_view> names = forms_listed();
    std::string text = "kelbrin reads ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 < names.size() ? ", " : " and ") + std::string(names[i]);
    return text + ", each plain or gzip-compressed";
}

} // namespace convert
