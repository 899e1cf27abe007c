// The OMM writers: sets of any values that the converter can hand them
// (names and identifiers of printable ASCII, finite numbers, epochs of the
// years that element sets date) are written in each form, KVN, XML, CSV and
// JSON, and read back by a small reader of that form written here. Every
// field must read back to the same value: texts byte for byte, numbers to
// the same double, whole numbers exactly, the epoch to the microsecond.
#include "fuzz/fuzz_support.h"
#include "omm/fields.h"
#include "omm/writers.h"
#include "tle/element_set.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Message = std::map<std::string, std::string>;  // field name to its text as read back

const std::vector<std::string>& field_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const omm::Field& f : omm::catalogue_fields(tle::ElementSet{})) n.emplace_back(f.name);
        return n;
    }();
    return names;
}

[[noreturn]] void failed(const char* form, const std::string& what) {
    fuzz::property_failed(std::string(form) + ": " + what);
}

// KVN: "KEYWORD = value" (or "KEYWORD =" for an empty value) per line, a
// blank line between messages.
std::vector<Message> read_kvn(std::string_view text) {
    std::vector<Message> messages;
    bool open = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) failed("KVN", "a last line without its line feed");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.empty()) {
            if (!open) failed("KVN", "a blank line outside a message");
            open = false;
            continue;
        }
        if (!open) messages.emplace_back();
        open = true;
        std::size_t equals = line.find(" =");
        if (equals == std::string_view::npos) failed("KVN", "a line without \" =\"");
        std::string key(line.substr(0, equals));
        std::string_view rest = line.substr(equals + 2);
        if (!rest.empty() && rest.front() != ' ') failed("KVN", "no blank after \"=\"");
        if (!rest.empty()) rest.remove_prefix(1);
        if (!messages.back().emplace(key, rest).second) failed("KVN", "a keyword twice in a message: " + key);
    }
    if (!messages.empty() && !open) failed("KVN", "a blank line at the end");
    return messages;
}

// Whole runs of plain text are appended at once: a character at a time is
// what makes an instrumented harness slow.
std::string xml_unescaped(std::string_view text) {
    if (text.find_first_of("<>") != std::string_view::npos) failed("XML", "a bare < or > in a value");
    std::string out;
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (std::size_t i = 0; i < text.size();) {
        std::size_t amp = std::min(text.find('&', i), text.size());
        out.append(text.substr(i, amp - i));
        i = amp;
        if (i == text.size()) break;
        bool known = false;
        for (const auto& [entity, c] : entities)
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                known = true;
                break;
            }
        if (!known) failed("XML", "an unknown entity");
    }
    return out;
}

// XML: the elements of each <omm> that hold a value (<NAME>text</NAME>) or
// none (<NAME/>); the structure elements are passed over.
std::vector<Message> read_xml(std::string_view text) {
    std::vector<Message> messages;
    std::size_t i = 0;
    int depth = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        std::size_t close = text.find('>', i);
        if (close == std::string_view::npos) failed("XML", "a tag without its end");
        std::string_view tag = text.substr(i + 1, close - i - 1);
        std::size_t after = close + 1;
        if (tag.starts_with("?")) {
            i = after;
            continue;
        }
        if (tag.starts_with("/")) {
            --depth;
            i = after;
            continue;
        }
        std::string name(tag.substr(0, tag.find(' ')));
        if (name == "omm") messages.emplace_back();
        if (tag.ends_with("/")) {
            name = std::string(tag.substr(0, tag.size() - 1));
            if (messages.empty() || !messages.back().emplace(name, "").second)
                failed("XML", "an empty element outside a message or twice: " + name);
            i = after;
            continue;
        }
        static const std::string_view structure[] = {"ndm",     "omm",  "header",       "body",         "segment",
                                                     "metadata", "data", "meanElements", "tleParameters"};
        bool holds_elements = false;
        for (std::string_view s : structure) holds_elements |= s == name;
        std::size_t next = text.find('<', after);
        if (next == std::string_view::npos) failed("XML", "an element that is not closed: " + name);
        if (!holds_elements) {
            if (text.substr(next, name.size() + 3) != "</" + name + ">")
                failed("XML", "a value element not closed: " + name);
            std::string value = xml_unescaped(text.substr(after, next - after));
            if (messages.empty() || !messages.back().emplace(name, value).second)
                failed("XML", "a value outside a message or twice: " + name);
            i = next + name.size() + 3;
            continue;
        }
        ++depth;
        i = after;
    }
    if (depth != 0) failed("XML", "elements left open");
    return messages;
}

// CSV: rows ending in CR LF, cells in quotes when they hold a comma, a quote
// or a line end (quotes doubled inside).
std::vector<std::vector<std::string>> read_csv(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row;
        for (;;) {
            std::string cell;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    std::size_t quote = text.find('"', i);
                    if (quote == std::string_view::npos) failed("CSV", "a quoted cell without its end");
                    cell.append(text.substr(i, quote - i));
                    i = quote + 1;
                    if (i < text.size() && text[i] == '"') {
                        cell += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
            } else {
                std::size_t end = std::min(text.find_first_of(",\r\n", i), text.size());
                cell = text.substr(i, end - i);
                if (cell.find('"') != std::string::npos) failed("CSV", "a quote inside an unquoted cell");
                i = end;
            }
            row.push_back(std::move(cell));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) != "\r\n") failed("CSV", "a row that does not end in CR LF");
            i += 2;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Message> csv_messages(std::string_view text) {
    auto rows = read_csv(text);
    if (rows.empty() || rows[0] != field_names()) failed("CSV", "the header row is not the field names");
    std::vector<Message> messages;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() != field_names().size()) failed("CSV", "a row of another length");
        Message m;
        for (std::size_t c = 0; c < rows[r].size(); ++c) m[field_names()[c]] = rows[r][c];
        messages.push_back(std::move(m));
    }
    return messages;
}

// JSON: an array of objects whose values are strings or numbers; a number
// is kept as its text, a string unescaped and marked by a leading '"' in the
// message so that the two cannot be mistaken.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    std::vector<Message> read() {
        std::vector<Message> messages;
        expect('[');
        if (peek() == ']') {
            ++i_;
        } else {
            for (;;) {
                messages.push_back(object());
                if (peek() == ',') {
                    ++i_;
                    continue;
                }
                expect(']');
                break;
            }
        }
        skip_blanks();
        if (i_ != text_.size()) failed("JSON", "text after the array");
        return messages;
    }

private:
    void skip_blanks() {
        while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\n' || text_[i_] == '\r' || text_[i_] == '\t'))
            ++i_;
    }
    char peek() {
        skip_blanks();
        if (i_ >= text_.size()) failed("JSON", "the text ends early");
        return text_[i_];
    }
    void expect(char c) {
        if (peek() != c) failed("JSON", std::string("expected ") + c);
        ++i_;
    }
    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            std::size_t stop = text_.find_first_of("\"\\", i_);
            if (stop == std::string_view::npos) failed("JSON", "a string without its end");
            std::string_view plain = text_.substr(i_, stop - i_);
            for (char c : plain)
                if (static_cast<unsigned char>(c) < 0x20) failed("JSON", "a control character in a string");
            out.append(plain);
            i_ = stop + 1;
            if (text_[stop] == '"') return out;
            if (i_ >= text_.size()) failed("JSON", "an escape at the end");
            char e = text_[i_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned value = 0;
                if (i_ + 4 > text_.size() ||
                    std::from_chars(text_.data() + i_, text_.data() + i_ + 4, value, 16).ptr != text_.data() + i_ + 4)
                    failed("JSON", "a \\u escape without four hex digits");
                if (value > 0x7f) failed("JSON", "a \\u escape beyond ASCII");
                out += static_cast<char>(value);
                i_ += 4;
                break;
            }
            default: failed("JSON", "an unknown escape");
            }
        }
    }
    std::string number() {
        std::size_t start = i_;
        if (i_ < text_.size() && text_[i_] == '-') ++i_;
        std::size_t digits = i_;
        while (i_ < text_.size() && text_[i_] >= '0' && text_[i_] <= '9') ++i_;
        if (i_ == digits) failed("JSON", "a value that is neither string nor number");
        if (text_[digits] == '0' && i_ - digits > 1) failed("JSON", "a number with a leading zero");
        if (i_ < text_.size() && text_[i_] == '.') {
            std::size_t fraction = ++i_;
            while (i_ < text_.size() && text_[i_] >= '0' && text_[i_] <= '9') ++i_;
            if (i_ == fraction) failed("JSON", "a point without digits after it");
        }
        return std::string(text_.substr(start, i_ - start));
    }
    Message object() {
        Message m;
        expect('{');
        for (;;) {
            std::string key = string();
            expect(':');
            std::string value = peek() == '"' ? "\"" + string() : number();
            if (!m.emplace(key, value).second) failed("JSON", "a key twice: " + key);
            if (peek() == ',') {
                ++i_;
                continue;
            }
            expect('}');
            return m;
        }
    }

    std::string_view text_;
    std::size_t i_ = 0;
};

// Microseconds from 1950-01-01 of an epoch text "YYYY-MM-DDTHH:MM:SS.ffffff".
long long epoch_microseconds(const char* form, const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
    int used = 0;
    if (text.size() != 26 || std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%6u%n", &year, &month, &day, &hour,
                                         &minute, &second, &micro, &used) != 7 || used != 26)
        failed(form, "an epoch not of the form YYYY-MM-DDTHH:MM:SS.ffffff: " + text);
    using namespace std::chrono;
    year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) failed(form, "an epoch that is no date: " + text);
    long long days = (sys_days(date) - sys_days(std::chrono::year{1950} / January / 1)).count();
    return ((days * 24 + hour) * 60 + minute) * 60000000LL + second * 1000000LL + micro;
}

long long expected_microseconds(int year, double epoch_day) {
    using namespace std::chrono;
    long long days = (sys_days(std::chrono::year{year} / January / 1) - sys_days(std::chrono::year{1950} / January / 1))
                         .count();
    return days * 86400000000LL + std::llround((epoch_day - 1.0) * 86400e6);
}

double read_double(const char* form, std::string_view name, std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        failed(form, std::string(name) + " is no number: " + std::string(text));
    return value;
}

long long read_whole(const char* form, std::string_view name, std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        failed(form, std::string(name) + " is no whole number: " + std::string(text));
    return value;
}

// Each field of the message as read back against the set written; `quoted`
// for JSON, whose strings carry the leading '"' of JsonReader.
void compare(const char* form, const tle::ElementSet& set, const Message& m, bool quoted) {
    auto text = [&](const std::string& name, bool is_text) -> std::string {
        auto it = m.find(name);
        if (it == m.end()) failed(form, "no " + name);
        std::string value = it->second;
        if (quoted) {
            if (is_text != (!value.empty() && value[0] == '"')) failed(form, name + " of the wrong JSON type");
            if (is_text) value.erase(0, 1);
        }
        return value;
    };
    if (text("OBJECT_NAME", true) != set.name) failed(form, "OBJECT_NAME differs");
    if (text("OBJECT_ID", true) != tle::cospar_id_of_designator(set.international_designator)) failed(form, "OBJECT_ID differs");
    if (text("CLASSIFICATION_TYPE", true) != std::string(1, set.classification))
        failed(form, "CLASSIFICATION_TYPE differs");
    if (epoch_microseconds(form, text("EPOCH", true)) != expected_microseconds(set.epoch_year, set.epoch_day))
        failed(form, "EPOCH differs");
    const std::pair<const char*, double> reals[] = {
        {"MEAN_MOTION", set.mean_motion_rev_per_day}, {"ECCENTRICITY", set.eccentricity},
        {"INCLINATION", set.inclination_deg},         {"RA_OF_ASC_NODE", set.right_ascension_deg},
        {"ARG_OF_PERICENTER", set.argument_of_perigee_deg}, {"MEAN_ANOMALY", set.mean_anomaly_deg},
        {"BSTAR", set.bstar_per_earth_radius}, {"MEAN_MOTION_DOT", set.mean_motion_dot_rev_per_day2},
        {"MEAN_MOTION_DDOT", set.mean_motion_ddot_rev_per_day3}};
    for (const auto& [name, value] : reals)
        if (read_double(form, name, text(name, false)) != value) failed(form, std::string(name) + " differs");
    const std::pair<const char*, long long> wholes[] = {
        {"EPHEMERIS_TYPE", set.ephemeris_type}, {"NORAD_CAT_ID", set.catalogue_number},
        {"ELEMENT_SET_NO", set.element_set_number}, {"REV_AT_EPOCH", set.revolution_number}};
    for (const auto& [name, value] : wholes)
        if (read_whole(form, name, text(name, false)) != value) failed(form, std::string(name) + " differs");
}

void compare_all(const char* form, const std::vector<tle::ElementSet>& sets, const std::vector<Message>& read,
                 bool quoted = false) {
    if (read.size() != sets.size()) failed(form, "another number of messages");
    for (std::size_t k = 0; k < sets.size(); ++k) compare(form, sets[k], read[k], quoted);
}

std::string printable(FuzzedDataProvider& in, std::size_t longest) {
    std::string text = in.ConsumeRandomLengthString(longest);
    for (char& c : text) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95);
    return text;
}

// Mostly values of the sizes element sets hold; now and then any finite
// double (their fixed notation runs to hundreds of digits, which slows every
// run down).
double finite(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 15) != 0) return in.ConsumeFloatingPointInRange<double>(-1e4, 1e4);
    double value = in.ConsumeFloatingPoint<double>();
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<tle::ElementSet> sets(in.ConsumeIntegralInRange<std::size_t>(0, 2));
    for (tle::ElementSet& s : sets) {
        s.name = printable(in, 24);
        // The OBJECT_ID comes from the designator: any text after five digits.
        s.international_designator = printable(in, 12);
        s.catalogue_number = in.ConsumeIntegral<long>();
        s.classification = static_cast<char>(in.ConsumeIntegralInRange<int>(0x20, 0x7e));
        s.epoch_year = in.ConsumeIntegralInRange<int>(1957, 2056);
        s.epoch_day = in.ConsumeFloatingPointInRange<double>(1.0, 367.0);
        s.mean_motion_rev_per_day = finite(in);
        s.eccentricity = finite(in);
        s.inclination_deg = finite(in);
        s.right_ascension_deg = finite(in);
        s.argument_of_perigee_deg = finite(in);
        s.mean_anomaly_deg = finite(in);
        s.ephemeris_type = in.ConsumeIntegral<int>();
        s.element_set_number = in.ConsumeIntegral<long>();
        s.revolution_number = in.ConsumeIntegral<long>();
        s.bstar_per_earth_radius = finite(in);
        s.mean_motion_dot_rev_per_day2 = finite(in);
        s.mean_motion_ddot_rev_per_day3 = finite(in);
    }
    const omm::Origin origin{"kelbrin (fuzz)", "2026-12-13T10:00:00", ""};

    std::vector<Message> kvn = read_kvn(omm::kvn_text(sets, origin));
    compare_all("KVN", sets, kvn);
    for (const Message& m : kvn)
        if (m.at("CREATION_DATE") != origin.creation_date || m.at("REF_FRAME") != "TEME")
            failed("KVN", "a header field differs");
    std::vector<Message> xml = read_xml(omm::xml_text(sets, origin));
    compare_all("XML", sets, xml);
    compare_all("CSV", sets, csv_messages(omm::csv_text(sets)));
    compare_all("JSON", sets, JsonReader(omm::json_text(sets)).read(), true);
    // The form by the file name's extension writes the same text.
    if (omm::file_text(omm::form_of_file_name("sets.JSON"), sets, origin) != omm::json_text(sets))
        failed("JSON", "the form by name writes another text");
    return 0;
}
