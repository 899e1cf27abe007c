// The gzip path of the line reader. Any bytes read as a gzip stream end
// cleanly or with one of the decoder's reasons, never with a line over the
// limit. Any text compressed here reads back as the same lines as the plain
// text does, and the same stream cut anywhere before its end is "unexpected
// end of compressed data" unless a Ctrl-Z ends the text before it.
#include "fuzz/fuzz_support.h"
#include "text/compressed_text.h"
#include "text/line_reader.h"

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::size_t limit = 1u << 20;  // the bomb limit, small for speed

struct Reading {
    std::vector<std::string> lines;  // a passed-over long line as "<long>"
    std::string error;
};

Reading read_lines(const std::string& name, bool compressed) {
    Reading r;
    text::LineReader reader;
    if (!reader.open(name)) fuzz::property_failed("cannot open the scratch file");
    if (compressed) reader.decode_rest(text::gzip_decoder(limit));
    for (;;) {
        auto next = reader.next();
        if (next == text::LineReader::Next::end) break;
        if (next == text::LineReader::Next::long_line) r.lines.emplace_back("<long>");
        else if (reader.line().size() > text::line_limit) fuzz::property_failed("a line over the limit");
        else r.lines.emplace_back(reader.line());
    }
    if (reader.error_number() != 0) r.error = reader.error_text();
    return r;
}

std::string gzip_of(const std::string& text) {
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fuzz::property_failed("deflateInit2");
    std::string out(deflateBound(&s, text.size()) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) fuzz::property_failed("deflate");
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool entered = false;
    if (!entered) fuzz::enter_scratch_directory(), entered = true;
    if (size < 2) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    if (data[0] & 1) {
        // Any bytes as a gzip stream.
        fuzz::write_file("any.gz", bytes);
        Reading r = read_lines("any.gz", true);
        if (!r.error.empty() && r.error != "unexpected end of compressed data" &&
            r.error.rfind("corrupt compressed data", 0) != 0 && r.error.rfind("more than 1 MiB", 0) != 0)
            fuzz::property_failed("an unknown reason: " + r.error);
        return 0;
    }

    // The bytes as a text: compressed, it reads as the plain text reads.
    fuzz::write_file("plain.txt", bytes);
    std::string compressed = gzip_of(bytes);
    fuzz::write_file("text.gz", compressed);
    Reading plain = read_lines("plain.txt", false);
    Reading unpacked = read_lines("text.gz", true);
    if (!unpacked.error.empty()) fuzz::property_failed("a whole stream refused: " + unpacked.error);
    if (plain.lines != unpacked.lines) fuzz::property_failed("the lines differ from the plain text's");
    // Cut before its end, the stream is a read error (a Ctrl-Z ends the text
    // before the cut is reached).
    if (bytes.find('\x1A') != std::string::npos) return 0;
    std::size_t cut = (static_cast<std::size_t>(data[1]) * compressed.size()) / 256;
    fuzz::write_file("cut.gz", compressed.substr(0, cut));
    Reading cut_reading = read_lines("cut.gz", true);
    if (cut_reading.error != "unexpected end of compressed data")
        fuzz::property_failed("a cut stream read as " + (cut_reading.error.empty() ? "complete" : cut_reading.error));
    return 0;
}
