// Keeps the texts of one line of a chart or diagram apart: labels that would overlap are moved
// sideways as a group, each as little as possible, and kept inside the drawing.
#pragma once

#include <string_view>
#include <vector>

namespace zelkora {

// A text's width in user units without a font at hand: a deliberate overestimate, so that labels
// kept apart by it never touch. Chinese and other wide characters count one em.
double estimateTextWidth(std::string_view utf8, double fontSize, bool monospace);

struct LabelSpan {
    double centre = 0;  // where the label wants to stand (its anchor for middle-anchored text)
    double width = 0;
};

// The centres at which the labels stand at least gap apart, in the order of their wanted centres,
// moved as little as possible (overlapping labels move as one group about their mean), and inside
// [minX, maxX] where they fit. Same order as the input.
std::vector<double> nudgeLabels(const std::vector<LabelSpan>& labels, double gap, double minX, double maxX);

}  // namespace zelkora
