// The forms of input the converter reads, one row each, told by the head of
// their text (convert/source_head.h). Text that no row takes is a YUMA
// almanac. A new form is one more row; the program maps each to its reader.
#pragma once

#include "text/line_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace convert {

// Without the satellite table, what names a broadcast source's satellites.
inline constexpr const char* only_xref_names = "only KELBRIN.XRF names satellites";

struct SourceForm {
    enum class Kind { sem, rinex, sp3, ubx_log, yuma };
    Kind kind;
    std::string_view name;          // as a sentence names it: "a RINEX navigation file"
    std::string_view title() const { return name.substr(name.find(' ') + 1); }  // "RINEX navigation file"
    std::string_view listed;        // as the list of forms read names it: "SEM almanacs"
    std::string_view summary_name;  // "End of <summary_name> reached - Output file = ..."
    bool (*looks_like)(std::string_view head);  // null for the YUMA almanac: the rest
    // A form that names satellites of every system by the satellite table
    // reads it whatever the options, and this ends the yellow line when it
    // cannot be read; null: an almanac, which reads it only with --identify
    // ("the sets keep their PRN").
    const char* without_table;
    // Where in a run's start-up its sets are made.
    enum class Stage {
        first,             // the form dates its own records: no clock year, no GPS-UTC.OFF
        after_side_files,  // after the clock year and the side files, before the week prompt
        after_week,        // after the whole start-up, the week included
    };
    Stage stage;
};

// The forms told by their head, in the order they are tried.
const std::vector<SourceForm>& source_forms();
// Text that no row takes.
const SourceForm& yuma_form();

// The form of an opened input by the head of its text, a gzip stream
// decompressed first; the head (two lines, or up to 4096 raw bytes of what
// may be a u-blox log) into `head`. Null for a YUMA almanac (or no almanac).
const SourceForm* recognise_source(text::LineReader& reader, std::string& head);

// An input opened and told by its head, once: the reader stays on it for
// the run, the head with it.
struct OpenedSource {
    text::LineReader reader;
    std::string name;                  // as the user named it
    std::string head;
    const SourceForm* form = nullptr;  // null: a YUMA almanac, or no almanac
    bool told = false;
    // Its form told by its head, the first time only.
    void tell();
    // The form it is read as: its row, else the YUMA almanac.
    const SourceForm& read_as() const { return form ? *form : yuma_form(); }
    // Neither a row's form nor what may be a YUMA almanac.
    bool of_no_form() const;
};

// The forms as the list of forms read names them: "YUMA almanacs", ...
std::vector<std::string_view> forms_listed();
// "kelbrin reads YUMA almanacs, ..., each plain or gzip-compressed".
std::string forms_read();

} // namespace convert
