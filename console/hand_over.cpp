#include "console/hand_over.h"

#include "console/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace console {
namespace {

// Set in the environment that a producer passes to the converter.
constexpr const char* hand_over_variable = "GPS_ALMANAC_TLE_HANDED_OVER";

} // namespace

std::string converter_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path() / "kelbrin").string();
}

void hand_over_to_converter(int week) { hand_over_to_converter(week, {}); }

void hand_over_to_converter(int week, const std::vector<std::string>& options) {
    hand_over_file_to_converter(std::to_string(week), options);
}

void hand_over_file_to_converter(const std::string& last_argument, const std::vector<std::string>& options) {
    std::string path = converter_path();
    std::vector<std::string> texts{"kelbrin"};
    texts.insert(texts.end(), options.begin(), options.end());
    texts.push_back(last_argument);
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    restore();
    setenv(hand_over_variable, "1", 1);
    int reason = ENOENT;
    if (!path.empty()) {
        execv(path.c_str(), arguments.data());
        reason = errno;
    }
    std::fprintf(stderr, "Could not start the converter %s: %s\n",
                 path.empty() ? "kelbrin" : path.c_str(), std::strerror(reason));
    std::fflush(stderr);
    std::_Exit(255);
}

bool take_hand_over_mark() {
    const char* mark = std::getenv(hand_over_variable);
    bool marked = mark != nullptr && std::strcmp(mark, "1") == 0;
    unsetenv(hand_over_variable);
    return marked;
}

std::vector<std::string> converter_options(const CommandLine& line) {
    std::vector<std::string> options;
    if (line.has("fit")) options.push_back("--fit");
    if (auto output_name = line.value("output")) {
        options.push_back("-o");
        options.push_back(*output_name);
    }
    if (line.has("identify")) options.push_back("--identify");
    for (std::string_view name : {"satellites", "omm"}) {
        if (auto file = line.value(name)) {
            options.push_back("--" + std::string(name));
            options.push_back(*file);
        }
    }
    return options;
}

} // namespace console
