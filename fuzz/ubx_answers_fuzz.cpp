// The receiver's answers as the downloader reads them, on any bytes: every
// frame found is read as an acknowledgement, a version, CFG-MSG rates and
// configuration items. Whatever is read says again what the frame holds: an
// item list or a version written out anew and read back is the same; a
// rate request's rates are the frame's bytes.
#include "fuzz/fuzz_support.h"
#include "ubx/configuration.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const ubx::Frame& frame : ubx::decode_all(std::span<const std::uint8_t>(data, size))) {
        if (frame.kind != ubx::Frame::Kind::message) continue;
        if (auto ack = ubx::read_acknowledgement(frame)) {
            if (ack->answered.message_class != frame.payload[0] || ack->answered.id != frame.payload[1])
                fuzz::property_failed("an acknowledgement of another message");
        }
        if (auto version = ubx::read_receiver_version(frame)) {
            auto again = ubx::read_receiver_version(ubx::decode_all(ubx::receiver_version_reply(*version))[0]);
            if (!again || again->software != version->software || again->hardware != version->hardware ||
                again->extensions != version->extensions || again->protocol != version->protocol)
                fuzz::property_failed("a version written anew reads otherwise");
            if (version->protocol < 0 || version->protocol >= 1000) fuzz::property_failed("a protocol out of range");
        }
        if (auto request = ubx::read_rate_request(frame)) {
            if (request->all_ports) {
                for (std::size_t i = 0; i < request->rates.size(); ++i)
                    if (request->rates[i] != frame.payload[2 + i]) fuzz::property_failed("rates not the frame's");
                if (ubx::read_port_rates(frame, request->message) != request->rates)
                    fuzz::property_failed("port rates differ from the request's");
            }
        }
        if (auto list = ubx::read_items(frame)) {
            auto again = ubx::read_items(ubx::decode_all(ubx::cfg_valset_ram(list->items))[0]);
            if (!again || again->items != list->items) fuzz::property_failed("items written anew read otherwise");
        }
        if (auto keys = ubx::read_item_poll(frame)) {
            auto again = ubx::read_item_poll(ubx::decode_all(ubx::cfg_valget_ram(*keys))[0]);
            if (!again || *again != *keys) fuzz::property_failed("a poll written anew reads otherwise");
        }
    }
    return 0;
}
