// The u-blox reader on any bytes: the frames found in the stream fed in two
// pieces (cut where the first byte says) are the frames of the whole, in
// order, each within the stream and no longer than a message may be; what
// the collector builds from them holds orbits that can be (a semi-major
// axis above the Earth's surface, an eccentricity in [0, 1), reference
// times within the week) and almanac records of GPS SV IDs; the other
// systems' almanacs likewise, their weeks near the reference.
#include "fuzz/fuzz_support.h"
#include "orbit/broadcast_ephemeris.h"
#include "time/gnss_weeks.h"
#include "ubx/navigation_collector.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::vector<ubx::Frame> whole = ubx::decode_all(bytes);

    std::size_t cut = size == 0 ? 0 : data[0] * size / 256;
    ubx::FrameDecoder decoder;
    ubx::NavigationCollector collector;
    std::vector<ubx::Frame> pieces;
    decoder.feed(bytes.first(cut));
    while (auto frame = decoder.next()) pieces.push_back(*frame);
    decoder.feed(bytes.subspan(cut));
    decoder.finish();
    while (auto frame = decoder.next()) pieces.push_back(*frame);
    if (pieces.size() != whole.size()) fuzz::property_failed("a stream fed in pieces gives other frames");

    std::uint64_t last_offset = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const ubx::Frame& f = whole[i];
        if (i > 0 && f.offset <= last_offset) fuzz::property_failed("frames out of order");
        last_offset = f.offset;
        if (f.offset >= size) fuzz::property_failed("a frame beyond the stream");
        if (f.payload.size() > ubx::longest_payload) fuzz::property_failed("a payload beyond the longest");
        if (f.kind == ubx::Frame::Kind::message && f.offset + 8 + f.payload.size() > size)
            fuzz::property_failed("a message read past the stream");
        const ubx::Frame& p = pieces[i];
        if (p.kind != f.kind || p.offset != f.offset || p.payload != f.payload)
            fuzz::property_failed("a stream fed in pieces gives other frames");
        collector.take(f);
    }

    for (int week : {0, 1023, 2117, 4095}) {
        for (const gnss::KeplerianEphemeris& e : collector.ephemerides(week)) {
            // Widened within half a rollover: 1024 weeks for GPS and QZSS,
            // 4096 for Galileo, 8192 BDT weeks for BeiDou.
            int rollover = e.system == 'E' ? 4096 : e.system == 'C' ? 8192 : 1024;
            int reference = e.system == 'C' ? week - time_scale::gps_week_of_beidou_week_zero : week;
            if (std::abs(e.week - reference) > rollover / 2) fuzz::property_failed("a week not widened near the reference");
            const auto o = std::get<orbit::KeplerianOrbit>(orbit::broadcast_ephemeris(e).orbit);
            if (!(o.sqrt_a_m >= 2526 && std::isfinite(o.sqrt_a_m))) fuzz::property_failed("no orbit");
            if (!(o.eccentricity >= 0 && o.eccentricity < 1)) fuzz::property_failed("eccentricity outside [0, 1)");
            if (!(e.toe_s >= 0 && e.toe_s < 604800)) fuzz::property_failed("toe outside the week");
        }
        for (const yuma::AlmanacRecord& r : collector.gps_almanac(week))
            if (r.prn < 1 || r.prn > 32) fuzz::property_failed("an almanac record of no GPS SV ID");
        for (const gnss::KeplerianEphemeris& a : collector.almanacs(week)) {
            int reference = a.system == 'C' ? week - time_scale::gps_week_of_beidou_week_zero : week;
            if (!a.almanac || std::abs(a.week - reference) > 128) fuzz::property_failed("an almanac's week far off");
            const auto o = std::get<orbit::KeplerianOrbit>(orbit::broadcast_ephemeris(a).orbit);
            if (!(o.sqrt_a_m >= 2526 && std::isfinite(o.sqrt_a_m))) fuzz::property_failed("an almanac of no orbit");
            if (!(o.eccentricity >= 0 && o.eccentricity < 1)) fuzz::property_failed("an almanac's eccentricity");
            if (!(a.toe_s >= 0 && a.toe_s < 604800)) fuzz::property_failed("an almanac's toa outside the week");
        }
    }
    if (collector.gps_almanac_pages() > ubx::NavigationCollector::gps_almanac_page_count)
        fuzz::property_failed("more almanac pages than there are");
    return 0;
}
