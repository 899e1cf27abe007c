// Text files compressed with gzip (RFC 1952): told by their first two bytes
// and decompressed as they are read, through the suite's line reader, so
// that a file of any size is read in the memory of a few blocks.
#pragma once

#include "text/line_reader.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace text {

// Decompressed text beyond this many bytes ends the read with an error (a
// daily mixed navigation file holds a few megabytes; this keeps a small
// file that expands without end from running for ever).
inline constexpr std::size_t text_size_limit = 256u << 20;

// The gzip magic bytes 1F 8B (RFC 1952, section 2.3.1).
bool looks_like_gzip(std::string_view head);

// A decoder of one or more gzip members in a row; bytes after the last
// member that do not begin another are ignored, as gzip does. A stream that
// ends inside a member (a cut download, a missing 8-byte trailer) fails
// with "unexpected end of compressed data"; corrupt data with zlib's reason.
std::unique_ptr<ByteDecoder> gzip_decoder(std::size_t limit = text_size_limit);

// The lines of a text already in memory: a line feed ends a line, the
// carriage returns before it are dropped.
std::vector<std::string> lines_of(const std::string& text);

// A whole text's lines, for readers that hold them all (SP3): a line longer
// than the suite's line limit refuses the text.
struct TextLines {
    std::vector<std::string> lines;
};

// The lines of the file, plain or gzip-compressed (decompressed as they are
// read), or why it cannot be read (naming the file and the reason).
std::variant<TextLines, std::string> read_text_lines(const std::string& path);

// The lines of a text already in memory, or why they are refused.
std::variant<TextLines, std::string> split_lines(const std::string& text);

} // namespace text
