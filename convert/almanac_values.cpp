#include "convert/almanac_values.h"

#include "convert/record_values.h"

namespace convert {

std::optional<std::size_t> almanac_record_values(const yuma::AlmanacRecord& record, RecordValues& values) {
    values.eccentricity = record.eccentricity;
    values.time_of_applicability = record.time_of_applicability;
    values.inclination = record.inclination;
    values.sqrt_a = record.sqrt_a;
    values.right_ascension_at_toa = record.right_ascension_at_toa;
    values.argument_of_perigee = record.argument_of_perigee;
    values.mean_anomaly = record.mean_anomaly;
    values.rate_of_right_ascension = record.rate_of_right_ascension;
    return check_record_values(record.prn, record.week, values);
}

} // namespace convert
