#include "core/charts/distribution_chart.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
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

// The chart's axis over the curve's domain and its vertical scale (the normal's peak in units).
struct Frame {
    double mu = 0, sigma = 1;
    double xMin = 0, xMax = 1, span = 1;
    double unitHeight = ChartCanvas::plotHeight;
    double px(double x) const { return ChartCanvas::marginLeft + (x - xMin) / span * ChartCanvas::plotWidth; }
    double py(double x) const {
        const double h = std::exp(-((x - mu) * (x - mu)) / (2 * sigma * sigma));
        return ChartCanvas::baseY - h * unitHeight;
    }
};

// μ ± 4σ, widened to half a σ beyond each limit; nothing when σ or the axis is not finite.
std::optional<Frame> chartFrame(double mu, double sigma, const std::optional<double>& L,
                                const std::optional<double>& U) {
    if (!std::isfinite(mu) || !std::isfinite(sigma) || sigma <= 0) return std::nullopt;
    Frame f;
    f.mu = mu;
    f.sigma = sigma;
    f.xMin = mu - 4 * sigma;
    if (L) f.xMin = std::min(f.xMin, *L - 0.5 * sigma);
    f.xMax = mu + 4 * sigma;
    if (U) f.xMax = std::max(f.xMax, *U + 0.5 * sigma);
    f.span = std::max(f.xMax - f.xMin, 1e-9);
    if (!std::isfinite(f.xMin) || !std::isfinite(f.xMax) || !std::isfinite(f.span)) return std::nullopt;
    return f;
}

// The curve's samples, with exact points at the limits and target boundaries, so the zones split
// where they should and not at the nearest sample.
std::vector<CurvePoint> curvePoints(const Frame& f, std::initializer_list<std::optional<double>> boundaries) {
    std::vector<CurvePoint> points;
    points.reserve(ChartCanvas::curveSamples + 4);
    const int intervals = ChartCanvas::curveSamples - 1;
    for (int i = 0; i <= intervals; ++i) {
        const double x = f.xMin + f.span * i / intervals;
        points.push_back({x, f.px(x), f.py(x)});
    }
    const double firstX = points.front().x;
    const double lastX = points.back().x;
    for (const std::optional<double>& b : boundaries) {
        if (!b || !(*b > firstX && *b < lastX)) continue;
        const bool near = std::any_of(points.begin(), points.end(),
                                      [&](const CurvePoint& p) { return std::fabs(p.x - *b) <= EPS; });
        if (!near) points.push_back({*b, f.px(*b), f.py(*b)});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
    return points;
}

std::optional<double> limitOf(const LimitValue& v) {
    if (v.isNA() || !std::isfinite(v.number())) return std::nullopt;
    return v.number();
}

// The zone rule: the curve between a and b closed along the baseline, or nothing when the curve
// there stays within one unit of the baseline (no sliver of colour for a vanishing tail).
std::optional<std::string> zonePath(const std::vector<CurvePoint>& points, double a, double b,
                                    const Frame& f) {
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
    d.moveTo(f.px(a), ChartCanvas::baseY);
    for (const CurvePoint* p : inside) d.lineTo(p->px, p->py);
    d.lineTo(f.px(b), ChartCanvas::baseY);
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
std::string histogramPath(const SimulatedHistogram& h, const HistogramBars& bars, const Frame& f) {
    const double xMin = f.xMin, xMax = f.xMax;
    const auto px = [&f](double x) { return f.px(x); };
    PathData d;
    bool started = false;
    double lastRight = xMin;
    for (std::size_t i = 0; i < bars.heights.size(); ++i) {
        const double left = std::max(xMin, h.lo + h.width * static_cast<double>(i));
        const double right = std::min(xMax, h.lo + h.width * static_cast<double>(i + 1));
        if (!(left < right)) continue;
        if (!started) d.moveTo(px(left), ChartCanvas::baseY);
        started = true;
        const double top = ChartCanvas::baseY - bars.heights[i] * f.unitHeight;
        d.lineTo(px(left), top);
        d.lineTo(px(right), top);
        lastRight = right;
    }
    d.lineTo(px(lastRight), ChartCanvas::baseY);
    d.close();
    return d.str();
}

// The ±3σ lines, the target window and the side that limits Cpk.
CapabilityMarkers capabilityMarkers(const Frame& f, const std::optional<double>& L,
                                    const std::optional<double>& U, const ChainAnalysis& analysis,
                                    const DistributionChartGeometry& g) {
    const double mu = f.mu, sigma = f.sigma, T = analysis.targetCpk;
    const bool hasTarget = std::isfinite(T) && T > 0;
    CapabilityMarkers m;
    const double inf = std::numeric_limits<double>::infinity();
    const double cL = L ? (mu - *L) / (3 * sigma) : inf;
    const double cU = U ? (*U - mu) / (3 * sigma) : inf;
    m.limitingSide = cL <= cU ? LimitingSide::Lower : LimitingSide::Upper;
    if (L && hasTarget) m.targetLowerX = f.px(mu - (mu - *L) / T);
    if (U && hasTarget) m.targetUpperX = f.px(mu + (*U - mu) / T);
    m.minus3SigmaX = f.px(mu - 3 * sigma);
    m.plus3SigmaX = f.px(mu + 3 * sigma);
    m.cpk = analysis.cpk.number();
    m.targetCpk = T;
    m.lowerX = g.lowerX;
    m.upperX = g.upperX;
    return m;
}

}  // namespace

std::optional<DistributionChartGeometry> computeDistributionChart(const ChainAnalysis& analysis,
                                                                  const LimitValue& lowerLimit,
                                                                  const LimitValue& upperLimit,
                                                                  const SimulatedHistogram* histogram) {
    const std::optional<double> L = limitOf(lowerLimit);
    const std::optional<double> U = limitOf(upperLimit);
    std::optional<Frame> frame = chartFrame(analysis.mean, analysis.sigmaTotal, L, U);
    if (!frame) return std::nullopt;
    Frame& f = *frame;
    // A histogram taller than the curve shrinks both, so the bars stay inside the plot.
    const std::optional<HistogramBars> bars =
        histogram ? histogramBars(*histogram, f.sigma, f.xMin, f.xMax) : std::nullopt;
    if (bars) f.unitHeight /= std::max(1.0, bars->highest);

    const double T = analysis.targetCpk;
    const bool hasTarget = std::isfinite(T) && T > 0;
    const bool hasCpk = analysis.cpk.isNumber();
    std::optional<double> KL = L;
    std::optional<double> KU = U;
    if (hasCpk && hasTarget) {
        KL = L ? std::optional<double>(f.mu - (f.mu - *L) / T) : std::nullopt;
        KU = U ? std::optional<double>(f.mu + (U.value() - f.mu) / T) : std::nullopt;
    }
    const std::vector<CurvePoint> points = curvePoints(f, {L, U, KL, KU});

    DistributionChartGeometry g;
    g.lower = L;
    g.upper = U;
    PathData area;
    area.moveTo(f.px(f.xMin), ChartCanvas::baseY);
    for (const CurvePoint& p : points) area.lineTo(p.px, p.py);
    area.lineTo(f.px(f.xMax), ChartCanvas::baseY);
    area.close();
    g.area = area.str();
    if (bars) g.histogramArea = histogramPath(*histogram, *bars, f);

    if (KL) g.leftArea = zonePath(points, f.xMin, *KL, f);
    g.centerArea = zonePath(points, KL.value_or(f.xMin), KU.value_or(f.xMax), f);
    if (KU) g.rightArea = zonePath(points, *KU, f.xMax, f);

    if (L) g.lowerX = f.px(*L);
    if (U) g.upperX = f.px(*U);
    g.meanX = f.px(f.mu);
    g.mean = f.mu;
    if (hasCpk && (L || U)) g.capabilityMarkers = capabilityMarkers(f, L, U, analysis, g);
    return g;
}

}  // namespace zelkora
