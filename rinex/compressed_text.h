// A text file read whole, plain or gzip-compressed (zlib reads both), split
// into lines: carriage returns before a line feed are dropped, a line longer
// than the suite's line limit refuses the file.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace rinex {

// Decompressed text beyond this many bytes refuses the file (a daily mixed
// navigation file holds a few megabytes).
inline constexpr std::size_t text_size_limit = 256u << 20;

struct TextLines {
    std::vector<std::string> lines;
};

// The lines of the file, or why it cannot be read (naming the file and the
// system's reason).
std::variant<TextLines, std::string> read_text_lines(const std::string& path);

// The first bytes of the file after decompression (at most `count`); empty
// when it cannot be read.
std::string read_head(const std::string& path, std::size_t count = 256);

// The lines of a text already in memory, or why they are refused.
std::variant<TextLines, std::string> split_lines(const std::string& text);

} // namespace rinex
