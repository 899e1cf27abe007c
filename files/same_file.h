// Whether two paths name one file, so that writing the one would destroy the
// other while it is read.
#pragma once

#include <string>

namespace files {

// True when both paths exist and lead, links followed, to the same file
// (device and inode).
bool same_file(const std::string& a, const std::string& b);

} // namespace files
