#include "tools/oncore_pages.h"

#include <algorithm>
#include <cmath>

namespace oncore {
namespace {

constexpr double pi = 3.14159265358979323846;

long nearest(double value) { return std::lround(value); }

int clamp_unsigned(long value, int bits) {
    long top = (1L << bits) - 1;
    return static_cast<int>(std::clamp(value, 0L, top));
}

int clamp_signed(long value, int bits) {
    long top = (1L << (bits - 1)) - 1;
    return static_cast<int>(std::clamp(value, -top - 1, top));
}

// Two's complement wrap into `bits` bits, as a signed value.
int wrap_signed(long value, int bits) {
    long span = 1L << bits;
    long wrapped = ((value % span) + span) % span;
    if (wrapped >= span / 2) wrapped -= span;
    return static_cast<int>(wrapped);
}

int angle_units(double radians) { return wrap_signed(nearest(radians / pi / std::ldexp(1.0, -23)), 24); }

void put24(PageData& data, int at, int value) {
    auto bits = static_cast<std::uint32_t>(value);
    data[at] = static_cast<std::uint8_t>(bits >> 16);
    data[at + 1] = static_cast<std::uint8_t>(bits >> 8);
    data[at + 2] = static_cast<std::uint8_t>(bits);
}

void put16(PageData& data, int at, int value) {
    auto bits = static_cast<std::uint32_t>(value);
    data[at] = static_cast<std::uint8_t>(bits >> 8);
    data[at + 1] = static_cast<std::uint8_t>(bits);
}

constexpr std::uint8_t data_id = 0x40;  // data ID 1 in bits 7-6

} // namespace

AlmanacFields quantise(const yuma::AlmanacRecord& a) {
    AlmanacFields f;
    f.prn = a.prn & 0x3F;
    f.health = clamp_unsigned(a.health, 8);
    f.eccentricity = clamp_unsigned(nearest(a.eccentricity / std::ldexp(1.0, -21)), 16);
    f.toa = clamp_unsigned(nearest(a.time_of_applicability / 4096.0), 8);
    f.inclination_offset = clamp_signed(nearest((a.inclination / pi - 0.3) / std::ldexp(1.0, -19)), 16);
    f.omega_dot = clamp_signed(nearest(a.rate_of_right_ascension / pi / std::ldexp(1.0, -38)), 16);
    f.sqrt_a = clamp_unsigned(nearest(a.sqrt_a / std::ldexp(1.0, -11)), 24);
    f.omega0 = angle_units(a.right_ascension_at_toa);
    f.omega = angle_units(a.argument_of_perigee);
    f.mean_anomaly = angle_units(a.mean_anomaly);
    f.af0 = clamp_signed(nearest(a.af0 / std::ldexp(1.0, -20)), 11);
    f.af1 = clamp_signed(nearest(a.af1 / std::ldexp(1.0, -38)), 11);
    return f;
}

PageData satellite_page(const AlmanacFields& f) {
    PageData d{};
    d[0] = static_cast<std::uint8_t>(data_id | (f.prn & 0x3F));
    put16(d, 1, f.eccentricity);
    d[3] = static_cast<std::uint8_t>(f.toa);
    put16(d, 4, f.inclination_offset);
    put16(d, 6, f.omega_dot);
    d[8] = static_cast<std::uint8_t>(f.health);
    put24(d, 9, f.sqrt_a);
    put24(d, 12, f.omega0);
    put24(d, 15, f.omega);
    put24(d, 18, f.mean_anomaly);
    auto af0 = static_cast<std::uint32_t>(f.af0);
    auto af1 = static_cast<std::uint32_t>(f.af1);
    d[21] = static_cast<std::uint8_t>(af0 >> 3);
    d[22] = static_cast<std::uint8_t>(af1 >> 3);
    d[23] = static_cast<std::uint8_t>(((af1 & 7) << 5) | ((af0 & 7) << 2));
    return d;
}

PageData dummy_page() {
    PageData d;
    d.fill(0xAA);
    d[0] = data_id;
    return d;
}

PageData time_and_health_page(int toa_units, int week_8bit, const std::array<int, 32>& health) {
    PageData d{};
    d[0] = data_id | 51;
    d[1] = static_cast<std::uint8_t>(toa_units);
    d[2] = static_cast<std::uint8_t>(week_8bit);
    // Satellites 1 to 24, six bits each, from byte 3 on.
    for (int sv = 0; sv < 24; ++sv) {
        int value = std::min(health[sv], 63);
        for (int bit = 0; bit < 6; ++bit) {
            if (value & (1 << (5 - bit))) {
                int position = sv * 6 + bit;
                d[3 + position / 8] |= static_cast<std::uint8_t>(0x80 >> (position % 8));
            }
        }
    }
    return d;
}

PageData end_page() {
    PageData d{};
    d[0] = data_id | 63;
    return d;
}

std::uint8_t page_checksum(const Message& message) {
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < 30 && i < message.size(); ++i) sum ^= message[i];
    return sum;
}

Message page_message(int subframe, int page, const PageData& data) {
    Message m;
    m.reserve(33);
    m.insert(m.end(), {'@', '@', 'C', 'b', static_cast<std::uint8_t>(subframe), static_cast<std::uint8_t>(page)});
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(page_checksum(m));
    m.push_back('\r');
    m.push_back('\n');
    return m;
}

PageSlot page_slot(int entry) {
    static constexpr int subframe4_pages[8] = {2, 3, 4, 5, 7, 8, 9, 10};
    if (entry < 24) return {5, entry + 1};
    if (entry < 32) return {4, subframe4_pages[entry - 24]};
    if (entry == 32) return {5, 25};
    return {4, 25};
}

std::vector<Message> almanac_messages(const std::vector<yuma::AlmanacRecord>& records, int week) {
    std::array<const yuma::AlmanacRecord*, 32> by_prn{};
    for (const yuma::AlmanacRecord& r : records)
        if (r.prn >= 1 && r.prn <= 32 && by_prn[r.prn - 1] == nullptr) by_prn[r.prn - 1] = &r;
    int toa_units = records.empty() ? 0 : quantise(records.front()).toa;
    std::array<int, 32> health;
    health.fill(63);
    std::vector<Message> messages;
    for (int entry = 0; entry < 32; ++entry) {
        PageSlot slot = page_slot(entry);
        const yuma::AlmanacRecord* almanac = by_prn[entry];
        if (almanac) health[entry] = almanac->health;
        messages.push_back(page_message(slot.subframe, slot.page,
                                        almanac ? satellite_page(quantise(*almanac)) : dummy_page()));
    }
    messages.push_back(page_message(5, 25, time_and_health_page(toa_units, ((week % 256) + 256) % 256, health)));
    messages.push_back(page_message(4, 25, end_page()));
    return messages;
}

Message no_almanac_message() { return page_message(0, 0, PageData{}); }

std::vector<Message> split_recording(const std::vector<std::uint8_t>& bytes) {
    std::vector<Message> messages;
    std::size_t i = 0;
    while (i < bytes.size()) {
        bool page_here = i + 33 <= bytes.size() && bytes[i] == '@' && bytes[i + 1] == '@' && bytes[i + 2] == 'C' &&
                         bytes[i + 3] == 'b';
        if (page_here || messages.empty()) {
            std::size_t length = page_here ? 33 : 1;
            messages.emplace_back(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + length));
            i += length;
        } else {
            messages.back().push_back(bytes[i]);
            ++i;
        }
    }
    return messages;
}

} // namespace oncore
