// The RINEX navigation reader on any text: it either refuses the text with a
// reason that names a line (or says that it is empty), or gives ephemerides whose orbits can be: a
// positive finite semi-major axis, an eccentricity in [0, 1), a reference
// time within its week and a fit interval of positive length, each counted
// among the records of its kind; the checks of the data set aside, keep or
// leave out each, and keep none that fails on its own.
#include "fuzz/fuzz_support.h"
#include "convert/navigation_checks.h"
#include "rinex/navigation_file.h"
#include "text/compressed_text.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto file = rinex::parse_navigation(text::lines_of(text), [](double) { return 18.0; });
    if (auto* why = std::get_if<std::string>(&file)) {
        if (why->rfind("line ", 0) != 0 && *why != "the file is empty")
            fuzz::property_failed("a refusal without its line: " + *why);
        return 0;
    }
    const auto& navigation = std::get<rinex::NavigationFile>(file);
    int records = 0;
    for (const auto& [kind, count] : navigation.records) records += count;
    if (records < static_cast<int>(navigation.ephemerides.size())) fuzz::property_failed("more ephemerides than records");
    for (const gnss::Ephemeris& e : navigation.ephemerides) {
        if (std::holds_alternative<gnss::GlonassEphemeris>(e.broadcast.orbit)) continue;
        const gnss::KeplerianOrbit& o = std::get<gnss::KeplerianOrbit>(e.broadcast.orbit);
        if (!(o.sqrt_a_m > 0 && std::isfinite(o.sqrt_a_m))) fuzz::property_failed("no semi-major axis");
        if (!(o.eccentricity >= 0 && o.eccentricity < 1)) fuzz::property_failed("eccentricity outside [0, 1)");
        if (!(o.reference_seconds_of_week >= 0 && o.reference_seconds_of_week < 604800))
            fuzz::property_failed("reference time outside its week");
        if (!(e.broadcast.fit_half_interval_s > 0)) fuzz::property_failed("an empty fit interval");
        if (!navigation.records.count(e.kind)) fuzz::property_failed("an ephemeris of an uncounted kind");
    }
    // The checks of the data: each ephemeris set aside, kept or left out
    // with a reason, and what is kept passes on its own.
    rinex::NavigationFile checked_file = navigation;
    convert::CheckedNavigation checked = convert::check_navigation_data(checked_file);
    if (checked.set_aside.size() + checked_file.ephemerides.size() + checked.left_out.size() !=
        navigation.ephemerides.size())
        fuzz::property_failed("ephemerides neither set aside, kept nor left out");
    for (const gnss::Ephemeris& e : checked_file.ephemerides) {
        if (convert::ephemeris_value_fault(e)) fuzz::property_failed("an ephemeris kept with a value fault");
        if (const auto* g = std::get_if<gnss::GlonassEphemeris>(&e.broadcast.orbit))
            if (auto why = convert::glonass_value_problem(*g)) fuzz::property_failed("a GLONASS record kept with " + *why);
    }
    for (const convert::LeftOutEphemeris& e : checked.left_out)
        if (e.reason.empty()) fuzz::property_failed("an ephemeris left out without its reason");
    return 0;
}
