#include "omm/read.h"

#include "tle/element_set.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace omm {
namespace {

// One message's fields by name.
using Message = std::map<std::string, std::string, std::less<>>;
using Messages = std::variant<std::vector<Message>, OmmReadError>;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// --- KVN: "KEYWORD = value", each message from CCSDS_OMM_VERS on ---
Messages kvn_messages(std::string_view text) {
    std::vector<Message> messages;
    for (std::string_view line : lines_of(text)) {
        line = trimmed(line);
        if (line.empty() || line.starts_with("COMMENT")) continue;
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            return OmmReadError{static_cast<int>(messages.size()), "a line without \"=\": " + std::string(line)};
        std::string key(trimmed(line.substr(0, equals)));
        if (key == "CCSDS_OMM_VERS" || messages.empty()) messages.emplace_back();
        messages.back()[key] = std::string(trimmed(line.substr(equals + 1)));
    }
    return messages;
}

// --- XML: <NAME>value</NAME> inside each <omm> ---
std::string unescaped(std::string_view text) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (auto [entity, c] : entities)
            if (text.substr(i).starts_with(entity)) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        if (!replaced) out += text[i++];
    }
    return out;
}

Messages xml_messages(std::string_view text) {
    std::vector<Message> messages;
    std::size_t at = 0;
    while ((at = text.find("<omm", at)) != std::string_view::npos) {
        std::size_t end = text.find("</omm>", at);
        if (end == std::string_view::npos)
            return OmmReadError{static_cast<int>(messages.size() + 1), "<omm> is not closed"};
        std::string_view body = text.substr(at, end - at);
        Message message;
        for (std::size_t open = 0; (open = body.find('<', open)) != std::string_view::npos;) {
            std::size_t close = body.find('>', open);
            if (close == std::string_view::npos) break;
            std::string_view tag = body.substr(open + 1, close - open - 1);
            bool leaf = !tag.empty() && std::isupper(static_cast<unsigned char>(tag.front()));
            if (leaf && tag.ends_with('/')) {
                message[std::string(trimmed(tag.substr(0, tag.size() - 1)))] = "";
            } else if (leaf) {
                std::string closing = "</" + std::string(tag) + ">";
                std::size_t value_end = body.find(closing, close);
                if (value_end == std::string_view::npos)
                    return OmmReadError{static_cast<int>(messages.size() + 1), "<" + std::string(tag) + "> is not closed"};
                message[std::string(tag)] = unescaped(trimmed(body.substr(close + 1, value_end - close - 1)));
                close = value_end + closing.size() - 1;
            }
            open = close + 1;
        }
        messages.push_back(std::move(message));
        at = end + 6;
    }
    return messages;
}

// --- CSV: a header row of names, a row per message ---
std::vector<std::string> csv_cells(std::string_view line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cells.back() += line[++i];
            else if (c == '"') quoted = false;
            else cells.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

Messages csv_messages(std::string_view text) {
    std::vector<std::string_view> lines = lines_of(text);
    std::vector<Message> messages;
    if (lines.empty()) return messages;
    std::vector<std::string> names = csv_cells(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (trimmed(lines[i]).empty()) continue;
        std::vector<std::string> cells = csv_cells(lines[i]);
        if (cells.size() != names.size())
            return OmmReadError{static_cast<int>(messages.size() + 1),
                                "a row of " + std::to_string(cells.size()) + " cells under a header of " +
                                    std::to_string(names.size())};
        Message message;
        for (std::size_t k = 0; k < names.size(); ++k) message[names[k]] = cells[k];
        messages.push_back(std::move(message));
    }
    return messages;
}

// --- JSON: an array of flat objects of strings and numbers ---
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Messages messages() {
        std::vector<Message> out;
        skip_space();
        bool array = peek() == '[';
        if (array) ++at_;
        for (;;) {
            skip_space();
            if (array && peek() == ']') break;
            if (peek() != '{') return fail(out, "an object was expected");
            ++at_;
            Message message;
            skip_space();
            while (peek() != '}') {
                auto key = string();
                skip_space();
                if (!key || peek() != ':') return fail(out, "a \"name\": value pair was expected");
                ++at_;
                skip_space();
                auto value = peek() == '"' ? string() : bare();
                if (!value) return fail(out, "the value of " + *key + " is not a string or a number");
                message[*key] = *value;
                skip_space();
                if (peek() == ',') ++at_, skip_space();
                else if (peek() != '}') return fail(out, "\",\" or \"}\" was expected");
            }
            ++at_;
            out.push_back(std::move(message));
            skip_space();
            if (!array) break;
            if (peek() == ',') ++at_;
            else if (peek() != ']') return fail(out, "\",\" or \"]\" was expected");
        }
        return out;
    }

private:
    OmmReadError fail(const std::vector<Message>& done, std::string reason) const {
        return OmmReadError{static_cast<int>(done.size() + 1), std::move(reason)};
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skip_space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    std::optional<std::string> string() {
        if (peek() != '"') return std::nullopt;
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                char e = text_[++at_];
                if (e == 'u' && at_ + 4 < text_.size()) {
                    unsigned code = 0;
                    std::from_chars(text_.data() + at_ + 1, text_.data() + at_ + 5, code, 16);
                    out += code < 0x80 ? static_cast<char>(code) : '?';
                    at_ += 4;
                } else {
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            } else {
                out += c;
            }
        }
        return std::nullopt;
    }
    std::optional<std::string> bare() {
        std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                      text_[at_] == '-' || text_[at_] == '+'))
            ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// --- one message into a set ---
std::optional<double> number(const Message& m, std::string_view name, bool required, std::string& problem) {
    auto it = m.find(name);
    if (it == m.end() || it->second.empty()) {
        if (required) problem = std::string(name) + " is missing";
        return required ? std::nullopt : std::optional<double>(0.0);
    }
    std::string_view text = trimmed(it->second);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        problem = std::string(name) + " is not a number: " + it->second;
        return std::nullopt;
    }
    return value;
}

// "2016-03-02T16:44:31.123456" into the year and UTC day of the year.
bool read_epoch(std::string_view text, tle::ElementSet& set) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    int used = 0;
    std::string copy(trimmed(text));
    if (std::sscanf(copy.c_str(), "%4d-%2u-%2uT%2u:%2u:%lf%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        used != static_cast<int>(copy.size()))
        return false;
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok() || hour > 23 || minute > 59 || second < 0 || second >= 61 || year < 1957 || year > 2056) return false;
    auto day_number = (sys_days(date) - sys_days(std::chrono::year(year) / January / 1)).count();
    set.epoch_year = year;
    set.epoch_day = 1.0 + static_cast<double>(day_number) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return true;
}

std::optional<tle::ElementSet> set_of(const Message& m, std::string& problem) {
    tle::ElementSet set;
    auto text = [&m](std::string_view name) {
        auto it = m.find(name);
        return it == m.end() ? std::string() : it->second;
    };
    set.name = text("OBJECT_NAME");
    set.international_designator = tle::designator_of_cospar_id(text("OBJECT_ID"));
    if (!read_epoch(text("EPOCH"), set)) {
        problem = "EPOCH is not a date such as 2026-12-13T04:30:00: " + text("EPOCH");
        return std::nullopt;
    }
    std::string classification = text("CLASSIFICATION_TYPE");
    set.classification = classification.empty() ? 'U' : classification.front();
    struct Numeric {
        std::string_view name;
        double* value;
        bool required;
    } numerics[] = {
        {"MEAN_MOTION", &set.mean_motion_rev_per_day, true},
        {"ECCENTRICITY", &set.eccentricity, true},
        {"INCLINATION", &set.inclination_deg, true},
        {"RA_OF_ASC_NODE", &set.right_ascension_deg, true},
        {"ARG_OF_PERICENTER", &set.argument_of_perigee_deg, true},
        {"MEAN_ANOMALY", &set.mean_anomaly_deg, true},
        {"BSTAR", &set.bstar_per_earth_radius, false},
        {"MEAN_MOTION_DOT", &set.mean_motion_dot_rev_per_day2, false},
        {"MEAN_MOTION_DDOT", &set.mean_motion_ddot_rev_per_day3, false},
    };
    for (const Numeric& n : numerics) {
        auto value = number(m, n.name, n.required, problem);
        if (!value) return std::nullopt;
        *n.value = *value;
    }
    struct Whole {
        std::string_view name;
        long* value;
    } wholes[] = {{"NORAD_CAT_ID", &set.catalogue_number},
                  {"ELEMENT_SET_NO", &set.element_set_number},
                  {"REV_AT_EPOCH", &set.revolution_number}};
    for (const Whole& w : wholes) {
        auto value = number(m, w.name, false, problem);
        if (!value) return std::nullopt;
        *w.value = static_cast<long>(*value);
    }
    auto type = number(m, "EPHEMERIS_TYPE", false, problem);
    if (!type) return std::nullopt;
    set.ephemeris_type = static_cast<int>(*type);
    return set;
}

} // namespace

std::string OmmReadError::text() const {
    return message == 0 ? reason : "message " + std::to_string(message) + ": " + reason;
}

std::optional<Form> form_of_text(std::string_view text) {
    std::string_view start = trimmed(text.substr(0, 4096));
    if (start.starts_with("<?xml") || start.starts_with("<ndm") || start.starts_with("<omm")) return Form::xml;
    if (start.starts_with("[") || start.starts_with("{")) return Form::json;
    std::string_view first = start.substr(0, start.find('\n'));
    if (first.starts_with("CCSDS_OMM_VERS")) return Form::kvn;
    if (first.find("MEAN_MOTION") != std::string_view::npos && first.find(',') != std::string_view::npos &&
        first.find("EPOCH") != std::string_view::npos)
        return Form::csv;
    return std::nullopt;
}

std::variant<std::vector<tle::ElementSet>, OmmReadError> read_omm(std::string_view text) {
    auto form = form_of_text(text);
    if (!form) return OmmReadError{0, "not an OMM text (KVN, XML, CSV or JSON)"};
    Messages messages = *form == Form::kvn   ? kvn_messages(text)
                        : *form == Form::xml ? xml_messages(text)
                        : *form == Form::csv ? csv_messages(text)
                                             : JsonReader(text).messages();
    if (auto* error = std::get_if<OmmReadError>(&messages)) return *error;
    std::vector<tle::ElementSet> sets;
    for (const Message& m : std::get<std::vector<Message>>(messages)) {
        std::string problem;
        auto set = set_of(m, problem);
        if (!set) return OmmReadError{static_cast<int>(sets.size() + 1), problem};
        sets.push_back(std::move(*set));
    }
    return sets;
}

} // namespace omm
