#include "ubx/log_form.h"

#include "ubx/frame.h"

#include <span>

namespace ubx {

bool looks_like_ubx_log(std::string_view head) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    FrameDecoder decoder;
    decoder.feed(bytes);
    while (auto frame = decoder.next())
        if (frame->kind == Frame::Kind::message) return true;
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
