#include "convert/almanac_finish.h"

#include "time/time_scales.h"

namespace convert {

FinishedAlmanacSet finish_almanac_set(const AlmanacCandidate& candidate, const AlmanacSetting& setting) {
    const RecordValues& values = candidate.values;
    FinishedAlmanacSet result;
    Conversion& conversion = result.conversion;
    conversion = convert_values(values, setting.clock_year, *setting.offset, *setting.leap_seconds, setting.full_week);
    // The fit turns the almanac's orbit into TEME by UT1; the plain set keeps
    // the stored sidereal computation and needs none.
    if (setting.fit && conversion.problem == ConversionProblem::none) {
        double epoch_utc =
            static_cast<double>(conversion.instant - time_scale::gps_epoch_instant) - conversion.gps_utc_offset;
        result.ut1 = setting.ut1(epoch_utc);
        conversion.ut1_utc = result.ut1->seconds;
        conversion.fit_days = setting.fit_days;
    }
    // Only the epoch (from the week) can still fall outside what an element set holds.
    if (conversion.problem != ConversionProblem::none) {
        result.refusal = conversion.problem == ConversionProblem::bad_sqrt_a ? candidate.bad_sqrt_a : candidate.bad_week;
        return result;
    }
    // Who the satellite is: its KELBRIN.XRF entry, else the satellite
    // table's identity, else its PRN.
    satellites::Identities::OfRecord identity =
        setting.identities->of_record(values.prn, conversion.instant, candidate.svn);
    result.not_in_table = identity.not_in_table;
    result.identified_by_table = identity.found.from == satellites::FoundIdentity::From::table;
    result.set = identified_almanac_set(values, conversion, identity.found, setting.fit, candidate.name);
    return result;
}

} // namespace convert
