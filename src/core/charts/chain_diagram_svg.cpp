#include "core/charts/chain_diagram_svg.hpp"

#include <algorithm>
#include <cmath>

#include "core/charts/diagram_layout.hpp"
#include "core/charts/label_nudge.hpp"
#include "core/charts/svg_text.hpp"
#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"

namespace zelkora {
namespace {

namespace D = DiagramCanvas;
namespace P = DiagramPalette;

const char* const MINUS = "\u2212";
const char* const DIAMETER = "\u00d8";

std::string n(double v) { return svgNum(v); }

// Every text of the diagram is 8 units high; a label and its muted second part stand 3 apart.
constexpr double LABEL_SIZE = 8;
constexpr double SUB_LABEL_GAP = 3;
// Labels side by side on one line keep this much room between them.
constexpr double LABEL_GAP = 6;

// The centre of a middle-anchored text of that width nearest to want with the whole text inside
// 0..width (at the left edge when it is wider than the drawing).
double keptInside(double want, double textWidth, double width) {
    return std::max(textWidth / 2, std::min(want, width - textWidth / 2));
}

class Writer {
public:
    std::string out;

    void line(double x1, double y1, double x2, double y2, const char* stroke, double width,
              const char* dash = nullptr, const char* opacity = nullptr) {
        out += "<line x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
               "\" stroke=\"" + stroke + "\" stroke-width=\"" + n(width) + "\"";
        if (dash) out += std::string(" stroke-dasharray=\"") + dash + "\"";
        // On a single line stroke opacity looks the same as group opacity and spares an offscreen layer.
        if (opacity) out += std::string(" stroke-opacity=\"") + opacity + "\"";
        out += "/>\n";
    }

    // Filled triangle, tip at (x, y), pointing right (dir 1) or left (dir -1), added to d.
    static void arrowhead(PathData& d, double x, double y, int dir) {
        const double bx = x - 5 * dir;
        d.moveTo(x, y);
        d.lineTo(bx, y - 3);
        d.lineTo(bx, y + 3);
        d.close();
    }

    void arrowhead(double x, double y, int dir) {
        PathData d;
        arrowhead(d, x, y, dir);
        filled(d);
    }

    void filled(const PathData& d) { out += "<path d=\"" + d.str() + "\" fill=\"" + P::fg + "\"/>\n"; }

    enum class Arrows { Both, Terminal };

    // The geometry of a dimension line at least 8 units long with ticks at both ends, added to the
    // stroke path and the arrowhead path; a terminal arrowhead points the way of travel (dir).
    static void dimensionGeometry(PathData& lines, PathData& heads, double x1, double x2, double y,
                                  Arrows arrows, int dir) {
        const double a = std::min(x1, x2);
        const double b = std::max(std::max(x1, x2), a + 8);
        lines.moveTo(a, y - 5);
        lines.lineTo(a, y + 5);
        lines.moveTo(b, y - 5);
        lines.lineTo(b, y + 5);
        lines.moveTo(a, y);
        lines.lineTo(b, y);
        if (arrows == Arrows::Both) {
            arrowhead(heads, a, y, -1);
            arrowhead(heads, b, y, 1);
        } else if (dir >= 0) {
            arrowhead(heads, b, y, 1);
        } else {
            arrowhead(heads, a, y, -1);
        }
    }

    // Ticks and lines share one stroke, the arrowheads one fill: fewer elements draw faster.
    void dimensionPaths(const PathData& lines, const PathData& heads) {
        if (lines.str().empty()) return;
        out +=
            "<path d=\"" + lines.str() + "\" fill=\"none\" stroke=\"" + P::fg + "\" stroke-width=\"1\"/>\n";
        filled(heads);
    }

    // A dimension line with its label centred above it; the label stays inside the drawing
    // (0 to width) however close the line lies to an edge.
    void dimensionLine(double x1, double x2, double y, Arrows arrows, int dir, double width,
                       const std::string& label = {}, const std::string& subLabel = {}) {
        PathData lines;
        PathData heads;
        dimensionGeometry(lines, heads, x1, x2, y, arrows, dir);
        dimensionPaths(lines, heads);
        if (label.empty()) return;
        double textWidth = estimateTextWidth(label, LABEL_SIZE, true);
        if (!subLabel.empty()) textWidth += SUB_LABEL_GAP + estimateTextWidth(subLabel, LABEL_SIZE, true);
        const double x = keptInside((x1 + x2) / 2, textWidth, width);
        out += "<text x=\"" + n(x) + "\" y=\"" + n(y - 7) +
               "\" text-anchor=\"middle\" font-size=\"8\" font-weight=\"500\" fill=\"" + P::fg + "\">" +
               escapeXml(label);
        if (!subLabel.empty())
            out += std::string("<tspan dx=\"") + n(SUB_LABEL_GAP) + "\" fill=\"" + P::muted + "\">" +
                   escapeXml(subLabel) + "</tspan>";
        out += "</text>\n";
    }
};

std::string blockText(const DiagramSegment& s) {
    return s.label + "=" + (s.signedValue < 0 ? MINUS : "") + formatChartNumber(s.value);
}

void drawLinear(Writer& w, const DiagramSegment& s, double x1, double x2, const BandLayout& band,
                double labelX) {
    const bool positive = s.signedValue >= 0;
    const double left = std::min(x1, x2);
    const double length = std::fabs(x2 - x1);
    w.out += "<rect x=\"" + n(left) + "\" y=\"" + n(band.blockTop) + "\" width=\"" +
             n(std::max(length, 2.0)) + "\" height=\"" + n(band.blockHeight) + "\" rx=\"2\" fill=\"" +
             (positive ? P::posFill : P::negFill) + "\" stroke=\"" +
             (positive ? P::posStroke : P::negStroke) + "\" stroke-width=\"1\"/>\n";
    w.out += "<text x=\"" + n(labelX) + "\" y=\"" + n(band.blockTop + band.blockHeight / 2) +
             "\" text-anchor=\"middle\" dominant-baseline=\"central\" font-size=\"8\" font-weight=\"600\" "
             "fill=\"" +
             P::fg + "\">" + escapeXml(blockText(s)) + "</text>\n";
}

// The label beside a hole/shaft picture, left-aligned after its right end.
constexpr double FIT_LABEL_SIZE = 8;

// A fit reads as the drawing gives it where both parts have a class ("Ø20 H7/g6"); otherwise
// each part by its class where it has one, else by its mean diameter.
std::string fitLabel(const DiagramSegment& s) {
    if (!s.holeNominal || !s.shaftNominal) return blockText(s);
    const bool classes = !s.holeClass.empty() && !s.shaftClass.empty() && s.holeDrawnSize && s.shaftDrawnSize;
    if (classes && *s.holeDrawnSize == *s.shaftDrawnSize)
        return s.label + "= " + DIAMETER + formatChartNumber(*s.holeDrawnSize) + " " + s.holeClass + "/" +
               s.shaftClass;
    const auto part = [](const OptNum& mean, const OptNum& size, const std::string& cls) {
        if (!cls.empty() && size) return DIAMETER + formatChartNumber(*size) + " " + cls;
        return DIAMETER + formatChartNumber(*mean);
    };
    return s.label + "= " + part(s.holeNominal, s.holeDrawnSize, s.holeClass) + "/" +
           part(s.shaftNominal, s.shaftDrawnSize, s.shaftClass);
}

double shaftShare(const DiagramSegment& s) {
    if (!s.holeNominal || !s.shaftNominal || *s.holeNominal == 0 || *s.shaftNominal == 0)
        return D::defaultShaftShare;
    return std::clamp(std::fabs(*s.shaftNominal / *s.holeNominal), D::minShaftShare, D::maxShaftShare);
}

void drawShaftHole(Writer& w, const DiagramLayout& layout, const DiagramSegment& s,
                   const ShaftHoleGeometry& g, double x1, double x2, const BandLayout& band, bool lastBand) {
    const double cy = band.blockTop + band.blockHeight / 2;
    for (const PathArrow& arrow : g.pathArrows) {
        const double ax1 = layout.scale(arrow.fromMm);
        const double ax2 = layout.scale(arrow.toMm);
        if (std::fabs(ax2 - ax1) < 0.75) continue;
        w.line(ax1, cy, ax2, cy, P::muted, 0.75, "2 2");
        if (arrow.hasArrowhead) w.arrowhead(ax2, cy, ax2 >= ax1 ? 1 : -1);
    }

    const double firstX = layout.scale(g.diagramFirstRowCenterMm);
    const double secondX = layout.scale(g.diagramSecondRowCenterMm);
    const bool both = std::fabs(secondX - firstX) > 0.5;
    const double bottom = lastBand ? band.dimLineY + 5 : band.blockTop + D::bandStep;
    const auto centreLine = [&](double x) {
        // The line where the chain goes on is solid; the other is a dash-dot axis.
        if (std::fabs(x - secondX) <= 0.75)
            w.line(x, band.blockTop, x, bottom, P::fg, 1, nullptr, "0.8");
        else
            w.line(x, band.blockTop, x, bottom, P::muted, 0.75, "8 3 2 3", "0.7");
    };
    centreLine(firstX);
    if (both) {
        centreLine(secondX);
        w.out += "<circle cx=\"" + n(secondX) + "\" cy=\"" + n(cy) + "\" r=\"2\" fill=\"" + P::fg + "\"/>\n";
    }

    const bool positive = s.signedValue >= 0;
    const char* colour = positive ? P::red : P::blue;
    const char* hatch = positive ? "url(#diagHatchPos)" : "url(#diagHatchNeg)";
    const double cx = layout.scale(g.holeCenterMm);
    const double holeW = std::max(std::fabs(x2 - x1), D::minHoleWidth);
    const double shaftW = holeW * shaftShare(s);
    const double top = cy - D::shaftHoleHeight / 2;
    const double boxLeft = cx - holeW / 2;
    double shaftLeft = cx - shaftW / 2;
    if (s.shaftHoleAlign == ShaftHoleAlign::Left) shaftLeft = boxLeft;
    if (s.shaftHoleAlign == ShaftHoleAlign::Right) shaftLeft = boxLeft + holeW - shaftW;
    w.out += "<rect x=\"" + n(shaftLeft) + "\" y=\"" + n(top) + "\" width=\"" + n(shaftW) + "\" height=\"" +
             n(D::shaftHoleHeight) + "\" fill=\"" + hatch + "\" stroke=\"none\"/>\n";
    PathData sides;
    sides.moveTo(shaftLeft, top);
    sides.lineTo(shaftLeft, top + D::shaftHoleHeight);
    sides.moveTo(shaftLeft + shaftW, top);
    sides.lineTo(shaftLeft + shaftW, top + D::shaftHoleHeight);
    w.out += "<path d=\"" + sides.str() + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1\"/>\n";
    w.out += "<rect x=\"" + n(boxLeft) + "\" y=\"" + n(top) + "\" width=\"" + n(holeW) + "\" height=\"" +
             n(D::shaftHoleHeight) + "\" rx=\"1\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"1.25\"/>\n";

    w.out += "<text x=\"" + n(std::max(x1, x2) + D::labelGap) + "\" y=\"" + n(cy) +
             "\" text-anchor=\"start\" dominant-baseline=\"central\" font-size=\"" + n(FIT_LABEL_SIZE) +
             "\" font-weight=\"600\" fill=\"" + P::fg + "\">" + escapeXml(fitLabel(s)) + "</text>\n";
}

// The drawing widens to hold the labels beside hole/shaft pictures at its right end.
double drawingWidth(const ChainDiagramModel& model, const DiagramLayout& layout) {
    double width = layout.width;
    for (std::size_t i = 0; i < model.segments.size(); ++i) {
        if (!layout.shaftHole[i]) continue;
        const double right =
            std::max(layout.scale(layout.extents[i].visualStart), layout.scale(layout.extents[i].visualEnd)) +
            D::labelGap + estimateTextWidth(fitLabel(model.segments[i]), FIT_LABEL_SIZE, true);
        width = std::max(width, std::ceil(right + D::labelGap));
    }
    return width;
}

void writeOpening(Writer& w, double width, double height, std::optional<double> displayWidth,
                  std::optional<double> displayHeight, std::string_view locale) {
    w.out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + n(width) + " " + n(height) +
             "\" width=\"" + n(displayWidth.value_or(width)) + "\" height=\"" +
             n(displayHeight.value_or(height)) + "\" role=\"img\" aria-label=\"" +
             escapeXml(translate(locale, "chain.diagramAriaLabel")) +
             "\" font-family=\"ui-monospace, monospace\">\n";
    w.out += "<defs>\n";
    for (const auto& [id, colour] : {std::pair{"diagHatchPos", P::red}, std::pair{"diagHatchNeg", P::blue}}) {
        w.out +=
            std::string("<pattern id=\"") + id +
            "\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
            "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"4\" stroke=\"" +
            colour + "\" stroke-width=\"0.7\"/></pattern>\n";
    }
    w.out += "</defs>\n";
}

// One band: its base line, its blocks (labels kept apart) and their dimension lines.
void writeBand(Writer& w, const ChainDiagramModel& model, const DiagramLayout& layout, std::size_t k,
               double width) {
    const auto indexOf = [&](const DiagramSegment* s) {
        return static_cast<std::size_t>(s - model.segments.data());
    };
    const DiagramRow& row = layout.rows[k];
    const BandLayout band = layout.band(row.rowIndex);
    const bool lastBand = k + 1 == layout.rows.size();
    w.out += "<g>\n";
    w.line(D::paddingLeft, band.blockTop + band.blockHeight, D::width - D::paddingRight,
           band.blockTop + band.blockHeight, P::border, 1);
    // The blocks of one band stand side by side; a short block's label would run over its
    // neighbour's, so the band's labels are kept apart (and inside the drawing) as one line.
    std::vector<LabelSpan> spans;
    for (const DiagramSegment* s : row.segments) {
        const std::size_t i = indexOf(s);
        const double centre =
            (layout.scale(layout.extents[i].visualStart) + layout.scale(layout.extents[i].visualEnd)) / 2;
        spans.push_back({centre, estimateTextWidth(blockText(*s), LABEL_SIZE, true)});
    }
    const std::vector<double> labelX = nudgeLabels(spans, LABEL_GAP, 0, width);
    for (std::size_t j = 0; j < row.segments.size(); ++j) {
        const DiagramSegment* s = row.segments[j];
        const std::size_t i = indexOf(s);
        const double x1 = layout.scale(layout.extents[i].visualStart);
        const double x2 = layout.scale(layout.extents[i].visualEnd);
        if (layout.shaftHole[i])
            drawShaftHole(w, layout, *s, *layout.shaftHole[i], x1, x2, band, lastBand);
        else
            drawLinear(w, *s, x1, x2, band, labelX[j]);
    }
    PathData dimLines;
    PathData dimHeads;
    for (const DiagramSegment* s : row.segments) {
        const std::size_t i = indexOf(s);
        if (layout.shaftHole[i] || s->value == 0) continue;
        Writer::dimensionGeometry(dimLines, dimHeads, layout.scale(layout.extents[i].visualStart),
                                  layout.scale(layout.extents[i].visualEnd), band.dimLineY,
                                  Writer::Arrows::Terminal, s->direction);
    }
    w.dimensionPaths(dimLines, dimHeads);
    w.out += "</g>\n";
}

// Where one band ends and the next begins, a dashed line joins them.
void writeBandJoins(Writer& w, const ChainDiagramModel& model, const DiagramLayout& layout) {
    for (std::size_t k = 0; k + 1 < layout.rows.size(); ++k) {
        const DiagramRow& row = layout.rows[k];
        const DiagramSegment* last = row.segments.back();
        if (layout.shaftHole[static_cast<std::size_t>(last - model.segments.data())]) continue;
        const double x = layout.scale(last->end);
        w.line(x, layout.band(row.rowIndex).dimLineY + 5, x,
               layout.band(layout.rows[k + 1].rowIndex).blockTop, P::muted, 1, "3 3");
    }
}

// The specification limits on the bottom line, their labels kept apart.
void writeLimits(Writer& w, const ChainDiagramModel& model, const DiagramLayout& layout, double y,
                 double width, std::string_view locale) {
    const bool hasLower = model.specLower.isNumber();
    const bool hasUpper = model.specUpper.isNumber();
    if (!hasLower && !hasUpper) return;
    const double lx = hasLower ? layout.scale(model.specLower.number()) : D::paddingLeft;
    const double ux = hasUpper ? layout.scale(model.specUpper.number()) : D::width - D::paddingRight;
    w.line(lx, y, ux, y, P::red, 1.5, (hasLower && hasUpper) ? nullptr : "4 2");
    const std::string lowerText = hasLower ? translate(locale, "chain.diagramLowerLimit") + " " +
                                                 formatChartNumber(model.specLower.number())
                                           : std::string();
    const std::string upperText = hasUpper ? translate(locale, "chain.diagramUpperLimit") + " " +
                                                 formatChartNumber(model.specUpper.number())
                                           : std::string();
    // Close limits would print their labels on top of each other: they are kept apart.
    std::vector<LabelSpan> spans;
    if (hasLower) spans.push_back({lx, estimateTextWidth(lowerText, 8, true)});
    if (hasUpper) spans.push_back({ux, estimateTextWidth(upperText, 8, true)});
    const std::vector<double> labelX = nudgeLabels(spans, 8, 0, width);
    const auto limit = [&](double x, double textX, const std::string& text) {
        w.line(x, y - 4, x, y + 4, P::red, 1.5);
        w.out += "<text x=\"" + n(textX) + "\" y=\"" + n(y + 12) +
                 "\" text-anchor=\"middle\" font-size=\"8\" fill=\"" + P::spec + "\">" + escapeXml(text) +
                 "</text>\n";
    };
    if (hasLower) limit(lx, labelX[0], lowerText);
    if (hasUpper) limit(ux, labelX[hasLower ? 1 : 0], upperText);
}

// Under the bands: the origin and end lines, the accumulated sum, the limits and the two tolerances.
void writeSummary(Writer& w, const ChainDiagramModel& model, const DiagramLayout& layout,
                  const ChainAnalysis& analysis, double width, std::string_view locale) {
    const double bottomY = layout.summaryY + 18;
    const double originX = layout.scale(layout.originMm);
    const double endX = layout.scale(layout.visualEndMm);
    w.line(originX, D::paddingTop, originX, bottomY, P::muted, 1, "3 3");
    const bool lastIsFit = model.segments.back().itemType == ItemType::ShaftHole;
    const double lastTop = layout.band(layout.rows.empty() ? 0 : layout.rows.back().rowIndex).blockTop;
    w.line(endX, lastTop - (lastIsFit ? 6 : 4), endX, bottomY, P::muted, 1, "3 3");

    w.dimensionLine(originX, endX, layout.summaryY, Writer::Arrows::Both, 1, width,
                    "\u03a3 = " + formatChartNumber(model.nominalTotalSigned),
                    translate(locale, "chain.diagramAccumulatedSum"));
    writeLimits(w, model, layout, bottomY, width, locale);

    const std::string bottom = translate(locale, "chain.diagramWorstCase") + " " +
                               formatPlusMinus(FormatInput::of(analysis.worstCaseTolerance), 3) +
                               " \u00b7 RSS " + formatPlusMinus(FormatInput::of(analysis.rssTolerance), 3);
    const double bottomX = keptInside(D::width / 2, estimateTextWidth(bottom, LABEL_SIZE, true), width);
    w.out += "<text x=\"" + n(bottomX) + "\" y=\"" + n(layout.summaryY + 46) +
             "\" text-anchor=\"middle\" font-size=\"8\" fill=\"" + P::muted + "\">" + escapeXml(bottom) +
             "</text>\n";
}

}  // namespace

std::optional<ChainDiagramSvg> buildChainDiagramSvg(const ChainRows& chainRows,
                                                    const Specification& specification,
                                                    const ChainAnalysis& analysis, std::string_view locale,
                                                    std::optional<double> displayWidth,
                                                    std::optional<double> displayHeight) {
    const ChainDiagramModel model = buildChainDiagramModel(chainRows, specification, analysis.nominalGap);
    const std::optional<DiagramLayout> layoutOpt = computeDiagramLayout(model);
    if (!layoutOpt) return std::nullopt;
    const DiagramLayout& layout = *layoutOpt;
    const double width = drawingWidth(model, layout);

    Writer w;
    w.out.reserve(4096 + model.segments.size() * 900);
    writeOpening(w, width, layout.height, displayWidth, displayHeight, locale);
    for (std::size_t k = 0; k < layout.rows.size(); ++k) writeBand(w, model, layout, k, width);
    writeBandJoins(w, model, layout);
    writeSummary(w, model, layout, analysis, width, locale);
    w.out += "</svg>\n";
    return ChainDiagramSvg{std::move(w.out), width, layout.height};
}

std::optional<std::string> renderChainDiagramSvg(const ChainRows& chainRows,
                                                 const Specification& specification,
                                                 const ChainAnalysis& analysis, std::string_view locale) {
    std::optional<ChainDiagramSvg> built = buildChainDiagramSvg(chainRows, specification, analysis, locale);
    if (!built) return std::nullopt;
    return std::move(built->svg);
}

}  // namespace zelkora
