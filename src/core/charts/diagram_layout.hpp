// Where the chain diagram's segments stand: their visual extents along the axis, the mapping from
// model units to x, and the vertical position of every band.
#pragma once

#include <optional>
#include <vector>

#include "core/charts/chain_diagram_model.hpp"

namespace zelkora {

namespace DiagramCanvas {
inline constexpr double width = 520;
inline constexpr double paddingTop = 12;
inline constexpr double paddingRight = 20;
inline constexpr double paddingBottom = 64;
inline constexpr double paddingLeft = 20;
inline constexpr double drawingWidth = width - paddingLeft - paddingRight;  // 480
inline constexpr double bandStep = 28;
inline constexpr double firstBandTop = paddingTop + 4;  // 16
inline constexpr double blockHeight = 12;
inline constexpr double dimLineOffset = blockHeight + 8;  // 20
inline constexpr double shaftHoleHeight = 16;
inline constexpr double minHoleWidth = 4;
inline constexpr double labelGap = 4;
inline constexpr double minShaftShare = 0.12;
inline constexpr double maxShaftShare = 0.92;
inline constexpr double defaultShaftShare = 0.5;
inline constexpr double minSpanMm = 1e-6;
}  // namespace DiagramCanvas

struct SegmentExtent {
    double visualStart = 0;
    double visualEnd = 0;
    // Hole/shaft segments only.
    std::optional<double> holeCenterMm;
    std::optional<double> firstRowCenterMm;
    std::optional<double> secondRowCenterMm;
};

struct BandLayout {
    double blockTop = 0;
    double blockHeight = DiagramCanvas::blockHeight;
    double dimLineY = 0;
};

struct DiagramPadding {
    double top = DiagramCanvas::paddingTop;
    double right = DiagramCanvas::paddingRight;
    double bottom = DiagramCanvas::paddingBottom;
    double left = DiagramCanvas::paddingLeft;
};

// Per segment i: shaftHole[i] is set for hole/shaft segments.
std::vector<std::optional<ShaftHoleGeometry>> computeShaftHoleGeometries(const ChainDiagramModel& model);
std::vector<SegmentExtent> computeSegmentExtents(
    const ChainDiagramModel& model, const std::vector<std::optional<ShaftHoleGeometry>>& shaftHole);
// The second-row centre of a final hole/shaft segment, else the end of the last extent.
double visualEndOf(const ChainDiagramModel& model, const std::vector<SegmentExtent>& extents);

struct DiagramLayout {
    double width = DiagramCanvas::width;
    double height = 0;
    DiagramPadding padding;
    double originMm = 0;
    double minRelMm = 0;  // u: the least fitted position relative to the origin (<= 0)
    double spanMm = 1;
    double summaryY = 0;
    double visualEndMm = 0;
    std::vector<DiagramRow> rows;
    std::vector<std::optional<ShaftHoleGeometry>> shaftHole;
    std::vector<SegmentExtent> extents;

    // Model units to x.
    double scale(double mm) const;
    BandLayout band(int rowIndex) const;
};

// Nothing for an empty model, or when the positions are too large to map to finite coordinates.
std::optional<DiagramLayout> computeDiagramLayout(const ChainDiagramModel& model);

}  // namespace zelkora
