/*
 * Tests two drawing helpers. One picks an image form from a file name's extension. The other
 * places a label box beside each marker on a picture so that no box touches another box or any
 * marker, and each box stays near its own marker.
 */
#include "sky/drawing.h"
#include "sky/labels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Drawing, ThePicturesFormIsTheNamesExtension) {
    EXPECT_EQ(sky::image_form_of("sky.svg"), sky::ImageForm::svg);
    // The extension is matched without regard to case, and a dot in a directory name does not
    // count.
    EXPECT_EQ(sky::image_form_of("dir.v2/Sky.PNG"), sky::ImageForm::png);
    EXPECT_EQ(sky::image_form_of("a.pdf"), sky::ImageForm::pdf);
    // An unknown extension, or none at all, gives no form.
    EXPECT_FALSE(sky::image_form_of("sky.jpg"));
    EXPECT_FALSE(sky::image_form_of("sky"));
}

TEST(Labels, ACrowdOfMarkersGetsLabelsThatOverlapNothing) {
    // Twelve markers in a tight cluster and a row, as satellites close together at the start.
    std::vector<sky::Marker> markers;
    // The markers are 9 apart and the labels 28 wide, so the labels cannot all sit level beside
    // their own markers.
    for (int i = 0; i < 6; ++i) markers.push_back({400.0 + 9 * i, 400.0 + 5 * (i % 2), 6});
    for (int i = 0; i < 6; ++i) markers.push_back({420.0 + 4 * i, 430.0 - 7 * i, 6});
    std::vector<sky::LabelSize> sizes(markers.size(), {28, 13});
    auto boxes = sky::place_labels(markers, sizes);
    ASSERT_EQ(boxes.size(), markers.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_NEAR(boxes[i].x1 - boxes[i].x0, 28, 1e-9);
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            if (i != j) {
                EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << i << " " << j;
            }
        }
        // Each box must also stay clear of every marker's bounding square, not only its own
        // marker's.
        for (const auto& m : markers)
            EXPECT_FALSE(boxes[i].overlaps({m.x - m.radius, m.y - m.radius, m.x + m.radius, m.y + m.radius})) << i;
        // Each stays near its own marker.
        double cx = (boxes[i].x0 + boxes[i].x1) / 2, cy = (boxes[i].y0 + boxes[i].y1) / 2;
        EXPECT_LT(std::hypot(cx - markers[i].x, cy - markers[i].y), sky::label_reach + 40);
    }
    // A lone marker's label sits right of it, centred.
    auto lone = sky::place_labels({{100, 100, 6}}, {{20, 13}});
    // 109 is 100 + radius 6 + 3, and 93.5 is 100 − 13/2, so the label's middle is level with the
    // marker.
    EXPECT_EQ(lone[0].x0, 109);
    EXPECT_EQ(lone[0].y0, 93.5);
}

} // namespace
