// The almanac pages of the simulated receiver: each satellite's almanac
// quantised into the bit layout of a GPS almanac page (words 3 to 10 of a
// subframe 4 or 5 page, parity removed), and the "@@Cb" messages that carry
// them.
#pragma once

#include "tools/almanac_source.h"

#include <array>
#include <cstdint>
#include <vector>

namespace oncore {

using PageData = std::array<std::uint8_t, 24>;
using Message = std::vector<std::uint8_t>;

// The broadcast integers of one satellite's almanac.
struct AlmanacFields {
    int prn = 0;                 // 6 bits
    int health = 0;              // 8 bits
    int eccentricity = 0;        // 16 bits, 2^-21
    int toa = 0;                 // 8 bits, 4096 s
    int inclination_offset = 0;  // 16 bits signed, 2^-19 semicircle from 0.3
    int omega_dot = 0;           // 16 bits signed, 2^-38 semicircle/s
    int sqrt_a = 0;              // 24 bits, 2^-11 m^1/2
    int omega0 = 0;              // 24 bits signed, 2^-23 semicircle
    int omega = 0;               // 24 bits signed, 2^-23 semicircle
    int mean_anomaly = 0;        // 24 bits signed, 2^-23 semicircle
    int af0 = 0;                 // 11 bits signed, 2^-20 s
    int af1 = 0;                 // 11 bits signed, 2^-38 s/s
};

// Nearest broadcast integers for an almanac given in YUMA units. Angles
// beyond the 24-bit range wrap (the same angle); other fields are clamped.
AlmanacFields quantise(const yuma::AlmanacRecord& almanac);

// The 24 data bytes of a satellite's almanac page (data ID 1).
PageData satellite_page(const AlmanacFields& fields);
// The page sent in the slot of a satellite the almanac does not hold:
// satellite ID 0 and an alternating bit pattern.
PageData dummy_page();
// Subframe 5 page 25: toa and 8-bit week, and the health of satellites
// 1 to 24 (6 bits each).
PageData time_and_health_page(int toa_units, int week_8bit, const std::array<int, 32>& health);
// Subframe 4 page 25, the last page of the almanac.
PageData end_page();

// A "@@Cb" message: header, subframe, page, data, checksum, CR LF.
Message page_message(int subframe, int page, const PageData& data);
// XOR of message positions 2 to 29 (the byte a page message carries at 30).
std::uint8_t page_checksum(const Message& message);

// Subframe and page of entry 0..33 of the almanac in the order sent:
// satellites 1..24 (subframe 5 pages 1..24), satellites 25..32 (subframe 4
// pages 2, 3, 4, 5, 7, 8, 9, 10), subframe 5 page 25, subframe 4 page 25.
struct PageSlot {
    int subframe;
    int page;
};
PageSlot page_slot(int entry);

// The 34 page messages of an almanac. The week is taken modulo 256; the
// toa is the toa of the first record.
std::vector<Message> almanac_messages(const std::vector<yuma::AlmanacRecord>& records, int week);

// A page message with subframe 0 and page 0: the receiver has no almanac.
Message no_almanac_message();

// Splits a recorded answer into messages at every "@@" that starts a 33-byte
// "@@Cb" message; other bytes stay with the message before them.
std::vector<Message> split_recording(const std::vector<std::uint8_t>& bytes);

} // namespace oncore
