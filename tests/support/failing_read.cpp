// A read error on demand, for the end-to-end tests: loaded with LD_PRELOAD,
// it makes read() fail with EIO once a file has given FAILING_READ_AFTER
// bytes. The file is the one whose name (the last part of its path) is
// FAILING_READ_FILE; every other descriptor reads as usual.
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
        off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position >= limit) {
            errno = EIO;
            return -1;
        }
        if (static_cast<off_t>(size) > limit - position) size = static_cast<size_t>(limit - position);
    }
    return next_read(fd, buffer, size);
}
