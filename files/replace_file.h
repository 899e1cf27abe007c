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
// A target that cannot be renamed over is held: a FIFO, a device, a file of
// several hard links, a file whose directory takes no new file (no write
// permission, no free inode), any path that leads into /proc (/dev/stdout,
// /dev/fd/N), a dangling link, and a fifth target while four new files are
// pending. Its text stays in memory and commit() opens the target once and
// writes it all; until then the target is not touched, and a discarded file
// never touches it. A regular file held this way gets its room reserved
// before its first byte is overwritten, so a full disk or a file size limit
// leaves the old content; one reached through /proc (a shell's ">> log")
// gets the text appended. A link is never renamed over when its target is
// held.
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

    // Starts writing the target. False, with error_number(), when the target
    // can be neither replaced nor written (a held target that exists and is
    // not writable, a missing one in a directory that takes no new file).
    bool open(const std::string& target);
    bool is_open() const { return open_; }
    // True when the text is held for the target itself rather than written
    // into a new file beside it.
    bool held() const { return open_ && temporary_.empty(); }
    // Path of the new file while one is being written, else empty.
    const std::string& temporary_path() const { return temporary_; }

    // Appends data. After a failed write the rest is dropped and commit()
    // fails.
    void write(std::string_view data);
    // Bytes accepted by write() since open().
    std::size_t bytes_written() const { return bytes_written_; }

    // Flushes, syncs, closes and renames the new file over the target (or
    // opens the held target and writes the text into it). False, with
    // error_number(), on any failure; the new file is then removed and the
    // old target stays as it was (a held target only as far as its writing
    // had not begun: a device or FIFO that fails mid-way keeps what it took).
    bool commit();
    // Ends without replacing anything: the new file is removed, a held
    // target is never opened.
    void discard();

    // errno of the first failure, 0 when none.
    int error_number() const { return error_; }

private:
    bool flush();
    void fail(int error_number);
    bool commit_new_file();
    bool commit_held();

    bool open_ = false;
    int fd_ = -1;            // the new file, when not held
    std::string target_;
    std::string temporary_;  // the new file, when not held
    std::string replaced_;   // the file it replaces (a link's target)
    bool append_ = false;    // a held regular file reached through /proc
    std::string buffer_;
    std::size_t bytes_written_ = 0;
    int error_ = 0;
    int slot_ = -1;          // entry in the table of pending new files
};

// True when the path, or a link on the way from it, leads through a
// directory of the proc file system (/dev/stdout, /dev/fd/1, /proc/self/fd/1).
bool leads_into_proc(const std::string& path);

// Removes every new file that has not been committed. Async-signal-safe: it
// is called on every way out of the process, signals included.
void remove_temporary_files();

} // namespace files
