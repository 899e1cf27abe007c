// A read error on demand, for the end-to-end tests: loaded with LD_PRELOAD,
// it makes read() fail with EIO once a file has given FAILING_READ_AFTER
// bytes (counted by its offset, or for a device or pipe by the bytes this
// process read from it). The file is the one whose name (the last part of
// its path) is FAILING_READ_FILE; every other descriptor reads as usual.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

bool is_failing_file(int fd, const char* name) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    static ReadFunction next_read = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    const char* name = std::getenv("FAILING_READ_FILE");
    const char* after = std::getenv("FAILING_READ_AFTER");
    if (name != nullptr && after != nullptr && is_failing_file(fd, name)) {
        off_t limit = static_cast<off_t>(std::strtoll(after, nullptr, 10));
        static off_t bytes_read = 0;  // of the one device or pipe
        off_t offset = ::lseek(fd, 0, SEEK_CUR);
        bool seekable = offset >= 0;
        off_t position = seekable ? offset : bytes_read;
        if (position >= limit) {
            errno = EIO;
            return -1;
        }
        if (static_cast<off_t>(size) > limit - position) size = static_cast<size_t>(limit - position);
        ssize_t n = next_read(fd, buffer, size);
        if (!seekable && n > 0) bytes_read += n;
        return n;
    }
    return next_read(fd, buffer, size);
}
