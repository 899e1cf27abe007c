#include "console/hand_over.h"

#include "console/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace console {

std::string converter_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path() / "kelbrin").string();
}

void hand_over_to_converter(int week) {
    std::string path = converter_path();
    std::string week_text = std::to_string(week);
    std::fflush(nullptr);
    restore();
    int reason = ENOENT;
    if (!path.empty()) {
        char name[] = "kelbrin";
        char* arguments[] = {name, week_text.data(), nullptr};
        execv(path.c_str(), arguments);
        reason = errno;
    }
    std::fprintf(stderr, "Could not start the converter %s: %s\n",
                 path.empty() ? "kelbrin" : path.c_str(), std::strerror(reason));
    std::fflush(stderr);
    std::_Exit(255);
}

} // namespace console
