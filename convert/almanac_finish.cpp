#include "convert/almanac_finish.h"

#include "time/time_scales.h"

namespace convert {
namespace {

// QZSS satellites broadcast almanacs in the GPS form under PRN 193..202
// (the QZSS interface document's PRN assignment).
bool is_qzss_prn(long long prn) { return prn >= 193 && prn <= 202; }

} // namespace

AlmanacEra almanac_era(const SourceSets& sets, std::optional<std::int64_t> given_full_week) {
    if (sets.almanac_week) return {sets.almanac_week, sets.almanac_week_from};
    return {given_full_week, {}};
}

std::optional<std::string> FinishedAlmanacSet::refused() const {
    if (refusal) return refusal;
    if (set.lines.refusal) return set.lines.refusal;
    return set.beyond_alpha5;
}

const tle::ElementSet* FinishedAlmanacSet::omm_message() const {
    return refusal || set.lines.refusal ? nullptr : &set.message;
}

double FinishedAlmanacSet::epoch_gps_seconds() const {
    return static_cast<double>(conversion.instant - time_scale::gps_epoch_instant);
}

FinishedAlmanacSet finish_almanac_set(const AlmanacCandidate& candidate, const AlmanacSetting& setting) {
    const RecordValues& values = candidate.values;
    FinishedAlmanacSet result;
    result.qzss = is_qzss_prn(values.prn);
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
