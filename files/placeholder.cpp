#include "files/placeholder.h"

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

// Kept where a signal handler reaches them without allocating.
char made_path[PATH_MAX];
dev_t made_device = 0;
ino_t made_inode = 0;
volatile sig_atomic_t pending = 0;

} // namespace

int check_output(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return make_placeholder(path);
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int make_placeholder(const std::string& path) {
    struct stat entry {}, target {};
    bool dangling_link =
        ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &target) != 0;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (dangling_link ? 0 : O_EXCL);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    struct stat info {};
    int status = ::fstat(fd, &info);
    ::close(fd);
    char resolved[PATH_MAX];
    if (status != 0 || ::realpath(path.c_str(), resolved) == nullptr) return 0;  // made, but not found again
    std::memcpy(made_path, resolved, std::strlen(resolved) + 1);
    made_device = info.st_dev;
    made_inode = info.st_ino;
    pending = 1;
    return 0;
}

void keep_placeholder() { pending = 0; }

void remove_placeholder() {
    if (!pending) return;
    pending = 0;
    struct stat info {};
    if (::lstat(made_path, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == made_device &&
        info.st_ino == made_inode && info.st_size == 0)
        ::unlink(made_path);
}

} // namespace files
