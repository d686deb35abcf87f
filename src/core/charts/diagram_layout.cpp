/*
 * Lays out the chain diagram along one axis. It works out the fit geometry of each hole/shaft
 * segment, then the visual extent each segment spans, then a horizontal scale fitted to every
 * position that will be drawn. computeDiagramLayout runs these steps in that order because a
 * linear row's extent depends on the fit geometry of its neighbours, and the scale depends on the
 * extents. band gives each row a fixed vertical slot, so the canvas height grows by one band step
 * per row.
 */
#include "core/charts/diagram_layout.hpp"

#include <algorithm>
#include <cmath>

namespace zelkora {
namespace {

namespace D = DiagramCanvas;

double holeRadius(const DiagramSegment& s) {
    // A missing or non-positive hole nominal gives radius zero, so the fit's extent collapses to
    // its hole centre.
    return (s.holeNominal && *s.holeNominal > 0) ? *s.holeNominal / 2 : 0;
}

bool isShaftHole(const DiagramSegment& s) { return s.itemType == ItemType::ShaftHole; }

}  // namespace

std::vector<std::optional<ShaftHoleGeometry>> computeShaftHoleGeometries(const ChainDiagramModel& model) {
    std::vector<std::optional<ShaftHoleGeometry>> out;
    out.reserve(model.segments.size());
    for (const DiagramSegment& s : model.segments)
        out.push_back(isShaftHole(s) ? std::optional<ShaftHoleGeometry>(computeShaftHoleGeometry(s))
                                     : std::nullopt);
    return out;
}

std::vector<SegmentExtent> computeSegmentExtents(
    const ChainDiagramModel& model, const std::vector<std::optional<ShaftHoleGeometry>>& shaftHole) {
    std::vector<SegmentExtent> out;
    const std::size_t n = model.segments.size();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const DiagramSegment& s = model.segments[i];
        SegmentExtent e;
        // A fit spans its hole's diameter around the hole centre. A row between two fits takes the
        // next branch, continuing from the earlier fit.
        if (shaftHole[i]) {
            const ShaftHoleGeometry& g = *shaftHole[i];
            const double r = holeRadius(s);
            e.visualStart = g.holeCenterMm - r;
            e.visualEnd = g.holeCenterMm + r;
            e.holeCenterMm = g.holeCenterMm;
            e.firstRowCenterMm = g.diagramFirstRowCenterMm;
            e.secondRowCenterMm = g.diagramSecondRowCenterMm;
        } else if (i > 0 && shaftHole[i - 1]) {
            // A linear row after a fit continues from where the fit's second member stands.
            const double p = shaftHole[i - 1]->diagramSecondRowCenterMm;
            e.visualStart = p;
            e.visualEnd = p + s.signedValue;
        } else if (i + 1 < n && shaftHole[i + 1]) {
            e.visualStart = s.start;
            e.visualEnd = shaftHole[i + 1]->diagramFirstRowCenterMm;
        } else {
            e.visualStart = s.start;
            e.visualEnd = s.end;
        }
        out.push_back(e);
    }
    return out;
}

double visualEndOf(const ChainDiagramModel& model, const std::vector<SegmentExtent>& extents) {
    if (extents.empty()) return 0;
    const SegmentExtent& last = extents.back();
    // A chain that ends in a fit ends at its second member's centre, not at the hole's edge.
    if (isShaftHole(model.segments.back()) && last.secondRowCenterMm) return *last.secondRowCenterMm;
    return last.visualEnd;
}

double DiagramLayout::scale(double mm) const {
    // For example, with origin 10, minRelMm −2 and span 20, position 8 maps to 20 and position 28
    // maps to 500. The fitted range always fills the width between the paddings.
    return padding.left + ((mm - originMm) - minRelMm) / spanMm * D::drawingWidth;
}

BandLayout DiagramLayout::band(int rowIndex) const {
    BandLayout b;
    b.blockTop = D::firstBandTop + D::bandStep * rowIndex;
    b.blockHeight = D::blockHeight;
    b.dimLineY = b.blockTop + D::dimLineOffset;
    return b;
}

std::optional<DiagramLayout> computeDiagramLayout(const ChainDiagramModel& model) {
    if (model.isEmpty || model.segments.empty()) return std::nullopt;
    DiagramLayout l;
    l.shaftHole = computeShaftHoleGeometries(model);
    l.extents = computeSegmentExtents(model, l.shaftHole);
    l.visualEndMm = visualEndOf(model, l.extents);
    l.rows = buildDiagramRows(model);
    l.originMm = model.segments.front().start;

    std::vector<double> fit;
    fit.reserve(model.segments.size() * 8 + 6);
    for (std::size_t i = 0; i < model.segments.size(); ++i) {
        fit.push_back(l.extents[i].visualStart);
        fit.push_back(l.extents[i].visualEnd);
        if (const auto& g = l.shaftHole[i]) {
            fit.push_back(g->holeCenterMm);
            fit.push_back(g->shaftCenterMm);
            fit.push_back(g->diagramFirstRowCenterMm);
            fit.push_back(g->diagramSecondRowCenterMm);
            const double r = holeRadius(model.segments[i]);
            if (r > 0) {
                fit.push_back(g->holeCenterMm - r);
                fit.push_back(g->holeCenterMm + r);
            }
        }
    }
    if (model.nominalGap) fit.push_back(*model.nominalGap);
    fit.push_back(l.originMm);
    fit.push_back(model.totalSigned);
    fit.push_back(l.visualEndMm);
    if (model.specLower.isNumber()) fit.push_back(model.specLower.number());
    if (model.specUpper.isNumber()) fit.push_back(model.specUpper.number());

    // Both bounds start at zero, so the origin always lies inside the fitted range and minRelMm is
    // never positive.
    double u = 0;
    double d = 0;
    for (double p : fit) {
        // A single non-finite position, such as a NaN nominal, rejects the whole layout.
        if (!std::isfinite(p)) return std::nullopt;
        const double rel = p - l.originMm;
        u = std::min(u, rel);
        d = std::max(d, rel);
    }
    l.minRelMm = u;
    // The span is floored so scale never divides by zero when every position coincides with the
    // origin.
    l.spanMm = std::max(d - u, D::minSpanMm);
    // d − u can overflow to infinity even when every position is finite.
    if (!std::isfinite(u) || !std::isfinite(d) || !std::isfinite(l.spanMm)) return std::nullopt;

    // An empty row list still reserves one band. Three rows give a height of 88 + 84 = 172, with
    // the summary at 112.
    const int bands = std::max<int>(1, static_cast<int>(l.rows.size()));
    l.height = 88 + D::bandStep * bands;
    l.summaryY = l.height - 60;
    return l;
}

}  // namespace zelkora
