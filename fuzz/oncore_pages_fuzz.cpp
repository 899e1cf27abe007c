// The receiver's page messages as they arrive on the line: header search,
// framing and checksum, the page table, and the YUMA file decoded from it.
// The input is what the receiver sends; when it runs out the download ends
// as if a key had been pressed. Properties: no more pages than the table
// holds, each stored page is a message whose checksum was right; the YUMA
// file holds one record for each satellite page in its place, and a file
// that stops on a fatal error leaves the old one byte for byte and no new
// file behind.
#include "dostrup/pages.h"
#include "dostrup/protocol.h"
#include "receiver/serial_port.h"
#include "dostrup/tests/fatal_for_tests.h"
#include "receiver/tick.h"
#include "fuzz/fuzz_support.h"
#include "text/number_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool input_used_up() { return !receiver::serial_available(); }

// A page stored from `message` (33 bytes) somewhere in the input.
bool stored_from_input(const dostrup::AlmanacPage& page, std::string_view input) {
    for (std::size_t at = input.find("@@Cb"); at != std::string_view::npos; at = input.find("@@Cb", at + 1)) {
        if (input.size() - at < dostrup::page_message_size) break;
        const auto* m = reinterpret_cast<const std::uint8_t*>(input.data() + at);
        if (m[4] == page.subframe && m[5] == page.page && std::memcmp(m + 6, page.data, 24) == 0 &&
            dostrup::page_checksum(m) == m[30])
            return true;
    }
    return false;
}

int count_of(const std::string& text, std::string_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    receiver::tick_hook();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= receiver::ReceiveRing::size) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    receiver::receive_ring = receiver::ReceiveRing{};
    for (dostrup::AlmanacPage& page : dostrup::page_table) page = {};
    dostrup::page_count = 0;
    for (std::uint8_t b : input) receiver::ring_store(receiver::receive_ring, b);

    try {
        while (!dostrup::receive_page(input_used_up)) {
        }
    } catch (const dostrup::test::FatalError&) {
    }
    if (dostrup::page_count < 0 || dostrup::page_count > dostrup::page_table_size)
        fuzz::property_failed("page count out of the table");
    for (int i = 0; i < dostrup::page_count; ++i)
        if (!stored_from_input(dostrup::page_table[i], input)) fuzz::property_failed("a page not received whole");

    int week = dostrup::widen_receiver_week(dostrup::page_table[32].data[2], 2022);
    std::string name = text::format_text("YUMA%d.TXT", week);
    const std::string old = "old almanac\r\n";
    fuzz::write_file(name, old);
    int satellites = 0;
    for (int i = 0; i < 32; ++i) satellites += dostrup::satellite_id(dostrup::page_table[i]) == i + 1;
    std::string file;
    try {
        dostrup::YumaFileResult result = dostrup::write_yuma_file(2022);
        if (!result.written || result.file_name != name) fuzz::property_failed("YUMA file not written");
        if (!fuzz::read_file(name, file) || count_of(file, "\r\nID:") != satellites)
            fuzz::property_failed("YUMA file without one record per satellite page");
    } catch (const dostrup::test::FatalError&) {
        dostrup::output_file.discard();  // as the fatal path does
        if (!fuzz::read_file(name, file) || file != old) fuzz::property_failed("the old YUMA file was not kept");
    }
    if (!fuzz::dot_files().empty()) fuzz::property_failed("a new file left behind: " + fuzz::dot_files());
    ::unlink(name.c_str());
    return 0;
}
