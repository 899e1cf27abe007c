// An element set as an OMM message: its values as the converter holds them,
// before the rounding of the TLE writer's columns.
#pragma once

#include "kelbrin/element_set.h"
#include "omm/mean_elements.h"
#include "satellites/satellite_identity.h"

namespace kelbrin {

omm::MeanElements omm_elements_of(const ElementSet& set, const satellites::SatelliteIdentity& identity);

} // namespace kelbrin
