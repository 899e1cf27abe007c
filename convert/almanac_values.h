// An almanac record decoded from the broadcast (yuma::AlmanacRecord, as a
// u-blox log gives it) as a YUMA record's values, checked as a YUMA
// record's values are checked.
#pragma once

#include "convert/record_conversion.h"
#include "yuma/almanac_record.h"

#include <cstddef>
#include <optional>

namespace convert {

// Gives the index in record_keywords of the first value refused.
std::optional<std::size_t> almanac_record_values(const yuma::AlmanacRecord& record, RecordValues& values);

} // namespace convert
