#include "ui/layout/split_layout.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zelkora {

double PanelLength::toPercent(double groupLength) const {
    if (unit == Unit::Percent) return value;
    if (groupLength <= 0) return 0;
    return value / groupLength * 100.0;
}

PanelLimits limitsFor(const PanelSpec& spec, double groupLength) {
    PanelLimits l;
    l.collapsible = spec.collapsible;
    l.collapsed = std::clamp(spec.collapsedSize.toPercent(groupLength), 0.0, 100.0);
    l.max = spec.maxSize ? std::clamp(spec.maxSize->toPercent(groupLength), 0.0, 100.0) : 100.0;
    l.min = std::clamp(spec.minSize.toPercent(groupLength), 0.0, l.max);
    return l;
}

double constrainPanelSize(double size, const PanelLimits& limits) {
    if (size < limits.min - LAYOUT_EPSILON) {
        if (limits.collapsible) {
            const double halfway = (limits.collapsed + limits.min) / 2;
            size = size < halfway ? limits.collapsed : limits.min;
        } else {
            size = limits.min;
        }
    }
    return std::min(limits.max, size);
}

std::vector<double> moveHandle(const std::vector<double>& initial, const std::vector<PanelLimits>& limits,
                               int handle, double delta) {
    const int n = static_cast<int>(initial.size());
    if (handle < 0 || handle + 1 >= n || std::abs(delta) < LAYOUT_EPSILON) return initial;
    std::vector<double> next = initial;

    // The side that shrinks: after the handle for a positive move, before it for a negative one.
    const int shrinkStart = delta > 0 ? handle + 1 : handle;
    const int shrinkStep = delta > 0 ? 1 : -1;
    const int growStart = delta > 0 ? handle : handle + 1;
    const int growStep = delta > 0 ? -1 : 1;
    // Gives `amount` from one side, panel by panel outwards from the handle; returns what was given
    // (a snap shut may give more, limits may give less).
    auto change = [&](std::vector<double>& out, int start, int step, double amount, bool grow) {
        double done = 0;
        for (int i = start; i >= 0 && i < n && amount - done > LAYOUT_EPSILON; i += step) {
            const double target = grow ? initial[i] + (amount - done) : initial[i] - (amount - done);
            const double safe = constrainPanelSize(target, limits[i]);
            const double moved = grow ? safe - initial[i] : initial[i] - safe;
            if (moved > 0) {
                done += moved;
                out[i] = safe;
            }
        }
        return done;
    };

    // The growing side decides first (a collapsed panel opens only past halfway, and then at once to
    // its minimum); the shrinking side must give exactly that. Snapping on either side can change the
    // amount, so settle it in a few rounds, and refuse a move that does not settle.
    double want = std::abs(delta);
    for (int round = 0; round < 4; ++round) {
        next = initial;
        const double taken = change(next, growStart, growStep, want, true);
        if (taken < LAYOUT_EPSILON) return initial;
        const double given = change(next, shrinkStart, shrinkStep, taken, false);
        if (std::abs(given - taken) < LAYOUT_EPSILON) break;
        if (round == 3 || given < LAYOUT_EPSILON) return initial;
        want = given;
    }
    const double sum = std::accumulate(next.begin(), next.end(), 0.0);
    if (std::abs(sum - 100.0) > 1e-3) return initial;
    return next;
}

std::vector<double> fitLayout(const std::vector<double>& wanted, const std::vector<PanelLimits>& limits,
                              const std::vector<bool>& collapsed) {
    const size_t n = wanted.size();
    std::vector<double> sizes(n);
    for (size_t i = 0; i < n; ++i) {
        if (collapsed[i] && limits[i].collapsible)
            sizes[i] = limits[i].collapsed;
        else
            sizes[i] = std::clamp(wanted[i], limits[i].min, limits[i].max);
    }
    // Hand the difference to the open panels, those without an upper limit first, then the others
    // from the last to the first; a shortage is taken from them in the same order.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (!(collapsed[i] && limits[i].collapsible) && limits[i].max >= 100.0 - LAYOUT_EPSILON)
            order.push_back(i);
    for (size_t k = n; k-- > 0;)
        if (!(collapsed[k] && limits[k].collapsible) && limits[k].max < 100.0 - LAYOUT_EPSILON)
            order.push_back(k);
    double diff = 100.0 - std::accumulate(sizes.begin(), sizes.end(), 0.0);
    for (size_t i : order) {
        if (std::abs(diff) < LAYOUT_EPSILON) break;
        const double target = std::clamp(sizes[i] + diff, limits[i].min, limits[i].max);
        diff -= target - sizes[i];
        sizes[i] = target;
    }
    // Limits that cannot all hold (a window too small): let the first open panel absorb the rest.
    if (std::abs(diff) > LAYOUT_EPSILON) {
        for (size_t i : order) {
            const double target = std::max(0.0, sizes[i] + diff);
            diff -= target - sizes[i];
            sizes[i] = target;
            if (std::abs(diff) < LAYOUT_EPSILON) break;
        }
    }
    return sizes;
}

}  // namespace zelkora
