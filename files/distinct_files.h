// A run's files, inputs and outputs, checked before anything is read: no
// output may be an input (writing it would destroy what is still to be
// read) nor another output (the second write would replace the first).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace files {

struct RunFile {
    std::string path;   // as opened ("/dev/stdin" for standard input)
    std::string shown;  // how a message names it: "the input KELBRIN.XRF", "the capture on standard input"
};

struct RunFiles {
    std::vector<RunFile> inputs;
    std::vector<RunFile> outputs;

    // An input shown as "the input PATH"; an output as "the output PATH".
    void add_input(const std::string& path) { inputs.push_back({path, "the input " + path}); }
    void add_output(const std::string& path) { outputs.push_back({path, "the output " + path}); }
};

// Two paths lead to one file: both exist with the same device and inode
// (links followed), or both are missing and name the same place once their
// folders are resolved.
bool same_place(const std::string& a, const std::string& b);

// The first output that is an input or an earlier output, as one line:
// "the output X is the same file as the input Y"; nothing when all differ.
// An empty path takes part in nothing.
std::optional<std::string> find_clash(const RunFiles& files);

} // namespace files
