#include "text/compressed_text.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace text {
namespace {

constexpr std::size_t input_size = 64 * 1024;

class GzipDecoder final : public ByteDecoder {
public:
    explicit GzipDecoder(std::size_t limit) : limit_(limit), input_(new unsigned char[input_size]) {
        // 16 + 15: a gzip header and trailer around the widest window.
        ok_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
        if (!ok_) reason_ = "cannot start decompression";
    }
    ~GzipDecoder() override {
        if (ok_) inflateEnd(&stream_);
    }

    void take_raw(std::string_view raw) override { raw_.assign(raw); }

    long decode(int fd, char* to, std::size_t room) override {
        if (!ok_) return -1;
        if (ended_) return 0;
        if (produced_ > limit_) return fail("more than " + std::to_string(limit_ >> 20) + " MiB of text once decompressed");
        stream_.next_out = reinterpret_cast<unsigned char*>(to);
        stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1u << 30));
        while (stream_.avail_out == room) {
            if (stream_.avail_in == 0 && !refill(fd)) {
                if (!reason_.empty()) return -1;
                // The raw bytes have ended: cleanly only between members.
                if (member_done_) {
                    ended_ = true;
                    return 0;
                }
                return fail("unexpected end of compressed data");
            }
            if (member_done_) {
                // Another member follows, or bytes that are no member: the end.
                if (stream_.next_in[0] != 0x1F || (stream_.avail_in > 1 && stream_.next_in[1] != 0x8B)) {
                    ended_ = true;
                    return 0;
                }
                inflateReset(&stream_);
                member_done_ = false;
            }
            int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                member_done_ = true;
            } else if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
                return fail(std::string("corrupt compressed data") + (stream_.msg ? std::string(": ") + stream_.msg : ""));
            }
        }
        std::size_t count = room - stream_.avail_out;
        produced_ += count;
        return static_cast<long>(count);
    }

    std::string reason() const override { return reason_; }

private:
    long fail(std::string reason) {
        reason_ = std::move(reason);
        return -1;
    }

    // More raw bytes into the input: first those the line reader read,
    // then the file's. False at the end of the file or on a read error.
    bool refill(int fd) {
        if (!raw_.empty()) {
            std::size_t n = std::min(raw_.size() - raw_used_, input_size);
            std::memcpy(input_.get(), raw_.data() + raw_used_, n);
            raw_used_ += n;
            if (raw_used_ == raw_.size()) raw_.clear(), raw_used_ = 0;
            stream_.next_in = input_.get();
            stream_.avail_in = static_cast<uInt>(n);
            return n > 0;
        }
        for (;;) {
            ssize_t n = ::read(fd, input_.get(), input_size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason_ = std::strerror(errno);
                return false;
            }
            stream_.next_in = input_.get();
            stream_.avail_in = static_cast<uInt>(n);
            return n > 0;
        }
    }

    std::size_t limit_;
    std::unique_ptr<unsigned char[]> input_;
    z_stream stream_{};
    bool ok_ = false;
    bool member_done_ = false;
    bool ended_ = false;
    std::size_t produced_ = 0;
    std::string raw_;
    std::size_t raw_used_ = 0;
    std::string reason_;
};

} // namespace

bool looks_like_gzip(std::string_view head) {
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F && static_cast<unsigned char>(head[1]) == 0x8B;
}

std::unique_ptr<ByteDecoder> gzip_decoder(std::size_t limit) { return std::make_unique<GzipDecoder>(limit); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        while (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return lines;
}

namespace {

std::string too_long(long line_number) {
    return "line " + std::to_string(line_number) + " is longer than " + std::to_string(line_limit) + " bytes";
}

} // namespace

std::variant<TextLines, std::string> split_lines(const std::string& text) {
    TextLines result{lines_of(text)};
    for (std::size_t i = 0; i < result.lines.size(); ++i)
        if (result.lines[i].size() > line_limit) return too_long(static_cast<long>(i) + 1);
    return result;
}

std::variant<TextLines, std::string> read_text_lines(const std::string& path) {
    LineReader reader;
    if (!reader.open(path)) return "cannot open " + path + ": " + std::strerror(errno);
    if (looks_like_gzip(reader.head(2))) reader.decode_rest(gzip_decoder());
    TextLines result;
    for (auto next = reader.next(); next != LineReader::Next::end; next = reader.next()) {
        if (next == LineReader::Next::long_line) return path + ": " + too_long(reader.line_number());
        result.lines.emplace_back(reader.line());
    }
    if (reader.error_number() != 0) return "cannot read " + path + ": " + reader.error_text();
    return result;
}

} // namespace text
