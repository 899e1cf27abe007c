#include "files/replace_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// New files not yet committed, kept where a signal handler can reach them
// without allocating.
constexpr int pending_slots = 4;
char pending_path[pending_slots][PATH_MAX];
volatile sig_atomic_t pending_used[pending_slots] = {};

constexpr std::size_t flush_size = 1 << 16;

// Directory part and name part of a path ("." for a bare name).
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void sync_directory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ReplaceFile::~ReplaceFile() { discard(); }

bool ReplaceFile::open(const std::string& target) {
    discard();
    error_ = 0;
    bytes_written_ = 0;
    buffer_.clear();

    // The file that is replaced: the target, or the file its link points to.
    std::string replaced = target;
    bool exists = false;
    bool replaceable = true;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(target.c_str(), resolved) != nullptr && ::stat(resolved, &info) == 0) replaced = resolved;
            else replaceable = false;  // a dangling link: its target is made where it points
        }
        exists = true;
        if (replaceable && (!S_ISREG(info.st_mode) || info.st_nlink > 1)) replaceable = false;
    }

    if (replaceable) {
        for (int slot = 0; slot < pending_slots && fd_ < 0; ++slot) {
            if (pending_used[slot]) continue;
            std::string pattern = directory_of(replaced) + "/." + name_of(replaced) + ".XXXXXX";
            if (pattern.size() >= PATH_MAX) break;
            // The pattern becomes the new file's name in place, so a signal
            // that comes during mkstemp finds it too.
            std::memcpy(pending_path[slot], pattern.c_str(), pattern.size() + 1);
            pending_used[slot] = 1;
            fd_ = ::mkostemp(pending_path[slot], O_CLOEXEC);
            if (fd_ < 0) {
                pending_used[slot] = 0;
                break;  // the directory takes no new file: written in place
            }
            slot_ = slot;
            temporary_ = pending_path[slot];
            replaced_ = replaced;
        }
    }
    if (fd_ >= 0) {
        if (exists) {
            // chown first: it may clear set-user-ID bits that chmod sets again.
            // Where the owner cannot be given away, the group may still be.
            if (::fchown(fd_, info.st_uid, info.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), info.st_gid) != 0) {
                // Neither: the new file stays this process's own.
            }
            ::fchmod(fd_, info.st_mode & 07777);
        } else {
            ::fchmod(fd_, new_file_mode());
        }
        return true;
    }

    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

void ReplaceFile::fail(int error_number) {
    if (error_ == 0) error_ = error_number;
}

void ReplaceFile::write(std::string_view data) {
    if (fd_ < 0 || error_ != 0) return;
    buffer_.append(data);
    bytes_written_ += data.size();
    if (buffer_.size() >= flush_size) flush();
}

bool ReplaceFile::flush() {
    const char* data = buffer_.data();
    std::size_t size = buffer_.size();
    while (size > 0 && error_ == 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno != EINTR) fail(errno);
            continue;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return error_ == 0;
}

bool ReplaceFile::commit() {
    if (fd_ < 0) {
        if (error_ == 0) error_ = EBADF;
        return false;
    }
    if (error_ == 0) flush();
    struct stat info {};
    bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (error_ == 0 && regular && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!temporary_.empty()) {
        if (error_ == 0 && ::rename(temporary_.c_str(), replaced_.c_str()) != 0) fail(errno);
        if (error_ == 0) {
            sync_directory(directory_of(replaced_));
            pending_used[slot_] = 0;
            slot_ = -1;
            temporary_.clear();
        }
    }
    if (error_ != 0) {
        discard();
        return false;
    }
    return true;
}

void ReplaceFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        pending_used[slot_] = 0;
        slot_ = -1;
        temporary_.clear();
    }
}

void remove_temporary_files() {
    for (int slot = 0; slot < pending_slots; ++slot) {
        if (pending_used[slot]) ::unlink(pending_path[slot]);
    }
}

} // namespace files
