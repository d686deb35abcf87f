#include "core/charts/distribution_chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/charts/svg_text.hpp"

namespace zelkora {
namespace {

constexpr double EPS = 1e-12;

struct CurvePoint {
    double x, px, py;
};

std::optional<double> limitOf(const LimitValue& v) {
    if (v.isNA() || !std::isfinite(v.number())) return std::nullopt;
    return v.number();
}

// The zone rule: the curve between a and b closed along the baseline, or nothing when the curve
// there stays within one unit of the baseline (no sliver of colour for a vanishing tail).
template <class Px>
std::optional<std::string> zonePath(const std::vector<CurvePoint>& points, double a, double b, const Px& px) {
    std::vector<const CurvePoint*> inside;
    double highest = -std::numeric_limits<double>::infinity();
    for (const CurvePoint& p : points) {
        if (p.x >= a - EPS && p.x <= b + EPS) {
            inside.push_back(&p);
            highest = std::max(highest, ChartCanvas::baseY - p.py);
        }
    }
    if (inside.empty() || highest < 1) return std::nullopt;
    PathData d;
    d.moveTo(px(a), ChartCanvas::baseY);
    for (const CurvePoint* p : inside) d.lineTo(p->px, p->py);
    d.lineTo(px(b), ChartCanvas::baseY);
    d.close();
    return d.str();
}

// A histogram's bars as densities on the curve's scale, where the normal's peak is 1: a bar of
// count c out of n, w wide, stands c / (n·w) · σ√(2π) high. Nothing when no bar shows on [xMin, xMax].
struct HistogramBars {
    std::vector<double> heights;
    double highest = 0;  // of the bars on the axis
};

std::optional<HistogramBars> histogramBars(const SimulatedHistogram& h, double sigma, double xMin,
                                           double xMax) {
    if (h.counts.empty() || !std::isfinite(h.lo) || !std::isfinite(h.width) || !(h.width > 0))
        return std::nullopt;
    double n = 0;
    for (const std::uint64_t c : h.counts) n += static_cast<double>(c);
    const double hi = h.lo + h.width * static_cast<double>(h.counts.size());
    if (!(n > 0) || !std::isfinite(hi) || hi <= xMin || h.lo >= xMax) return std::nullopt;
    const double scale = sigma * std::sqrt(2 * std::numbers::pi) / (n * h.width);
    HistogramBars bars;
    bars.heights.reserve(h.counts.size());
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        const double height = static_cast<double>(h.counts[i]) * scale;
        const double left = h.lo + h.width * static_cast<double>(i);
        if (left < xMax && left + h.width > xMin) bars.highest = std::max(bars.highest, height);
        bars.heights.push_back(height);
    }
    if (!(bars.highest > 0) || !std::isfinite(bars.highest)) return std::nullopt;
    return bars;
}

// The bars as one step outline along the baseline, cut to [xMin, xMax].
template <class Px>
std::string histogramPath(const SimulatedHistogram& h, const HistogramBars& bars, double xMin, double xMax,
                          double unitHeight, const Px& px) {
    PathData d;
    bool started = false;
    double lastRight = xMin;
    for (std::size_t i = 0; i < bars.heights.size(); ++i) {
        const double left = std::max(xMin, h.lo + h.width * static_cast<double>(i));
        const double right = std::min(xMax, h.lo + h.width * static_cast<double>(i + 1));
        if (!(left < right)) continue;
        if (!started) d.moveTo(px(left), ChartCanvas::baseY);
        started = true;
        const double top = ChartCanvas::baseY - bars.heights[i] * unitHeight;
        d.lineTo(px(left), top);
        d.lineTo(px(right), top);
        lastRight = right;
    }
    d.lineTo(px(lastRight), ChartCanvas::baseY);
    d.close();
    return d.str();
}

}  // namespace

std::optional<DistributionChartGeometry> computeDistributionChart(const ChainAnalysis& analysis,
                                                                  const LimitValue& lowerLimit,
                                                                  const LimitValue& upperLimit,
                                                                  const SimulatedHistogram* histogram) {
    const double mu = analysis.mean;
    const double sigma = analysis.sigmaTotal;
    if (!std::isfinite(mu) || !std::isfinite(sigma) || sigma <= 0) return std::nullopt;

    const std::optional<double> L = limitOf(lowerLimit);
    const std::optional<double> U = limitOf(upperLimit);

    double xMin = mu - 4 * sigma;
    if (L) xMin = std::min(xMin, *L - 0.5 * sigma);
    double xMax = mu + 4 * sigma;
    if (U) xMax = std::max(xMax, *U + 0.5 * sigma);
    const double span = std::max(xMax - xMin, 1e-9);
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(span)) return std::nullopt;

    const auto px = [&](double x) {
        return ChartCanvas::marginLeft + (x - xMin) / span * ChartCanvas::plotWidth;
    };
    // A histogram taller than the curve shrinks both, so the bars stay inside the plot.
    const std::optional<HistogramBars> bars =
        histogram ? histogramBars(*histogram, sigma, xMin, xMax) : std::nullopt;
    const double unitHeight = ChartCanvas::plotHeight / std::max(1.0, bars ? bars->highest : 1.0);
    const auto py = [&](double x) {
        const double h = std::exp(-((x - mu) * (x - mu)) / (2 * sigma * sigma));
        return ChartCanvas::baseY - h * unitHeight;
    };

    std::vector<CurvePoint> points;
    points.reserve(ChartCanvas::curveSamples + 4);
    const int intervals = ChartCanvas::curveSamples - 1;
    for (int i = 0; i <= intervals; ++i) {
        const double x = xMin + span * i / intervals;
        points.push_back({x, px(x), py(x)});
    }

    const double T = analysis.targetCpk;
    const bool hasTarget = std::isfinite(T) && T > 0;
    const bool hasCpk = analysis.cpk.isNumber();
    std::optional<double> KL = L;
    std::optional<double> KU = U;
    if (hasCpk && hasTarget) {
        KL = L ? std::optional<double>(mu - (mu - *L) / T) : std::nullopt;
        KU = U ? std::optional<double>(mu + (U.value() - mu) / T) : std::nullopt;
    }

    // Exact points at the limits and target boundaries, so the zones split where they should and
    // not at the nearest sample.
    const double firstX = points.front().x;
    const double lastX = points.back().x;
    for (const std::optional<double>& b : {L, U, KL, KU}) {
        if (!b || !(*b > firstX && *b < lastX)) continue;
        const bool near = std::any_of(points.begin(), points.end(),
                                      [&](const CurvePoint& p) { return std::fabs(p.x - *b) <= EPS; });
        if (!near) points.push_back({*b, px(*b), py(*b)});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

    DistributionChartGeometry g;
    g.lower = L;
    g.upper = U;
    PathData area;
    area.moveTo(px(xMin), ChartCanvas::baseY);
    for (const CurvePoint& p : points) area.lineTo(p.px, p.py);
    area.lineTo(px(xMax), ChartCanvas::baseY);
    area.close();
    g.area = area.str();

    if (bars) g.histogramArea = histogramPath(*histogram, *bars, xMin, xMax, unitHeight, px);

    if (KL) g.leftArea = zonePath(points, xMin, *KL, px);
    g.centerArea = zonePath(points, KL.value_or(xMin), KU.value_or(xMax), px);
    if (KU) g.rightArea = zonePath(points, *KU, xMax, px);

    if (L) g.lowerX = px(*L);
    if (U) g.upperX = px(*U);
    g.meanX = px(mu);
    g.mean = mu;

    if (hasCpk && (L || U)) {
        CapabilityMarkers m;
        const double inf = std::numeric_limits<double>::infinity();
        const double cL = L ? (mu - *L) / (3 * sigma) : inf;
        const double cU = U ? (*U - mu) / (3 * sigma) : inf;
        m.limitingSide = cL <= cU ? LimitingSide::Lower : LimitingSide::Upper;
        if (L && hasTarget) m.targetLowerX = px(mu - (mu - *L) / T);
        if (U && hasTarget) m.targetUpperX = px(mu + (*U - mu) / T);
        m.minus3SigmaX = px(mu - 3 * sigma);
        m.plus3SigmaX = px(mu + 3 * sigma);
        m.cpk = analysis.cpk.number();
        m.targetCpk = T;
        m.lowerX = g.lowerX;
        m.upperX = g.upperX;
        g.capabilityMarkers = m;
    }
    return g;
}

}  // namespace zelkora
