#include "wimbrell/yuma_output.h"

#include "text/number_text.h"

namespace wimbrell {

std::string yuma_file_name(const GpalmState& state) { return text::format_text("YUMA%d.TXT", state.gpalm_week); }

int converter_week(const GpalmState& state) {
    if (state.received_week >= 1024 && state.received_week <= 4095) return static_cast<int>(state.received_week);
    return state.gpalm_week;
}

std::string yuma_file_text(const GpalmState& state) {
    std::string text;
    for (int prn = 1; prn <= 32; ++prn) {
        if (state.prn_present[prn])
            text += yuma::record_lines(state.almanac_table[prn], yuma::RecordWriter::wimbrell);
    }
    return text;
}

} // namespace wimbrell
