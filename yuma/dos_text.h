// DOS text files: lines written end in carriage return and line feed; on
// reading, carriage returns are dropped wherever they stand and a Ctrl-Z byte
// (0x1A) ends the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace yuma {

// Input files are looked up by their exact name first and then without
// regard to case in the current directory. Returns the name to open.
std::string find_file_any_case(const std::string& name);

class DosTextReader {
public:
    DosTextReader() = default;
    DosTextReader(const DosTextReader&) = delete;
    DosTextReader& operator=(const DosTextReader&) = delete;
    ~DosTextReader();

    // Opens the file by find_file_any_case. False when it cannot be opened.
    bool open(const std::string& name);
    bool is_open() const { return file_ != nullptr; }
    void close();

    // Reads the characters up to and including the next line feed, but at
    // most max_chars of them (carriage returns not counted): a longer line
    // comes in pieces, each a line of its own. False when the file has no
    // more characters (end, Ctrl-Z or a read error).
    bool read_line(std::string& line, std::size_t max_chars);

private:
    std::FILE* file_ = nullptr;
    bool ended_ = false;
};

class DosTextWriter {
public:
    DosTextWriter() = default;
    DosTextWriter(const DosTextWriter&) = delete;
    DosTextWriter& operator=(const DosTextWriter&) = delete;
    ~DosTextWriter();

    // Creates the file under exactly this name, replacing any file of that
    // name. False when it cannot be created.
    bool create(const std::string& name);
    bool is_open() const { return file_ != nullptr; }

    // Writes text with each "\n" stored as "\r\n".
    void write(std::string_view text);

    // Closes the file; false when a write or the close failed.
    bool close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace yuma
