/*
 * Reads the receiver's subframe output rate and sets it to 1, by CFG-MSG or by RAM-layer items,
 * keeping a frame that restores the old rate. plan_for picks from the version the subframe
 * message, the order of methods and the almanac poll. enable_subframes runs by_messages or
 * by_items, which poll the rate through UbxLink::ask, wait out the poll's acknowledgement, and
 * hand the restoring frame and the setting command to apply_change. The restoring frame becomes
 * the farewell before the rate changes, and put_back sends it later.
 */
#include "receiver/ubx_receiver.h"

#include "receiver/serial_port.h"
#include "receiver/tick.h"

#include <filesystem>

namespace receiver {
namespace {

// After a poll's reply the receiver acknowledges the poll; that
// acknowledgement is awaited this long, so that it is not taken for the
// answer to the next command.
constexpr double poll_ack_seconds = 0.5;

std::string port_item_name(std::uint32_t key) {
    switch (key) {
    case ubx::key_sfrbx_usb: return "USB";
    case ubx::key_sfrbx_uart1: return "UART1";
    case ubx::key_sfrbx_uart2: return "UART2";
    case ubx::key_sfrbx_i2c: return "I2C";
    case ubx::key_sfrbx_spi: return "SPI";
    default: return "?";
    }
}

// True only for an ACK-NAK naming id; as part of an answer test it lets a refused poll end the
// asking at once instead of after every try.
bool is_nak_of(const ubx::Frame& frame, ubx::MessageId id) {
    auto ack = ubx::read_acknowledgement(frame);
    return ack && !ack->accepted && ack->answered == id;
}

// Waits a little for the acknowledgement of a poll that was answered.
void await_poll_ack(UbxLink& link, ubx::MessageId id) {
    // Either acknowledgement naming id ends the wait; after 0.5 s it simply returns and reports
    // nothing.
    bool acknowledged = false;
    auto previous = link.on_message;
    link.on_message = [&](const ubx::Frame& f) {
        if (previous) previous(f);
        auto ack = ubx::read_acknowledgement(f);
        if (ack && ack->answered == id) acknowledged = true;
    };
    std::int64_t deadline = monotonic_now() + static_cast<std::int64_t>(poll_ack_seconds * 1e9);
    while (!acknowledged && !link.stopped() && monotonic_now() < deadline) link.wait_and_take();
    link.on_message = previous;
}

// The tries and seconds quoted match ask's defaults.
std::string no_answer_text(const std::string& asked, const UbxLink& link) {
    return "no answer from the receiver to " + asked + " (3 tries, 2 s each); what came back: " +
           link.received_since_mark().text();
}

// Sends the command that sets the rate, the put-back command standing as
// the farewell from before it goes out: without an answer the rate may
// have changed all the same, and it is put back on the way out.
EnableResult apply_change(UbxLink& link, OutputChange change, const std::vector<std::uint8_t>& command) {
    // The farewell is set before configure, so with no answer or a signal the put-back stays set;
    // only an ACK-NAK, which leaves the rate untouched, clears it. no_answer stays false when the
    // link stopped, so a signal is not reported as silence.
    EnableResult result;
    set_farewell(change.put_back);
    link.mark();
    auto accepted = link.configure(command, change.put_back_id);
    if (!accepted) {
        result.no_answer = !link.stopped();
        result.what = no_answer_text(change.asked, link);
    } else if (!*accepted) {
        set_farewell({});
        result.what = change.asked + " (ACK-NAK)";
    } else {
        result.what = change.asked + " (ACK-ACK)";
        result.change = std::move(change);
    }
    return result;
}

EnableResult by_messages(UbxLink& link, const ReceiverPlan& plan) {
    EnableResult result;
    std::string name = ubx::message_name(plan.subframes);
    link.mark();
    // A reply counts if it carries the port rates of the subframe message or is an ACK-NAK of
    // CFG-MSG; once the NAK is ruled out, the second read_port_rates below succeeds.
    auto reply = link.ask(ubx::cfg_msg_poll(plan.subframes), [&](const ubx::Frame& f) {
        return ubx::read_port_rates(f, plan.subframes).has_value() || is_nak_of(f, ubx::cfg_msg);
    });
    if (!reply) {
        result.no_answer = !link.stopped();
        result.what = no_answer_text("CFG-MSG polling the rate of " + name, link);
        return result;
    }
    if (is_nak_of(*reply, ubx::cfg_msg)) {
        result.what = "CFG-MSG polling the rate of " + name + " (ACK-NAK)";
        return result;
    }
    await_poll_ack(link, ubx::cfg_msg);
    ubx::PortRates previous = *ubx::read_port_rates(*reply, plan.subframes);
    // The put-back restores the polled rates on all ports, while the change sets only the current
    // port to 1.
    OutputChange change{plan.subframes, RateMethod::messages, ubx::cfg_msg_set_all_ports(plan.subframes, previous),
                        ubx::cfg_msg, "CFG-MSG setting the rate of " + name + " to 1 on the current port"};
    return apply_change(link, std::move(change), ubx::cfg_msg_set_current_port(plan.subframes, 1));
}

EnableResult by_items(UbxLink& link, const std::string& device) {
    EnableResult result;
    std::vector<ubx::ItemValue> previous;
    std::string ports;
    // One item at a time: a receiver refuses a poll that names a port it
    // does not have (the M10 has no UART2).
    for (std::uint32_t key : port_items_for(device)) {
        link.mark();
        std::uint32_t keys[] = {key};
        auto reply = link.ask(ubx::cfg_valget_ram(keys), [&](const ubx::Frame& f) {
            return ubx::read_items(f).has_value() || is_nak_of(f, ubx::cfg_valget);
        });
        std::string asked = "CFG-VALGET of the RXM-SFRBX rate on " + port_item_name(key);
        if (!reply) {
            result.no_answer = !link.stopped();
            result.what = no_answer_text(asked, link);
            return result;
        }
        // A refused port is skipped, while an unanswered one ends the whole method. On ttyUSB with
        // a receiver refusing UART2, previous holds only UART1 and ports reads "UART1".
        if (is_nak_of(*reply, ubx::cfg_valget)) continue;
        await_poll_ack(link, ubx::cfg_valget);
        ubx::ItemList list = *ubx::read_items(*reply);
        for (const ubx::ItemValue& item : list.items)
            if (item.key == key) {
                previous.push_back(item);
                ports += (ports.empty() ? "" : " and ") + port_item_name(key);
            }
    }
    if (previous.empty()) {
        result.what = "CFG-VALGET of the RXM-SFRBX rate (ACK-NAK on every port)";
        return result;
    }
    std::vector<ubx::ItemValue> wanted = previous;
    // The same keys with value 1, while the put-back carries the polled values.
    for (ubx::ItemValue& item : wanted) item.value = 1;
    OutputChange change{ubx::rxm_sfrbx, RateMethod::items, ubx::cfg_valset_ram(previous), ubx::cfg_valset,
                        "CFG-VALSET setting the rate of RXM-SFRBX to 1 on " + ports + " (RAM layer)"};
    return apply_change(link, std::move(change), ubx::cfg_valset_ram(wanted));
}

} // namespace

ReceiverPlan plan_for(const std::optional<ubx::ReceiverVersion>& version) {
    ReceiverPlan plan;
    // A missing version reads as protocol 0. Hardware "00040005" with protocol 0 gets rxm_sfrb and
    // CFG-MSG only, while no version gets rxm_sfrbx, CFG-MSG then items, and the almanac poll,
    // since 0 is below first_item_protocol.
    double protocol = version ? version->protocol : 0;
    bool old_hardware = version && version->hardware.rfind("0004", 0) == 0;  // u-blox 5 and 6
    if ((protocol > 0 && protocol < ubx::first_sfrbx_protocol) || (protocol == 0 && old_hardware))
        plan.subframes = ubx::rxm_sfrb;
    if (protocol >= ubx::first_item_protocol) plan.methods = {RateMethod::items, RateMethod::messages};
    else if (plan.subframes == ubx::rxm_sfrb) plan.methods = {RateMethod::messages};  // items name SFRBX only
    else plan.methods = {RateMethod::messages, RateMethod::items};
    plan.poll_almanac = protocol < ubx::first_item_protocol;
    return plan;
}

std::vector<std::uint32_t> port_items_for(const std::string& device) {
    std::error_code error;
    // canonical resolves links, so a link is judged by the name of its target; when it fails, the
    // path as given is used, and "/dev/ttyUSB0" gives UART1 and UART2.
    std::filesystem::path resolved = std::filesystem::canonical(device, error);
    std::string name = (error ? std::filesystem::path(device) : resolved).filename().string();
    if (name.rfind("ttyACM", 0) == 0) return {ubx::key_sfrbx_usb};
    return {ubx::key_sfrbx_uart1, ubx::key_sfrbx_uart2};
}

EnableResult enable_subframes(UbxLink& link, const ReceiverPlan& plan, RateMethod method, const std::string& device) {
    // device matters only to the items method, and plan only to CFG-MSG.
    return method == RateMethod::items ? by_items(link, device) : by_messages(link, plan);
}

std::optional<bool> put_back(UbxLink& link, const OutputChange& change) {
    auto accepted = link.configure(change.put_back, change.put_back_id);
    // An ACK-NAK or no answer leaves the farewell set.
    if (accepted.value_or(false)) set_farewell({});
    return accepted;
}

} // namespace receiver
