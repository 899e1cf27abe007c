// DOS text files: lines written end in carriage return and line feed; on
// reading, carriage returns are dropped wherever they stand and a Ctrl-Z byte
// (0x1A) ends the file.
#pragma once

#include "files/replace_file.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace text {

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

// Writes a data file that replaces its target whole (see files::ReplaceFile):
// the old file stays as it was until close() succeeds.
class DosTextWriter {
public:
    DosTextWriter() = default;
    DosTextWriter(const DosTextWriter&) = delete;
    DosTextWriter& operator=(const DosTextWriter&) = delete;
    // A file not closed is discarded.
    ~DosTextWriter() = default;

    // Starts the file that will replace any file of exactly this name. False,
    // with error_number(), when it cannot be created.
    bool create(const std::string& name);
    bool is_open() const { return file_.is_open(); }
    // True when the text is held for the target itself (see
    // files::ReplaceFile) rather than written into a new file beside it.
    bool held() const { return file_.held(); }

    // Writes text with each "\n" stored as "\r\n".
    void write(std::string_view text);
    // Characters written since create(), line ends as written.
    std::size_t bytes_written() const { return file_.bytes_written(); }

    // Puts the file in place of the old one; false, with error_number(), when
    // a write, the flush, the sync, the close or the rename failed.
    bool close();
    // Ends writing without replacing the old file.
    void discard() { file_.discard(); }

    // errno of the first failure, 0 when none.
    int error_number() const { return file_.error_number(); }

private:
    files::ReplaceFile file_;
};

} // namespace text
