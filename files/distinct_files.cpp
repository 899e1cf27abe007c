#include "files/distinct_files.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace files {
namespace {

// A missing file's place: its folder resolved (links, "." and "..") and its
// own name; the path as given when the folder cannot be resolved.
std::string place_of_missing(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (name.empty() || name == "." || name == ".." || ::realpath(folder.c_str(), resolved) == nullptr) return path;
    std::string place = resolved;
    if (place.back() != '/') place += '/';
    return place + name;
}

} // namespace

bool same_place(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    bool a_exists = ::stat(a.c_str(), &first) == 0;
    bool b_exists = ::stat(b.c_str(), &second) == 0;
    if (a_exists && b_exists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (a_exists || b_exists) return false;
    return place_of_missing(a) == place_of_missing(b);
}

std::optional<std::string> find_clash(const RunFiles& files) {
    for (std::size_t i = 0; i < files.outputs.size(); ++i) {
        const RunFile& output = files.outputs[i];
        if (output.path.empty()) continue;
        for (const RunFile& input : files.inputs)
            if (!input.path.empty() && same_place(output.path, input.path))
                return output.shown + " is the same file as " + input.shown;
        for (std::size_t j = 0; j < i; ++j)
            if (!files.outputs[j].path.empty() && same_place(output.path, files.outputs[j].path))
                return output.shown + " is the same file as " + files.outputs[j].shown;
    }
    return std::nullopt;
}

} // namespace files
