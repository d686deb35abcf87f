// The chain diagram's model: the drawn rows as segments along one axis, the bands they are stacked
// in, and the drawing positions of a hole/shaft fit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

struct DiagramSegment {
    std::string id;
    OptNum no;
    std::string label;
    std::string description;
    double value = 0;        // magnitude, >= 0
    double signedValue = 0;  // with its direction
    int direction = 1;
    double start = 0;
    double end = 0;
    ItemType itemType = ItemType::Linear;
    OptNum holeNominal;
    OptNum shaftNominal;
    // The drawing's size and tolerance class of each part, where the part was given by its class.
    OptNum holeDrawnSize, shaftDrawnSize;
    std::string holeClass, shaftClass;
    ShaftHoleAlign shaftHoleAlign = ShaftHoleAlign::Right;
    ShaftHoleOrder shaftHoleOrder = ShaftHoleOrder::HoleFirst;
};

struct ChainDiagramModel {
    std::vector<DiagramSegment> segments;
    double totalSigned = 0;
    double nominalTotalSigned = 0;
    std::optional<double> nominalGap;
    LimitValue specLower;
    LimitValue specUpper;
    bool isEmpty = true;
};

// One band of the staircase: a run of linear segments of one sign, or one hole/shaft segment.
struct DiagramRow {
    int sign = 1;
    std::vector<const DiagramSegment*> segments;
    int rowIndex = 0;
    bool isShaftHole = false;
};

struct PathArrow {
    double fromMm = 0;
    double toMm = 0;
    bool hasArrowhead = true;
};

struct ShaftHoleGeometry {
    double segmentStartMm = 0;
    double segmentEndMm = 0;
    double holeCenterMm = 0;
    double shaftCenterMm = 0;
    double firstRowCenterMm = 0;
    double secondRowCenterMm = 0;
    double diagramFirstRowCenterMm = 0;
    double diagramSecondRowCenterMm = 0;
    double diagramShiftMm = 0;
    double diagramPathMm[3] = {0, 0, 0};
    std::vector<PathArrow> pathArrows;
};

ChainDiagramModel buildChainDiagramModel(const ChainRows& chainRows, const Specification& specification,
                                         std::optional<double> nominalGap);

ShaftHoleGeometry computeShaftHoleGeometry(const DiagramSegment& segment);

// The bands, in order; pointers into model.segments.
std::vector<DiagramRow> buildDiagramRows(const ChainDiagramModel& model);

}  // namespace zelkora
