// The GPS-UTC.OFF reader. Properties: the model is replaced only by a whole
// number in -99..99 that the first line starts with; otherwise the setting
// stays as it was.
#include "fuzz/fuzz_support.h"
#include "text/number_text.h"
#include "time/offset_file.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("GPS-UTC.OFF", text);
    time_scale::OffsetSetting setting;
    setting.seconds = 1234;  // stands for "unchanged"
    time_scale::read_offset_file(setting);
    if (setting.from_model) {
        if (setting.seconds != 1234) fuzz::property_failed("seconds changed while the model stays");
        return 0;
    }
    if (setting.seconds < -99 || setting.seconds > 99) fuzz::property_failed("offset outside -99..99");
    // A short first line as the reader sees it: carriage returns dropped, a
    // Ctrl-Z ends it.
    std::string first;
    for (char c : text.substr(0, text.find('\n'))) {
        if (c == '\x1a') break;
        if (c != '\r') first += c;
    }
    if (first.size() < 100 && text::read_integer(first) != setting.seconds)
        fuzz::property_failed("offset is not the first line's number");
    return 0;
}
