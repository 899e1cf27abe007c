#include "rinex/compressed_text.h"

#include "yuma/line_reader.h"

#include <cerrno>
#include <cstring>
#include <zlib.h>

namespace rinex {
namespace {

std::string system_reason(gzFile file, int error_number) {
    int zlib_error = Z_OK;
    const char* text = file ? gzerror(file, &zlib_error) : nullptr;
    if (zlib_error == Z_ERRNO || !text || !*text) return std::strerror(error_number);
    return text;
}

// Reads up to `limit` decompressed bytes; false with the reason on failure.
bool read_all(const std::string& path, std::size_t limit, std::string& text, std::string& why) {
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        why = "cannot open " + path + ": " + std::strerror(errno ? errno : ENOMEM);
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        std::size_t want = std::min(sizeof buffer, limit + 1 - std::min(limit + 1, text.size()));
        if (want == 0) break;
        errno = 0;
        int got = gzread(file, buffer, static_cast<unsigned>(want));
        if (got < 0) {
            why = "cannot read " + path + ": " + system_reason(file, errno);
            gzclose(file);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    gzclose(file);
    return true;
}

} // namespace

std::variant<TextLines, std::string> split_lines(const std::string& text) {
    TextLines result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        if (stop - start > yuma::line_limit)
            return "line " + std::to_string(result.lines.size() + 1) + " is longer than " +
                   std::to_string(yuma::line_limit) + " bytes";
        result.lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return result;
}

std::variant<TextLines, std::string> read_text_lines(const std::string& path) {
    std::string text, why;
    if (!read_all(path, text_size_limit, text, why)) return why;
    if (text.size() > text_size_limit)
        return path + " holds more than " + std::to_string(text_size_limit >> 20) + " MiB of text";
    auto lines = split_lines(text);
    if (auto* problem = std::get_if<std::string>(&lines)) return path + ": " + *problem;
    return lines;
}

std::string read_head(const std::string& path, std::size_t count) {
    std::string text, why;
    if (!read_all(path, count, text, why)) return {};
    if (text.size() > count) text.resize(count);
    return text;
}

} // namespace rinex
