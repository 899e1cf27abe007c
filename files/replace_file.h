// A data file that replaces its target whole, or not at all.
//
// The text goes into a new file made with mkstemp beside the target (for a
// symbolic link, beside the file it points to), named like ".GPS.TLE.XXXXXX".
// commit() flushes it, syncs it to the disk and renames it over the target,
// so a reader sees either the old file or the complete new one. The new file
// keeps the permission bits of the file it replaces, and its owner and group
// where the process may set them; a file that did not exist gets 0666 less
// the umask.
//
// A target that is not a regular file (a FIFO, a device), that has more than
// one hard link, or whose directory takes no new file, is written in place;
// so is a fifth target while four new files are pending in the process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class ReplaceFile {
public:
    ReplaceFile() = default;
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;
    // An uncommitted file is discarded.
    ~ReplaceFile();

    // Starts writing the target. False, with error_number(), when neither a
    // new file nor the target itself can be opened.
    bool open(const std::string& target);
    bool is_open() const { return fd_ >= 0; }
    // True when the target itself is being written.
    bool in_place() const { return temporary_.empty(); }
    // Path of the new file while one is being written, else empty.
    const std::string& temporary_path() const { return temporary_; }

    // Appends data. After a failed write the rest is dropped and commit()
    // fails.
    void write(std::string_view data);
    // Bytes accepted by write() since open().
    std::size_t bytes_written() const { return bytes_written_; }

    // Flushes, syncs, closes and renames the new file over the target (or
    // flushes and closes the target written in place). False, with
    // error_number(), on any failure; the new file is then removed and the
    // old target stays as it was.
    bool commit();
    // Closes the file without replacing anything: the new file is removed.
    // The target written in place keeps what was written so far.
    void discard();

    // errno of the first failure, 0 when none.
    int error_number() const { return error_; }

private:
    bool flush();
    void fail(int error_number);

    int fd_ = -1;
    std::string temporary_;  // the new file, when not in place
    std::string replaced_;   // the file it replaces (a link's target)
    std::string buffer_;
    std::size_t bytes_written_ = 0;
    int error_ = 0;
    int slot_ = -1;          // entry in the table of pending new files
};

// Removes every new file that has not been committed. Async-signal-safe: it
// is called on every way out of the process, signals included.
void remove_temporary_files();

} // namespace files
