// Reading a DOS text file line by line, in blocks: carriage returns are
// dropped wherever they stand, a line feed ends a line and a Ctrl-Z byte
// (0x1A) ends the file. Every reader of the suite takes its lines from here,
// with one limit on their length.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace text {

// Longest line that is read: a line of more bytes (carriage returns not
// counted, the line feed not counted) is passed over whole.
inline constexpr std::size_t line_limit = 4096;

// Turns the raw bytes of a file into its text, for a file found to be
// compressed: the line reader hands it the raw bytes already read, then asks
// it for text as it needs more.
class ByteDecoder {
public:
    virtual ~ByteDecoder() = default;
    // The raw bytes read from the file before the decoder took over.
    virtual void take_raw(std::string_view raw) = 0;
    // Up to `room` bytes of text into `to`, reading fd as needed: the count,
    // 0 at the end of the text, -1 when it fails (reason() tells why).
    virtual long decode(int fd, char* to, std::size_t room) = 0;
    virtual std::string reason() const = 0;
};

class LineReader {
public:
    enum class Next {
        line,       // line() holds the next line
        long_line,  // a line longer than line_limit has been passed over
        end,        // no more lines: end of file, Ctrl-Z, or a read error
                    // (then error_number() is not 0)
    };

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // Opens the file by find_file_any_case; false when it cannot be opened
    // or is a directory, with errno telling why.
    bool open(const std::string& name);
    // Opens the file like open(), but only when it is a regular file: the
    // name is looked at first, so that a FIFO or a device is never opened,
    // and the open itself does not wait, so that one put in the file's
    // place meanwhile is refused as well.
    enum class RegularOpen { opened, cannot_open, not_regular };
    RegularOpen open_regular(const std::string& name);
    bool is_open() const { return fd_ >= 0; }
    void close();

    Next next();

    // The file's first bytes, up to `size` (at most the buffer's), read
    // without handing out a line: carriage returns are still in them and the
    // next next() gives the first line. Only before the first next().
    std::string_view head(std::size_t size);
    // The same, read only until it holds `lines` whole lines (or `size`
    // bytes, or the end): a pipe that brings a short head is not waited on
    // for more.
    std::string_view head_lines(std::size_t lines, std::size_t size);

    // The same for a binary form: up to `size` raw bytes, read on past a
    // Ctrl-Z (which still ends the lines that next() gives) and with their
    // carriage returns. Only before the first next().
    std::string_view raw_head(std::size_t size);

    // From here on the file's bytes go through the decoder: the bytes read
    // and not yet handed out are its first input, and head() and next() see
    // its text. Only before the first next().
    void decode_rest(std::unique_ptr<ByteDecoder> decoder);

    // The file's bytes as they are, for a binary form read through the same
    // opened file: no carriage return dropped, no Ctrl-Z end, the decoder's
    // text when there is one. Each call hands out the next bytes: first those
    // read already and not handed out as lines, then one read's worth. Empty
    // at the end, or when a read failed (error_number() tells). Valid until
    // the next call; next() gives no lines once this has been called.
    std::string_view next_raw();

    // The line found by the last next(), without its line feed; valid until
    // the next call.
    std::string_view line() const { return line_; }
    // False when the text ended inside the last line handed out: no line
    // feed closed it (a file cut short, or one whose writer left it off).
    bool line_ended() const { return line_ended_; }

    // Number of the last line read or passed over, counted by line feeds
    // from 1.
    long line_number() const { return line_number_; }

    // errno of the read that failed, 0 while none did. A failed read ends
    // the lines at once: the piece of a line before it is not handed out, so
    // a reader that sees end must look here before taking it as the file's
    // end.
    int error_number() const { return error_; }
    // What error_number() means: the system's text, or the decoder's reason
    // ("unexpected end of compressed data").
    std::string error_text() const;

private:
    void adopt(int fd);
    bool fill();
    // One read of the file, or of the decoder's text, into `to`: the count,
    // 0 at the end, -1 when it failed (error_ set).
    long read_raw(char* to, std::size_t room);
    std::size_t drop_carriage_returns(std::size_t from, std::size_t to);
    Next pass_over_long_line();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<ByteDecoder> decoder_;  // none: the bytes are the text
    bool decoder_failed_ = false;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // one past the last byte read
    std::size_t raw_end_ = 0;  // one past the last raw byte read, a Ctrl-Z's cut not counted
    bool at_end_ = false;    // nothing more will be read from the file
    bool holds_cr_ = false;  // the unread bytes may hold a carriage return
    bool raw_ended_ = false;   // next_raw() has met the end or a failed read
    std::string_view line_;
    bool line_ended_ = true;
    long line_number_ = 0;
    int error_ = 0;
};

} // namespace text
