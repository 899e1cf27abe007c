#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <sanitizer/common_interface_defs.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

void enter_scratch_directory() {
    struct stat info {};
    std::string pattern = (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) ? "/dev/shm" : "/tmp";
    pattern += "/fuzz_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) property_failed("no scratch directory");
}

void write_file(const std::string& name, std::string_view bytes) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) property_failed("cannot write " + name);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) property_failed("cannot write " + name);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

bool read_file(const std::string& name, std::string& bytes) {
    bytes.clear();
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return true;
}

std::string dot_files() {
    std::string names;
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return names;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name[0] == '.') names += name + " ";
    }
    ::closedir(directory);
    return names;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Columns (counted from 1) from..to hold a number as "%N.Mf" writes it:
// leading blanks, an optional minus, digits, the point at `point`, digits.
bool fixed_field(std::string_view line, int from, int to, int point) {
    bool seen_digit = false;
    for (int column = from; column <= to; ++column) {
        char c = line[static_cast<std::size_t>(column - 1)];
        if (column == point) {
            if (c != '.') return false;
        } else if (column > point) {
            if (!is_digit(c)) return false;
        } else if (is_digit(c)) {
            seen_digit = true;
        } else if (seen_digit || (c != ' ' && c != '-')) {
            return false;
        }
    }
    return true;
}

bool digits(std::string_view line, int from, int to) {
    for (int column = from; column <= to; ++column)
        if (!is_digit(line[static_cast<std::size_t>(column - 1)])) return false;
    return true;
}

int checksum_of(std::string_view line) {
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i) {
        if (is_digit(line[i])) sum += line[i] - '0';
        else if (line[i] == '-') sum += 1;
    }
    return sum % 10;
}

} // namespace

bool element_line_valid(std::string_view line, char number) {
    if (line.size() != 69 || line[0] != number || line[1] != ' ' || !digits(line, 3, 7)) return false;
    if (!is_digit(line[68]) || line[68] - '0' != checksum_of(line)) return false;
    if (number == '1') {
        // Classification, the epoch "YYDDD.DDDDDDDD" and the fixed tail kelbrin writes.
        return (line[7] == 'U' || line[7] == 'C' || line[7] == 'S') && line[8] == ' ' && line[17] == ' ' &&
               digits(line, 19, 23) && line[23] == '.' && digits(line, 25, 32) &&
               line.substr(32, 36) == "  .00000000  00000-0  00000-0 0  000";
    }
    return line[7] == ' ' && fixed_field(line, 9, 16, 12) && line[16] == ' ' && fixed_field(line, 18, 25, 21) &&
           line[25] == ' ' && digits(line, 27, 33) && line[33] == ' ' && fixed_field(line, 35, 42, 38) &&
           line[42] == ' ' && fixed_field(line, 44, 51, 47) && line[51] == ' ' && fixed_field(line, 53, 63, 55) &&
           line[63] == ' ' && digits(line, 65, 68);
}

bool element_sets_valid(std::string_view text, std::string& why) {
    int line_number = 0;
    std::string_view lines[3];
    while (!text.empty()) {
        std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            why = "a line without CR LF at the end";
            return false;
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 2);
        lines[line_number % 3] = line;
        ++line_number;
        if (line_number % 3 != 0) continue;
        std::string_view name = lines[0];
        if (name.size() < 10 || name.substr(0, 8) != "GPS PRN=" || !digits(name, 9, static_cast<int>(name.size()))) {
            why = "name line " + std::string(name);
            return false;
        }
        if (!element_line_valid(lines[1], '1') || !element_line_valid(lines[2], '2') ||
            lines[1].substr(2, 5) != lines[2].substr(2, 5)) {
            why = "element lines\n" + std::string(lines[1]) + "\n" + std::string(lines[2]);
            return false;
        }
    }
    if (line_number % 3 != 0) {
        why = "an incomplete set at the end";
        return false;
    }
    return true;
}

void property_failed(const std::string& what) {
    // Standard error is discarded while fuzzing (-close_fd_mask); the
    // sanitizers' report channel stays.
    __sanitizer_report_error_summary(("property failed: " + what).c_str());
    std::abort();
}

} // namespace fuzz
