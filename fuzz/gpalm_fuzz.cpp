// The "$GPALM" sentence check and decoder. The input is taken once as a
// line of a capture, and once as the body of a sentence given its right
// checksum. Properties: a sentence with its right checksum is taken for
// decoding; a decoded sentence has every field of its width (PRN 1 or 2
// digits, week 1 to 4 digits up to 4095, each hex field exactly as wide as
// the ALM sentence makes it) and stores its PRN's record whole (PRN 1..32,
// finite values, week below 1024, the count of PRNs right) and a dropped one
// changes nothing; the record lines written from it are whole.
#include "fuzz/fuzz_support.h"
#include "wimbrell/gpalm_decoder.h"
#include "wimbrell/sentence_check.h"
#include "yuma/almanac_record.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool finite_record(const yuma::AlmanacRecord& r) {
    return std::isfinite(r.eccentricity) && std::isfinite(r.time_of_applicability) && std::isfinite(r.inclination) &&
           std::isfinite(r.rate_of_right_ascension) && std::isfinite(r.sqrt_a) &&
           std::isfinite(r.right_ascension_at_toa) && std::isfinite(r.argument_of_perigee) &&
           std::isfinite(r.mean_anomaly) && std::isfinite(r.af0) && std::isfinite(r.af1);
}

bool all_of_kind(std::string_view text, bool hex) {
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        bool letter = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit && !(hex && letter)) return false;
    }
    return true;
}

// Fields 3..15 of a taken sentence, split here on their own.
bool fields_of_their_width(std::string_view line) {
    static constexpr std::size_t hex_widths[] = {2, 4, 2, 4, 4, 6, 6, 6, 6, 3, 3};  // fields 5..15
    std::size_t at = 0;
    for (int field = 1; field <= 15; ++field) {
        at = line.find(',', at);
        if (at == std::string_view::npos) return false;
        ++at;
        std::string_view text = line.substr(at, line.find_first_of(",*", at) - at);
        if (field == 3 && (text.empty() || text.size() > 2 || !all_of_kind(text, false))) return false;
        if (field == 4 && (text.empty() || text.size() > 4 || !all_of_kind(text, false) ||
                           std::stoi(std::string(text)) > 4095))
            return false;
        if (field >= 5 && (text.size() != hex_widths[field - 5] || !all_of_kind(text, true))) return false;
    }
    return true;
}

void decode_and_check(std::string_view line) {
    wimbrell::GpalmState state;
    state.gpalm_week = -7;  // stands for "unchanged"
    wimbrell::GpalmState before = state;
    bool taken = wimbrell::decode_gpalm(line, state);
    if (!taken) {
        if (std::memcmp(&state.prn_present, &before.prn_present, sizeof state.prn_present) != 0 ||
            state.satellites_found != 0 || state.gpalm_week != -7)
            fuzz::property_failed("a dropped sentence changed the state");
        return;
    }
    if (!fields_of_their_width(line)) fuzz::property_failed("a sentence with a field wider than its width taken");
    int present = 0;
    int prn = 0;
    for (int p = 0; p <= 32; ++p) {
        if (!state.prn_present[static_cast<std::size_t>(p)]) continue;
        ++present;
        prn = p;
    }
    if (present != 1 || state.satellites_found != 1 || prn < 1) fuzz::property_failed("PRN count or range");
    const yuma::AlmanacRecord& record = state.almanac_table[static_cast<std::size_t>(prn)];
    if (record.prn != prn || record.week != state.gpalm_week || record.week >= 1024)
        fuzz::property_failed("record PRN or week");
    if (!finite_record(record)) fuzz::property_failed("a value that is not finite");
    std::string lines = yuma::record_lines(record, yuma::RecordWriter::wimbrell);
    std::size_t feeds = 0;
    for (char c : lines) feeds += c == '\n';
    if (feeds != 15 || lines.back() != '\n') fuzz::property_failed("record lines not whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (wimbrell::check_sentence(input) == wimbrell::SentenceCheck::checksum_right) decode_and_check(input);

    std::string sentence = "$GPALM,";
    for (char c : input)
        if (c != '*' && c != '\n' && c != '\r') sentence += c;
    unsigned sum = 0;
    for (std::size_t i = 1; i < sentence.size(); ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    sentence += tail;
    if (wimbrell::check_sentence(sentence) != wimbrell::SentenceCheck::checksum_right)
        fuzz::property_failed("a sentence with its right checksum is not taken");
    decode_and_check(sentence);
    return 0;
}
