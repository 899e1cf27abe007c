/*
 * Turns a UTC instant into its Julian date and then its Greenwich mean sidereal angle.
 */
#include "sky/earth_rotation.h"

#include "orbit/frames.h"

namespace sky {

double sidereal_angle_rad(UtcSeconds t) { return orbit::gmst_rad(julian_date_of(t)); }

} // namespace sky
