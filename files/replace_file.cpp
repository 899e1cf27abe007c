#include "files/replace_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// 0, or errno of the write that failed.
int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Makes sure a regular file can grow to `size` bytes before any of its bytes
// is overwritten: the file size limit, then the blocks themselves. 0, or the
// errno that writing would have met. File systems that cannot reserve blocks
// are written without.
int reserve_room(int fd, std::size_t size) {
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return EFBIG;
    if (size == 0) return 0;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
}

bool in_proc_directory(const std::string& path) {
    struct statfs info {};
    return ::statfs(directory_of(path).c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

} // namespace

bool leads_into_proc(const std::string& path) {
    std::string current = path;
    // The kernel's own limit on links followed in one lookup.
    for (int hop = 0; hop < 40; ++hop) {
        if (in_proc_directory(current)) return true;
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
        char link[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) return false;
        std::string next(link, static_cast<std::size_t>(n));
        current = next[0] == '/' ? next : directory_of(current) + "/" + next;
    }
    return false;
}

ReplaceFile::~ReplaceFile() { discard(); }

bool ReplaceFile::open(const std::string& target) {
    discard();
    error_ = 0;
    bytes_written_ = 0;
    buffer_.clear();
    target_ = target;
    append_ = false;
    // No name, or a folder's: nothing could ever be renamed there.
    if (target.empty() || target.back() == '/') {
        error_ = target.empty() ? ENOENT : EISDIR;
        return false;
    }

    struct stat entry {}, info {};
    bool has_entry = ::lstat(target.c_str(), &entry) == 0;
    bool exists = ::stat(target.c_str(), &info) == 0;  // a dangling link does not
    if (exists && S_ISDIR(info.st_mode)) {
        error_ = EISDIR;
        return false;
    }
    bool through_proc = leads_into_proc(target);

    // The file that is replaced: the target, or the file its link points to.
    std::string replaced = target;
    bool replaceable = !through_proc && (!has_entry || (exists && S_ISREG(info.st_mode) && info.st_nlink == 1));
    if (replaceable && S_ISLNK(entry.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved) != nullptr) replaced = resolved;
        else replaceable = false;
    }

    int new_file_error = 0;
    if (replaceable) {
        for (int slot = 0; slot < pending_slots && fd_ < 0; ++slot) {
            if (pending_used[slot]) continue;
            std::string pattern = directory_of(replaced) + "/." + name_of(replaced) + ".XXXXXX";
            if (pattern.size() >= PATH_MAX) {
                new_file_error = ENAMETOOLONG;
                break;
            }
            // The pattern becomes the new file's name in place, so a signal
            // that comes during mkstemp finds it too.
            std::memcpy(pending_path[slot], pattern.c_str(), pattern.size() + 1);
            pending_used[slot] = 1;
            fd_ = ::mkostemp(pending_path[slot], O_CLOEXEC);
            if (fd_ < 0) {
                new_file_error = errno;
                pending_used[slot] = 0;
                break;  // the directory takes no new file: the target is held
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
        open_ = true;
        return true;
    }

    // Held. A missing target would go where no new file could be made; an
    // existing one must take writing.
    if (!has_entry && new_file_error != 0) {
        error_ = new_file_error;
        return false;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        error_ = errno;
        return false;
    }
    append_ = through_proc && exists && S_ISREG(info.st_mode);
    open_ = true;
    return true;
}

void ReplaceFile::fail(int error_number) {
    if (error_ == 0) error_ = error_number;
}

void ReplaceFile::write(std::string_view data) {
    if (!open_ || error_ != 0) return;
    buffer_.append(data);
    bytes_written_ += data.size();
    if (fd_ >= 0 && buffer_.size() >= flush_size) flush();
}

bool ReplaceFile::flush() {
    fail(write_all(fd_, buffer_.data(), buffer_.size()));
    buffer_.clear();
    return error_ == 0;
}

bool ReplaceFile::commit() {
    if (!open_) {
        if (error_ == 0) error_ = EBADF;
        return false;
    }
    bool done = temporary_.empty() ? commit_held() : commit_new_file();
    if (!done) {
        discard();
        return false;
    }
    open_ = false;
    buffer_.clear();
    return true;
}

bool ReplaceFile::commit_new_file() {
    if (error_ == 0) flush();
    if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (error_ == 0 && ::rename(temporary_.c_str(), replaced_.c_str()) != 0) fail(errno);
    if (error_ != 0) return false;
    sync_directory(directory_of(replaced_));
    pending_used[slot_] = 0;
    slot_ = -1;
    temporary_.clear();
    return true;
}

// The one open of a held target. A FIFO's open waits for its reader, who
// then gets the whole text in one go.
bool ReplaceFile::commit_held() {
    if (error_ != 0) return false;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : 0);
    int fd;
    do fd = ::open(target_.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    struct stat info {};
    bool overwritten = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !append_;
    if (overwritten) fail(reserve_room(fd, buffer_.size()));
    if (error_ == 0) fail(write_all(fd, buffer_.data(), buffer_.size()));
    if (error_ == 0 && overwritten && ::ftruncate(fd, static_cast<off_t>(buffer_.size())) != 0) fail(errno);
    if (error_ == 0 && S_ISREG(info.st_mode) && ::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) fail(errno);
    return error_ == 0;
}

void ReplaceFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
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
