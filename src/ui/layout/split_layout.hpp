// The arithmetic of a split panel group: panel sizes in percent of the group's length, limits in
// percent or pixels, collapsing panels that snap shut once dragged past halfway to their collapsed
// size. Kept apart from the widget so the rules can be tested as plain numbers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelkora {

struct PanelLength {
    enum class Unit { Percent, Pixels };
    double value = 0;
    Unit unit = Unit::Percent;
    static PanelLength percent(double v) { return {v, Unit::Percent}; }
    static PanelLength pixels(double v) { return {v, Unit::Pixels}; }
    double toPercent(double groupLength) const;
};

struct PanelSpec {
    std::string id;
    PanelLength defaultSize = PanelLength::percent(0);
    PanelLength minSize = PanelLength::percent(0);
    std::optional<PanelLength> maxSize;  // none: up to 100 %
    bool collapsible = false;
    PanelLength collapsedSize = PanelLength::pixels(0);
};

// A panel's limits in percent for one group length.
struct PanelLimits {
    double min = 0, max = 100, collapsed = 0;
    bool collapsible = false;
};

PanelLimits limitsFor(const PanelSpec& spec, double groupLength);

// The size a panel may take when asked for `size`: below its minimum a collapsible panel snaps to
// its collapsed size when under halfway between the two, else to its minimum; never above its max.
double constrainPanelSize(double size, const PanelLimits& limits);

// Moves the handle between panels `handle` and `handle + 1` by delta percent (positive: towards the
// end) starting from `initial`: the panels on one side give up space one after another from the
// handle outwards, within their limits, and the panels on the other side take it. Returns `initial`
// when the move cannot be made.
std::vector<double> moveHandle(const std::vector<double>& initial, const std::vector<PanelLimits>& limits,
                               int handle, double delta);

// Sizes that respect every limit and sum to 100, close to `wanted` (used after a change of the group
// length, and for layouts set from outside). Collapsed panels keep their collapsed size.
std::vector<double> fitLayout(const std::vector<double>& wanted, const std::vector<PanelLimits>& limits,
                              const std::vector<bool>& collapsed);

inline constexpr double LAYOUT_EPSILON = 1e-6;

}  // namespace zelkora
