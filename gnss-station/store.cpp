/*
 * Decides which receiver messages the capture keeps, and drops those older than 48 hours of data
 * time. take first dates each frame through a navigation collector. It then refuses command
 * answers, thins dating messages to one per class and id every 600 s of data time, and refuses any
 * other message whose repeat key is already kept. kept_ holds messages in the order they arrived,
 * keys_ counts their keys, and drop_old trims from the front.
 */
#include "gnss-station/store.h"

#include "time/gnss_weeks.h"

#include <cmath>

namespace gnss_station {
namespace {

constexpr std::uint8_t class_nav = 0x01, class_rxm = 0x02, class_ack = 0x05, class_cfg = 0x06, class_mon = 0x0A;
constexpr std::uint8_t id_rxm_sfrbx = 0x13, id_rxm_raw = 0x10, id_rxm_rawx = 0x15;
constexpr std::uint8_t gnss_gps = 0, gnss_qzss = 5;
// The dating collector is renewed after this many messages.
constexpr std::size_t clock_renewal = 20000;

bool dates_only(const ubx::Frame& frame) {
    return frame.message_class == class_nav ||
           (frame.message_class == class_rxm && (frame.message_id == id_rxm_raw || frame.message_id == id_rxm_rawx));
}

} // namespace

std::string repeat_key(const ubx::Frame& frame) {
    if (frame.kind != ubx::Frame::Kind::message) return {};
    if (frame.message_class == class_ack || frame.message_class == class_cfg || frame.message_class == class_mon)
        return {};
    std::string key{static_cast<char>(frame.message_class), static_cast<char>(frame.message_id)};
    const auto& p = frame.payload;
    // RXM-SFRBX: gnssId, svId, sigId, freqId, numWords, chn, version,
    // reserved, then the words; the first two LNAV words carry the time.
    if (frame.message_class == class_rxm && frame.message_id == id_rxm_sfrbx && p.size() >= 16 &&
        (p[0] == gnss_gps || p[0] == gnss_qzss)) {
        // Keeps gnssId and svId, then skips to byte 16, past the rest of the header and the first
        // two words, so the same subframe with another time of week gives the same key.
        key.append(reinterpret_cast<const char*>(p.data()), 2);
        key.append(reinterpret_cast<const char*>(p.data()) + 16, p.size() - 16);
        return key;
    }
    key.append(reinterpret_cast<const char*>(p.data()), p.size());
    return key;
}

void CaptureStore::note_time(const ubx::Frame& frame) {
    if (++clock_frames_ >= clock_renewal) {
        clock_ = ubx::NavigationCollector{};
        clock_frames_ = 0;
    }
    clock_.take(frame);
    auto time = clock_.newest_gps_time();
    if (!time) return;
    // Example: week 2117 at 0 s gives 69 weeks (2117 mod 1024) times the seconds of a week.
    double seconds = (time->week % 1024) * time_scale::seconds_per_gps_week + time->seconds_of_week;
    // The 10-bit week rolled over (once in 19.6 years): the newest starts again.
    if (!newest_ || seconds > *newest_ || seconds < *newest_ - 512 * time_scale::seconds_per_gps_week) newest_ = seconds;
}

bool CaptureStore::take(const ubx::Frame& frame) {
    note_time(frame);
    std::string key = repeat_key(frame);
    if (key.empty()) return false;
    if (dates_only(frame)) {
        if (!newest_) return false;
        auto [last, first] = last_dating_.try_emplace({frame.message_class, frame.message_id}, *newest_);
        // fabs makes a jump back in data time count too. Example: one frame per second for an hour
        // keeps those at 0, 600, ... 3000, six in all.
        if (!first && std::fabs(*newest_ - last->second) < dating_message_step_s) return false;
        last->second = *newest_;
    } else if (keys_.contains(key)) {
        return false;
    }
    std::vector<std::uint8_t> wire = ubx::encode(frame.message_class, frame.message_id, frame.payload);
    Kept kept{newest_, key, std::string(wire.begin(), wire.end())};
    // Those that came before the data gave a time take the first time given.
    if (newest_)
        for (auto it = kept_.rbegin(); it != kept_.rend() && !it->data_seconds; ++it) it->data_seconds = newest_;
    bytes_ += kept.wire.size();
    ++keys_[kept.key];
    kept_.push_back(std::move(kept));
    drop_old();
    return true;
}

void CaptureStore::drop_old() {
    if (!newest_) return;
    // Stops at the first message still inside the span, even if later ones are older.
    while (!kept_.empty() && kept_.front().data_seconds && *kept_.front().data_seconds < *newest_ - kept_span_s) {
        Kept& old = kept_.front();
        bytes_ -= old.wire.size();
        // Erasing a key at zero lets that subframe be kept again when it comes back.
        if (--keys_[old.key] == 0) keys_.erase(old.key);
        kept_.pop_front();
    }
}

void CaptureStore::take_log(const std::string& bytes) {
    auto frames = ubx::decode_all(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (const ubx::Frame& frame : frames)
        if (frame.kind == ubx::Frame::Kind::message) take(frame);
}

std::string CaptureStore::log() const {
    std::string out;
    out.reserve(bytes_);
    for (const Kept& kept : kept_) out += kept.wire;
    return out;
}

} // namespace gnss_station
