// The whole converter run on a scratch directory: kelbrin 62 with
// YUMA62.TXT, KELBRIN.XRF and GPS-UTC.OFF taken from the input, and an old
// GPS.TLE in place. The input is the almanac, optionally followed by
// "\n#XRF\n" and the cross-reference file, then "\n#OFF\n" and the offset
// file. The run returns its status; what still ends with exit() (the
// command line's refusals) this harness links to an exception
// (-Wl,--wrap=exit), so it runs in-process with its coverage seen.
//
// Properties: status 0 or 1; no new file left behind; with status 0
// GPS.TLE holds at least one set and every line is a valid element line
// with its checksum; with status 1 GPS.TLE is either such a file or the old
// one byte for byte; every set written is one that SGP4/SDP4 accepts at its
// epoch and at each whole day up to three days either side.
#include "fuzz/fuzz_support.h"
#include "kelbrin/converter.h"
#include "convert/sgp4_check.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct RunEnded {
    int status;
};

bool in_run = false;

const std::string old_output = "old GPS.TLE that a failing run keeps\r\n";

std::string_view take_until(std::string_view& text, std::string_view marker) {
    std::size_t at = text.find(marker);
    std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + marker.size());
    return head;
}

} // namespace

extern "C" void __real_exit(int status);

extern "C" void __wrap_exit(int status) {
    if (in_run) {
        in_run = false;
        throw RunEnded{status};
    }
    __real_exit(status);
    __builtin_unreachable();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view almanac = take_until(input, "\n#XRF\n");
    std::string_view xref = take_until(input, "\n#OFF\n");
    fuzz::write_file("YUMA62.TXT", almanac);
    ::unlink("KELBRIN.XRF");
    ::unlink("GPS-UTC.OFF");
    if (!xref.empty()) fuzz::write_file("KELBRIN.XRF", xref);
    if (!input.empty()) fuzz::write_file("GPS-UTC.OFF", input);
    fuzz::write_file("GPS.TLE", old_output);

    char name[] = "kelbrin";
    char week[] = "62";
    char* argv[] = {name, week, nullptr};
    // The converter is checked before its destructor could tidy anything up.
    alignas(kelbrin::Converter) static unsigned char storage[sizeof(kelbrin::Converter)];
    auto* converter = new (storage) kelbrin::Converter;
    int status = -1;
    in_run = true;
    try {
        status = converter->run(2, argv);
    } catch (const RunEnded& ended) {
        status = ended.status;
    }
    in_run = false;

    if (status != 0 && status != 1) fuzz::property_failed("exit status " + std::to_string(status));
    std::string left = fuzz::dot_files();
    if (!left.empty()) fuzz::property_failed("a new file left behind: " + left);
    std::string output;
    if (!fuzz::read_file("GPS.TLE", output)) fuzz::property_failed("GPS.TLE gone");
    std::string why;
    if (status == 1 && output == old_output) {
        converter->~Converter();
        return 0;
    }
    if (output.empty()) fuzz::property_failed("status " + std::to_string(status) + " with an empty GPS.TLE");
    if (!fuzz::element_sets_valid(output, why)) fuzz::property_failed("GPS.TLE: " + why);
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = start;
        for (int line = 0; line < 3; ++line) end = output.find("\r\n", end) + 2;
        std::string set = output.substr(start, end - start);
        for (std::size_t cr; (cr = set.find('\r')) != std::string::npos;) set.erase(cr, 1);
        if (auto refusal = convert::sgp4_refusal(set)) fuzz::property_failed("a set SGP4/SDP4 refuses: " + *refusal);
        start = end;
    }
    converter->~Converter();
    return 0;
}
