/*
 * Writes the served sets as versioned text and reads them back strictly: any deviation from the
 * written form rejects the whole file, never just part of it. write_whole also writes the capture.
 */
#include "gnss-station/state.h"

#include "files/replace_file.h"
#include "tle/read.h"
#include "tle/write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gnss_station {
namespace {

constexpr const char* header = "gnss-station state 1";

} // namespace

std::string state_text(const std::vector<station::PublishedSet>& sets) {
    std::string text = std::string(header) + "\n";
    for (const station::PublishedSet& p : sets) {
        char head[160];
        // %.17g prints the double so that it reads back equal. An empty time becomes "-" so every
        // field stays a word for sscanf, and the source goes last because it may hold spaces.
        std::snprintf(head, sizeof head, "set %c %lld %.17g %s ", p.system, static_cast<long long>(p.fitted_unix),
                      p.rms_km, p.data_time_utc.empty() ? "-" : p.data_time_utc.c_str());
        text += head + p.source + "\n";
        tle::append_three_lines(text, p.set);
    }
    text += "end\n";
    return text;
}

std::optional<std::vector<station::PublishedSet>> read_state_text(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != header) return std::nullopt;
    std::vector<station::PublishedSet> sets;
    while (std::getline(in, line)) {
        // "end" must be the last line; anything after it marks the file as damaged.
        if (line == "end") return in.peek() == EOF ? std::optional(sets) : std::nullopt;
        station::PublishedSet p;
        char system = 0;
        long long fitted = 0;
        char data_time[64] = {};
        int used = 0;
        // A line with fewer than four fields, or one that stops before %n, is refused; %n marks
        // where the source begins, after the spaces.
        if (std::sscanf(line.c_str(), "set %c %lld %lg %63s %n", &system, &fitted, &p.rms_km, data_time, &used) < 4 ||
            used == 0)
            return std::nullopt;
        p.system = system;
        p.fitted_unix = fitted;
        p.data_time_utc = std::string(data_time) == "-" ? "" : data_time;
        p.source = line.substr(static_cast<std::size_t>(used));
        std::string lines, one;
        for (int i = 0; i < 3; ++i) {
            if (!std::getline(in, one)) return std::nullopt;
            lines += one + "\n";
        }
        auto read = tle::read_three_lines(lines);
        // A block that does not read as an element set rejects the whole file.
        if (!std::holds_alternative<tle::ElementSet>(read)) return std::nullopt;
        p.set = std::get<tle::ElementSet>(read);
        sets.push_back(std::move(p));
    }
    return std::nullopt;  // no "end": cut short
}

std::optional<std::string> write_whole(const std::string& path, const std::string& content) {
    files::ReplaceFile file;
    bool done = file.open(path);
    if (done) {
        file.write(content);
        done = file.commit();
    }
    if (done) return std::nullopt;
    // The reason is the text of the error number, when ReplaceFile kept one.
    return file.error_number() != 0 ? std::strerror(file.error_number()) : "write error";
}

std::optional<std::string> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // A read that fails partway gives nothing rather than part of the file.
    if (in.bad()) return std::nullopt;
    return out.str();
}

} // namespace gnss_station
