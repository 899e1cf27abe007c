#include "satellites/identities.h"

#include "text/number_text.h"

namespace satellites {

std::optional<SatelliteIdentity> Identities::identity_of(char system, int prn, double gps_seconds) const {
    return find_identity(xref, table_read(), system, prn, gps_seconds).identity;
}

std::string Identities::unknown_reason() const {
    std::string named = table ? "the satellite table (" + table->release() + ")" : "a satellite table (none read)";
    return "no catalogue number: neither KELBRIN.XRF nor " + named + " knows it";
}

Identities::OfRecord Identities::of_record(int prn, time_scale::Instant gps_instant,
                                          std::optional<std::int64_t> svn) const {
    OfRecord record;
    record.found = find_identity(xref, table_read(), 'G', prn,
                                 static_cast<double>(gps_instant - time_scale::gps_epoch_instant), svn);
    if (record.found.missing == FoundIdentity::Missing::svn_not_in_table) {
        record.not_in_table = text::format_text("SVN %02lld of PRN %02d is not in the satellite table (%s): it keeps its PRN",
                                                static_cast<long long>(*svn), prn, table->release().c_str());
    } else if (record.found.missing == FoundIdentity::Missing::prn_not_held) {
        time_scale::Calendar day = time_scale::calendar_of(gps_instant);
        record.not_in_table =
            text::format_text("PRN %02d is not in the satellite table (%s) on %04lld-%02d-%02d: it keeps its PRN", prn,
                              table->release().c_str(), static_cast<long long>(day.year), day.month, day.day);
    }
    return record;
}

} // namespace satellites
