// Where the labels of a sky plot go: each beside its marker, moved round it
// and farther out until it overlaps no marker and no label placed before it.
#pragma once

#include <vector>

namespace sky {

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Marker {
    double x = 0, y = 0, radius = 0;
};

struct LabelSize {
    double width = 0, height = 0;
};

// One box per marker, in the markers' order. Tried in turn: right, left,
// above, below, then the four diagonals, each at growing distances; where
// none is free within the reach, the first place.
inline constexpr double label_reach = 60;
std::vector<Box> place_labels(const std::vector<Marker>& markers, const std::vector<LabelSize>& sizes);

} // namespace sky
