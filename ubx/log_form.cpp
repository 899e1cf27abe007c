#include "ubx/log_form.h"

#include "ubx/frame.h"

#include <span>

namespace ubx {

bool looks_like_ubx_log(std::string_view head) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    // A whole message with its right checksum at any sync pair: a header
    // whose stated length runs beyond the head (a stray one, or a message
    // cut by the head's end) hides none that follow it.
    FrameDecoder decoder;
    decoder.feed(bytes);
    for (std::size_t i = 0; i + header_bytes + checksum_bytes <= bytes.size(); ++i) {
        if (bytes[i] != sync_1 || bytes[i + 1] != sync_2) continue;
        std::size_t length = bytes[i + 4] | static_cast<std::size_t>(bytes[i + 5]) << 8;
        std::size_t total = header_bytes + length + checksum_bytes;
        if (length > longest_payload || total > bytes.size() - i) continue;
        if (decoder.checksum_of(i + 2, i + total - 2) == Checksum{bytes[i + total - 2], bytes[i + total - 1]})
            return true;
    }
    // Comment lines as gpsd's logs open with, then the first sentence.
    std::size_t at = 0;
    while (at < head.size() && head[at] == '#') {
        std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos) return false;
        at = end + 1;
    }
    std::string_view line = head.substr(at, 7);
    return line.size() == 7 && line[0] == '$' && line[6] == ',' && line[1] >= 'A' && line[1] <= 'Z' && line[2] >= 'A' &&
           line[2] <= 'Z';
}

bool may_open_ubx_log(std::string_view first_lines) {
    return first_lines.starts_with('#') || first_lines.find(static_cast<char>(sync_1)) != std::string_view::npos;
}

} // namespace ubx
