// The "$GPALM" sentence check and decoder. The input is taken once as a
// line of a capture, and once as the body of a sentence given its right
// checksum. Properties: a sentence with its right checksum is taken for
// decoding; a decoded sentence stores its PRN's record whole (PRN 1..32,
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
