/*
 * Places one label per marker, greedily and in marker order. Every marker's disc is reserved
 * first. Each label then tries eight sides at distances growing by 4 up to the reach, and keeps
 * the first box that overlaps nothing reserved. That box is reserved in turn, so later labels
 * avoid it.
 */
#include "sky/labels.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sky {

std::vector<Box> place_labels(const std::vector<Marker>& markers, const std::vector<LabelSize>& sizes) {
    std::vector<Box> taken;
    // Each disc is reserved as its bounding square, so labels keep off every marker, including
    // those whose labels come later.
    for (const Marker& m : markers) taken.push_back({m.x - m.radius, m.y - m.radius, m.x + m.radius, m.y + m.radius});
    constexpr double gap = 3;
    constexpr std::array<std::pair<int, int>, 8> sides{{{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}}};
    std::vector<Box> labels;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        double w = sizes[i].width, h = sizes[i].height;
        auto box_at = [&](std::pair<int, int> side, double d) {
            auto [dx, dy] = side;
            // A nonzero side puts the box gap + d past the marker's edge, and a zero side centres
            // it on that axis. E.g. with x 100, radius 5, width 20, side right and d 0, the box
            // runs from 108 to 128.
            double x = dx > 0 ? m.x + m.radius + gap + d : dx < 0 ? m.x - m.radius - gap - d - w : m.x - w / 2;
            double y = dy < 0 ? m.y - m.radius - gap - d - h : dy > 0 ? m.y + m.radius + gap + d : m.y - h / 2;
            return Box{x, y, x + w, y + h};
        };
        // If no place is free, the label goes on the right at distance zero, even where it
        // overlaps.
        Box chosen = box_at(sides[0], 0);
        bool placed = false;
        for (double d = 0; d < label_reach && !placed; d += 4)
            for (auto side : sides) {
                Box box = box_at(side, d);
                if (std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.overlaps(box); })) {
                    chosen = box;
                    placed = true;
                    break;
                }
            }
        taken.push_back(chosen);
        labels.push_back(chosen);
    }
    return labels;
}

} // namespace sky
