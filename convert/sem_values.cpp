#include "convert/sem_values.h"

#include "convert/record_values.h"

namespace convert {

std::optional<std::size_t> sem_record_values(const sem::Header& header, const sem::Record& record,
                                             RecordValues& values) {
    values.eccentricity = record.eccentricity;
    values.time_of_applicability = header.time_of_applicability;
    values.inclination = (reference_inclination_semicircles + record.inclination_offset) * gps_pi;
    values.sqrt_a = record.sqrt_a;
    values.right_ascension_at_toa = record.right_ascension * gps_pi;
    values.argument_of_perigee = record.argument_of_perigee * gps_pi;
    values.mean_anomaly = record.mean_anomaly * gps_pi;
    values.rate_of_right_ascension = record.rate_of_right_ascension * gps_pi;
    return check_record_values(record.prn, header.week, values);
}

} // namespace convert
