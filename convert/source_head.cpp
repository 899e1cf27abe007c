#include "convert/source_head.h"

#include "text/compressed_text.h"
#include "ubx/log_form.h"

#include <algorithm>

namespace convert {
namespace {

// Enough for a RINEX header line and the SEM header lines.
constexpr std::size_t head_size = 4096;

} // namespace

std::string source_head(text::LineReader& reader) {
    if (text::looks_like_gzip(reader.head(2))) reader.decode_rest(text::gzip_decoder());
    std::string_view first_lines = reader.head_lines(2, head_size);
    return std::string(ubx::may_open_ubx_log(first_lines) ? reader.raw_head(head_size) : first_lines);
}

bool rinex_header_line(std::string_view head) {
    return head.substr(0, std::min(head.find('\n'), head.size())).find("RINEX VERSION / TYPE") != std::string_view::npos;
}

bool plausibly_yuma(std::string_view head) {
    if (head.starts_with("%PDF-") || rinex_header_line(head)) return false;
    std::size_t control = 0;
    for (char c : head) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return false;
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && byte != 0x1A) || byte == 0x7F) ++control;
    }
    return control * 20 <= head.size();
}

} // namespace convert
