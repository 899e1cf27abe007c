#include "tools/almanac_source.h"

#include "text/dos_text.h"
#include "text/number_text.h"

#include <cctype>
#include <sstream>

namespace oncore {
namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

std::vector<yuma::AlmanacRecord> parse_yuma_text(const std::string& text) {
    std::vector<yuma::AlmanacRecord> records;
    yuma::AlmanacRecord current;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string label = lower(line.substr(0, colon));
        std::size_t start = label.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        label = label.substr(start);
        const char* value_text = line.c_str() + colon + 1;
        double value = text::read_real(value_text);
        if (starts_with(label, "id")) current.prn = static_cast<std::int16_t>(value);
        else if (starts_with(label, "health")) current.health = static_cast<std::int16_t>(value);
        else if (starts_with(label, "eccentricity")) current.eccentricity = value;
        else if (starts_with(label, "time of applicability")) current.time_of_applicability = value;
        else if (starts_with(label, "orbital inclination")) current.inclination = value;
        else if (starts_with(label, "rate of right ascen")) current.rate_of_right_ascension = value;
        else if (starts_with(label, "sqrt(a)")) current.sqrt_a = value;
        else if (starts_with(label, "right ascen at")) current.right_ascension_at_toa = value;
        else if (starts_with(label, "argument of perigee")) current.argument_of_perigee = value;
        else if (starts_with(label, "mean anom")) current.mean_anomaly = value;
        else if (starts_with(label, "af0")) current.af0 = value;
        else if (starts_with(label, "af1")) current.af1 = value;
        else if (starts_with(label, "week")) {
            current.week = static_cast<std::int16_t>(value);
            records.push_back(current);
            current = yuma::AlmanacRecord{};
        }
    }
    return records;
}

std::optional<std::vector<yuma::AlmanacRecord>> read_yuma_file(const std::string& path) {
    text::DosTextReader file;
    if (!file.open(path)) return std::nullopt;
    std::string text, line;
    while (file.read_line(line, 4096)) text += line;
    return parse_yuma_text(text);
}

} // namespace oncore
