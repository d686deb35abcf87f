#include "core/charts/distribution_chart_svg.hpp"

#include <algorithm>
#include <cmath>

#include "core/charts/label_nudge.hpp"
#include "core/charts/svg_text.hpp"
#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"

namespace zelkora {
namespace {

namespace C = ChartCanvas;
namespace P = ChartPalette;

std::string strokeAttrs(const SvgPaint& paint, double width) {
    std::string s = " stroke=\"" + escapeXml(paint.colour) + "\"";
    if (paint.opacity != 1) s += " stroke-opacity=\"" + svgNum(paint.opacity) + "\"";
    s += " stroke-width=\"" + svgNum(width) + "\"";
    return s;
}

std::string fillAttrs(const SvgPaint& paint) {
    std::string s = " fill=\"" + escapeXml(paint.colour) + "\"";
    if (paint.opacity != 1) s += " fill-opacity=\"" + svgNum(paint.opacity) + "\"";
    return s;
}

void line(std::string& out, double x1, double y1, double x2, double y2, const SvgPaint& paint, double width,
          const char* dash = nullptr) {
    out += "<line x1=\"" + svgNum(x1) + "\" y1=\"" + svgNum(y1) + "\" x2=\"" + svgNum(x2) + "\" y2=\"" +
           svgNum(y2) + "\"" + strokeAttrs(paint, width);
    if (dash) out += std::string(" stroke-dasharray=\"") + dash + "\"";
    out += "/>\n";
}

void text(std::string& out, double x, double y, double size, const SvgPaint& fill,
          const std::string& content) {
    out += "<text x=\"" + svgNum(x) + "\" y=\"" + svgNum(y) + "\" text-anchor=\"middle\" font-size=\"" +
           svgNum(size) + "\"" + fillAttrs(fill) + ">" + escapeXml(content) + "</text>\n";
}

void zone(std::string& out, const std::optional<std::string>& d, const char* colour) {
    if (d) out += "<path d=\"" + *d + "\" fill=\"" + colour + "\" stroke=\"none\"/>\n";
}

std::string twoDecimals(double v) { return formatResultNumber(FormatInput::of(v), 2); }

// The ±3σ lines and the target window's lines, with the Cpk and target labels kept apart under
// the axis.
void capabilityMarkers(std::string& out, const CapabilityMarkers& m, const DistributionChartStyle& style,
                       double ts) {
    const double markerSize = 7 * ts;
    const double gap = 4 * ts;
    const bool monospace = false;
    const SvgPaint spread{P::processSpreadStroke};
    const SvgPaint target{P::targetCpkStroke};
    line(out, m.minus3SigmaX, C::markerTopY, m.minus3SigmaX, C::baseY, spread, P::processSpreadStrokeWidth,
         P::processSpreadStrokeDasharray);
    line(out, m.plus3SigmaX, C::markerTopY, m.plus3SigmaX, C::baseY, spread, P::processSpreadStrokeWidth,
         P::processSpreadStrokeDasharray);
    // A target line on top of its limit tick says nothing more; leave it out.
    const auto farFrom = [](double x, const std::optional<double>& limitX) {
        return !limitX || std::abs(x - *limitX) > C::targetLineSuppression;
    };
    if (m.targetLowerX && farFrom(*m.targetLowerX, m.lowerX))
        line(out, *m.targetLowerX, C::markerTopY, *m.targetLowerX, C::baseY, target, P::targetCpkStrokeWidth,
             P::targetCpkStrokeDasharray);
    if (m.targetUpperX && farFrom(*m.targetUpperX, m.upperX))
        line(out, *m.targetUpperX, C::markerTopY, *m.targetUpperX, C::baseY, target, P::targetCpkStrokeWidth,
             P::targetCpkStrokeDasharray);

    const double lowerSideX = m.targetLowerX.value_or(m.minus3SigmaX);
    const double upperSideX = m.targetUpperX.value_or(m.plus3SigmaX);
    const bool lowerLimits = m.limitingSide == LimitingSide::Lower;
    const double labelY = C::baseY + C::cpkLabelOffset * ts;
    const std::string targetText =
        style.targetCpkLabel ? style.targetCpkLabel(twoDecimals(m.targetCpk)) : twoDecimals(m.targetCpk);
    const std::string cpkText = style.cpkLabel ? style.cpkLabel(twoDecimals(m.cpk)) : twoDecimals(m.cpk);
    const std::vector<double> x = nudgeLabels(
        {{lowerLimits ? upperSideX : lowerSideX, estimateTextWidth(targetText, markerSize, monospace)},
         {lowerLimits ? lowerSideX : upperSideX, estimateTextWidth(cpkText, markerSize, monospace)}},
        gap, 0, C::width);
    text(out, x[0], labelY, markerSize, target, targetText);
    text(out, x[1], labelY, markerSize, spread, cpkText);
}

}  // namespace

DistributionChartStyle reportChartStyle(std::string_view locale) {
    const std::string catalogue = isChineseLocale(locale) ? std::string(LOCALE_ZH_CN) : std::string(locale);
    DistributionChartStyle s;
    s.fixedSize = true;
    s.ariaLabel = translate(catalogue, "chart.ariaLabel");
    s.fontFamily = "sans-serif";
    s.baselineStroke = {"#d4d4d4"};
    s.curveStroke = {"#525252"};
    s.meanStroke = {P::meanStroke};
    s.targetCpkLabel = [catalogue](const std::string& v) {
        return translate(catalogue, "chart.targetCpk", {{"value", v}});
    };
    s.cpkLabel = [catalogue](const std::string& v) {
        return translate(catalogue, "chart.cpk", {{"value", v}});
    };
    return s;
}

double distributionChartHeight(double textScale) {
    // The lowest labels (Cpk and target) stand cpkLabelOffset under the axis; bigger text needs
    // more room under them than the canvas has.
    return std::max(C::height, C::baseY + (C::cpkLabelOffset + 4) * textScale);
}

std::string buildDistributionChartSvg(const DistributionChartGeometry& g,
                                      const DistributionChartStyle& style) {
    const double ts = std::max(1.0, style.textScale);
    const double height = distributionChartHeight(ts);
    const double limitSize = 8 * ts;
    const bool monospace = false;
    const double gap = 4 * ts;

    // Texts of the line under the axis (limits and mean) and of the line below it (Cpk and
    // target): each line's labels are kept apart and inside the canvas.
    const std::string lowerText = g.lower ? "LSL " + formatChartNumber(*g.lower) : std::string();
    const std::string upperText = g.upper ? "USL " + formatChartNumber(*g.upper) : std::string();
    const std::string meanText = "μ " + formatChartNumber(g.mean);
    const bool drawLower = g.lower && g.lowerX;
    const bool drawUpper = g.upper && g.upperX;
    std::vector<LabelSpan> firstLine{{g.meanX, estimateTextWidth(meanText, limitSize, monospace)}};
    if (drawLower) firstLine.push_back({*g.lowerX, estimateTextWidth(lowerText, limitSize, monospace)});
    if (drawUpper) firstLine.push_back({*g.upperX, estimateTextWidth(upperText, limitSize, monospace)});
    const std::vector<double> firstX = nudgeLabels(firstLine, gap, 0, C::width);
    const double meanLabelX = firstX[0];
    const double lowerLabelX = drawLower ? firstX[1] : 0;
    const double upperLabelX = drawUpper ? firstX[drawLower ? 2 : 1] : 0;

    std::string out;
    out.reserve(8192);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 " + svgNum(height) + "\"";
    if (style.fixedSize) out += " width=\"320\" height=\"" + svgNum(height) + "\"";
    out += " role=\"img\" aria-label=\"" + escapeXml(style.ariaLabel) + "\" font-family=\"" +
           escapeXml(style.fontFamily) + "\">\n";

    line(out, C::marginLeft, C::baseY, C::width - C::marginRight, C::baseY, style.baselineStroke, 1);
    zone(out, g.leftArea, P::outOfSpec);
    zone(out, g.rightArea, P::outOfSpec);
    zone(out, g.centerArea, P::inSpec);
    if (g.histogramArea)
        out += "<path d=\"" + *g.histogramArea + "\"" + fillAttrs(style.histogramFill) +
               strokeAttrs(style.histogramStroke, 0.6) + " stroke-linejoin=\"miter\"/>\n";
    out += "<path d=\"" + g.area + "\" fill=\"none\"" + strokeAttrs(style.curveStroke, 1.2) + "/>\n";

    const SvgPaint specPaint{P::specLimitStroke};
    if (drawLower) {
        line(out, *g.lowerX, C::baseY - C::limitTickHeight, *g.lowerX, C::baseY, specPaint,
             P::specLimitStrokeWidth);
        text(out, lowerLabelX, C::baseY + C::limitLabelOffset * ts, limitSize, specPaint, lowerText);
    }
    if (drawUpper) {
        line(out, *g.upperX, C::baseY - C::limitTickHeight, *g.upperX, C::baseY, specPaint,
             P::specLimitStrokeWidth);
        text(out, upperLabelX, C::baseY + C::limitLabelOffset * ts, limitSize, specPaint, upperText);
    }

    if (g.capabilityMarkers) capabilityMarkers(out, *g.capabilityMarkers, style, ts);

    line(out, g.meanX, C::markerTopY, g.meanX, C::baseY, style.meanStroke, 1);
    text(out, meanLabelX, C::baseY + C::meanLabelOffset * ts, limitSize, style.meanStroke, meanText);
    out += "</svg>\n";
    return out;
}

std::optional<std::string> renderDistributionChartSvg(const ChainAnalysis& analysis,
                                                      const LimitValue& lowerLimit,
                                                      const LimitValue& upperLimit, std::string_view locale,
                                                      const SimulatedHistogram* histogram) {
    const std::optional<DistributionChartGeometry> g =
        computeDistributionChart(analysis, lowerLimit, upperLimit, histogram);
    if (!g) return std::nullopt;
    return buildDistributionChartSvg(*g, reportChartStyle(locale));
}

}  // namespace zelkora
