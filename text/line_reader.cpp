#include "text/line_reader.h"

#include "text/dos_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {
namespace {

// Room for a whole line of the limit, its carriage returns and many more
// lines, so that most reads bring in thousands of lines at once.
constexpr std::size_t buffer_size = 256 * 1024;
static_assert(buffer_size > 2 * line_limit + 2);

constexpr char ctrl_z = 0x1A;

} // namespace

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& name) {
    close();
    int fd = ::open(find_file_any_case(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    adopt(fd);
    return true;
}

LineReader::RegularOpen LineReader::open_regular(const std::string& name) {
    close();
    std::string path = find_file_any_case(name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return RegularOpen::cannot_open;
    if (!S_ISREG(info.st_mode)) return RegularOpen::not_regular;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return RegularOpen::cannot_open;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return RegularOpen::not_regular;
    }
    adopt(fd);
    return RegularOpen::opened;
}

void LineReader::adopt(int fd) {
    fd_ = fd;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    begin_ = end_ = raw_end_ = 0;
    at_end_ = false;
    line_ = {};
    line_number_ = 0;
    error_ = 0;
    raw_ended_ = false;
    decoder_.reset();
    decoder_failed_ = false;
}

void LineReader::decode_rest(std::unique_ptr<ByteDecoder> decoder) {
    if (fd_ < 0) return;
    decoder->take_raw(std::string_view(buffer_.get() + begin_, std::max(end_, raw_end_) - begin_));
    decoder_ = std::move(decoder);
    begin_ = end_ = raw_end_ = 0;
    // Bytes of a stream cut by a Ctrl-Z are raw bytes, not the text's end.
    at_end_ = false;
}

std::string LineReader::error_text() const {
    if (decoder_failed_) return decoder_->reason();
    return std::strerror(error_);
}

void LineReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    at_end_ = true;
    begin_ = end_ = raw_end_ = 0;
}

// Moves the unread bytes to the front and reads more behind them. False
// when nothing more can be read.
bool LineReader::fill() {
    if (at_end_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        raw_end_ = end_;
        begin_ = 0;
    }
    if (end_ == buffer_size) return true;  // full: the caller deals with the long line
    for (;;) {
        long n = 0;
        if (decoder_) {
            n = decoder_->decode(fd_, buffer_.get() + end_, buffer_size - end_);
            if (n < 0) {
                decoder_failed_ = true;
                errno = EIO;
            }
        } else {
            n = ::read(fd_, buffer_.get() + end_, buffer_size - end_);
            if (n < 0 && errno == EINTR) continue;
        }
        if (n <= 0) {
            if (n < 0) error_ = errno;
            at_end_ = true;
            return false;
        }
        char* fresh = buffer_.get() + end_;
        raw_end_ = end_ + static_cast<std::size_t>(n);
        if (void* z = std::memchr(fresh, ctrl_z, static_cast<std::size_t>(n))) {
            n = static_cast<char*>(z) - fresh;
            at_end_ = true;
        }
        end_ += static_cast<std::size_t>(n);
        // One search per read spares the lines of an LF-only file theirs.
        holds_cr_ = std::memchr(buffer_.get(), '\r', end_) != nullptr;
        return true;
    }
}

// Removes the carriage returns of buffer bytes [from, to); returns the new end.
std::size_t LineReader::drop_carriage_returns(std::size_t from, std::size_t to) {
    char* data = buffer_.get();
    char* cr = static_cast<char*>(std::memchr(data + from, '\r', to - from));
    if (cr == nullptr) return to;
    char* out = cr;
    for (char* in = cr; in < data + to; ++in)
        if (*in != '\r') *out++ = *in;
    return static_cast<std::size_t>(out - data);
}

// Throws away the rest of a line that has outgrown the buffer, up to and
// including its line feed.
LineReader::Next LineReader::pass_over_long_line() {
    begin_ = end_;
    for (;;) {
        if (!fill()) break;
        char* data = buffer_.get();
        if (void* lf = std::memchr(data + begin_, '\n', end_ - begin_)) {
            begin_ = static_cast<std::size_t>(static_cast<char*>(lf) - data) + 1;
            break;
        }
        begin_ = end_;
    }
    ++line_number_;
    line_ = {};
    return Next::long_line;
}

LineReader::Next LineReader::next() {
    if (fd_ < 0) return Next::end;
    std::size_t searched = begin_;
    for (;;) {
        char* data = buffer_.get();
        void* lf = std::memchr(data + searched, '\n', end_ - searched);
        std::size_t line_end = lf ? static_cast<std::size_t>(static_cast<char*>(lf) - data) : end_;
        if (lf == nullptr && error_ != 0) {
            line_ = {};
            return Next::end;
        }
        if (lf != nullptr || (at_end_ && begin_ < end_)) {
            std::size_t start = begin_;
            begin_ = lf ? line_end + 1 : end_;
            line_ended_ = lf != nullptr;
            std::size_t kept_end = holds_cr_ ? drop_carriage_returns(start, line_end) : line_end;
            ++line_number_;
            if (kept_end - start > line_limit) {
                line_ = {};
                return Next::long_line;
            }
            line_ = std::string_view(data + start, kept_end - start);
            return Next::line;
        }
        if (at_end_) {
            line_ = {};
            return Next::end;
        }
        // The line goes on beyond the bytes read: bring in more.
        std::size_t done = end_ - begin_;
        if (end_ == buffer_size && begin_ == 0) {
            end_ = drop_carriage_returns(0, end_);
            if (end_ > line_limit) return pass_over_long_line();
            done = end_;
        }
        fill();
        searched = begin_ + done;
    }
}

std::string_view LineReader::head(std::size_t size) {
    if (fd_ < 0) return {};
    size = std::min(size, buffer_size);
    while (end_ - begin_ < size && fill()) {
    }
    return std::string_view(buffer_.get() + begin_, std::min(size, end_ - begin_));
}

} // namespace text

namespace text {

std::string_view LineReader::head_lines(std::size_t lines, std::size_t size) {
    if (fd_ < 0) return {};
    size = std::min(size, buffer_size);
    auto whole_lines = [this] {
        return static_cast<std::size_t>(std::count(buffer_.get() + begin_, buffer_.get() + end_, '\n'));
    };
    while (end_ - begin_ < size && whole_lines() < lines && fill()) {
    }
    return std::string_view(buffer_.get() + begin_, std::min(size, end_ - begin_));
}

} // namespace text

namespace text {

long LineReader::read_raw(char* to, std::size_t room) {
    if (error_ != 0) return -1;  // the read that failed before
    for (;;) {
        long n = 0;
        if (decoder_) {
            n = decoder_->decode(fd_, to, room);
            if (n < 0) {
                decoder_failed_ = true;
                error_ = EIO;
            }
        } else {
            n = ::read(fd_, to, room);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error_ = errno;
        }
        return n;
    }
}

std::string_view LineReader::raw_head(std::size_t size) {
    if (fd_ < 0) return {};
    size = std::min(size, buffer_size - begin_);
    for (;;) {
        std::size_t held = std::max(end_, raw_end_);
        if (held - begin_ >= size) break;
        long n = read_raw(buffer_.get() + held, begin_ + size - held);
        if (n <= 0) {
            if (n < 0) at_end_ = true;
            break;
        }
        // Bytes before any Ctrl-Z are text for next() too.
        if (end_ == held && !at_end_) {
            char* fresh = buffer_.get() + held;
            void* z = std::memchr(fresh, ctrl_z, static_cast<std::size_t>(n));
            end_ = z ? static_cast<std::size_t>(static_cast<char*>(z) - buffer_.get()) : held + static_cast<std::size_t>(n);
            if (z) at_end_ = true;
            holds_cr_ = std::memchr(buffer_.get(), '\r', end_) != nullptr;
        }
        raw_end_ = held + static_cast<std::size_t>(n);
    }
    return std::string_view(buffer_.get() + begin_, std::min(size, std::max(end_, raw_end_) - begin_));
}

std::string_view LineReader::next_raw() {
    if (fd_ < 0 || raw_ended_) return {};
    // Lines are over: only raw reads from here on.
    at_end_ = true;
    std::size_t held = std::max(end_, raw_end_);
    std::size_t from = begin_;
    begin_ = end_ = raw_end_ = 0;
    if (from < held) return std::string_view(buffer_.get() + from, held - from);
    long n = read_raw(buffer_.get(), buffer_size);
    if (n <= 0) {
        raw_ended_ = true;
        return {};
    }
    return std::string_view(buffer_.get(), static_cast<std::size_t>(n));
}

} // namespace text
