#include "core/charts/chain_diagram_model.hpp"

#include <cmath>

#include "core/format/number_format.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {
namespace {

bool isDrawnRow(const ChainRow& row) {
    if (!row.partCode.empty() || !row.description.empty() || row.nominalDim) return true;
    return row.itemType == ItemType::ShaftHole && row.holeNominal && row.shaftNominal;
}

std::string segmentLabel(const ChainRow& row) {
    if (!row.partCode.empty()) return row.partCode;
    return "L" + (row.no ? formatShortest(*row.no) : std::string("?"));
}

}  // namespace

ChainDiagramModel buildChainDiagramModel(const ChainRows& chainRows, const Specification& specification,
                                         std::optional<double> nominalGap) {
    ChainDiagramModel model;
    model.nominalGap = nominalGap;
    model.specLower = specification.lowerLimit;
    model.specUpper = specification.upperLimit;
    double running = 0;
    double nominal = 0;
    for (const ChainRow& row : chainRows) {
        if (!isDrawnRow(row)) continue;
        const bool shaftHole = row.itemType == ItemType::ShaftHole;
        const double contribution = nominalContribution(row);
        DiagramSegment s;
        s.id = row.id;
        s.no = row.no;
        s.label = segmentLabel(row);
        s.description = row.description;
        s.signedValue = shaftHole ? std::fabs(contribution) : contribution;
        s.value = std::fabs(s.signedValue);
        s.direction = (shaftHole || row.direction >= 0) ? 1 : -1;
        s.start = running;
        running += s.signedValue;
        s.end = running;
        s.itemType = row.itemType;
        s.holeNominal = row.holeNominal;
        s.shaftNominal = row.shaftNominal;
        if (row.holeDrawn && !row.holeDrawn->toleranceClass.empty()) {
            s.holeDrawnSize = row.holeDrawn->nominal;
            s.holeClass = row.holeDrawn->toleranceClass;
        }
        if (row.shaftDrawn && !row.shaftDrawn->toleranceClass.empty()) {
            s.shaftDrawnSize = row.shaftDrawn->nominal;
            s.shaftClass = row.shaftDrawn->toleranceClass;
        }
        s.shaftHoleAlign = shaftHoleAlignOf(row);
        s.shaftHoleOrder = shaftHoleOrderOf(row);
        nominal += contribution;
        model.segments.push_back(std::move(s));
    }
    model.totalSigned = running;
    model.nominalTotalSigned = nominal;
    model.isEmpty = model.segments.empty();
    return model;
}

ShaftHoleGeometry computeShaftHoleGeometry(const DiagramSegment& segment) {
    ShaftHoleGeometry g;
    const double S = segment.start;
    const double E = S + segment.value;
    g.segmentStartMm = S;
    g.segmentEndMm = E;
    double hole = S;
    double shaft = S;
    const bool concentric = segment.shaftHoleAlign == ShaftHoleAlign::Center || !segment.holeNominal ||
                            !segment.shaftNominal || *segment.holeNominal == *segment.shaftNominal;
    if (!concentric) {
        if (segment.shaftHoleAlign == ShaftHoleAlign::Left) {
            hole = E;
            shaft = S;
        } else {
            hole = S;
            shaft = E;
        }
    }
    const bool holeFirst = segment.shaftHoleOrder == ShaftHoleOrder::HoleFirst;
    const double first = holeFirst ? hole : shaft;
    // The first member drawn always starts where the segment starts.
    const double shift = S - first;
    g.diagramShiftMm = shift;
    g.holeCenterMm = hole + shift;
    g.shaftCenterMm = shaft + shift;
    g.firstRowCenterMm = holeFirst ? g.holeCenterMm : g.shaftCenterMm;
    g.secondRowCenterMm = holeFirst ? g.shaftCenterMm : g.holeCenterMm;
    g.diagramFirstRowCenterMm = g.firstRowCenterMm;
    g.diagramSecondRowCenterMm = g.secondRowCenterMm;
    g.diagramPathMm[0] = S;
    g.diagramPathMm[1] = holeFirst ? g.holeCenterMm : g.shaftCenterMm;
    g.diagramPathMm[2] = holeFirst ? g.shaftCenterMm : g.holeCenterMm;
    if (std::fabs(g.secondRowCenterMm - g.firstRowCenterMm) >= 1e-9)
        g.pathArrows.push_back({g.firstRowCenterMm, g.secondRowCenterMm, true});
    return g;
}

std::vector<DiagramRow> buildDiagramRows(const ChainDiagramModel& model) {
    std::vector<DiagramRow> rows;
    for (const DiagramSegment& s : model.segments) {
        const bool shaftHole = s.itemType == ItemType::ShaftHole;
        if (!shaftHole && s.value == 0 && s.signedValue == 0) continue;
        const int sign = s.signedValue >= 0 ? 1 : -1;
        if (!shaftHole && !rows.empty() && !rows.back().isShaftHole && rows.back().sign == sign) {
            rows.back().segments.push_back(&s);
            continue;
        }
        DiagramRow r;
        r.sign = sign;
        r.segments.push_back(&s);
        r.rowIndex = static_cast<int>(rows.size());
        r.isShaftHole = shaftHole;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace zelkora
