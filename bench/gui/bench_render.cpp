// What one edit costs the chart and the diagram on screen: building their SVG text and rasterising
// it at the size the panels show (budget: 8 ms together for a 50-row chain).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_application.hpp"
#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "ui/kit/svg_image.hpp"

namespace {

using namespace zelkora;

// The rasteriser needs a GUI application (fonts, images). Another benchmark file may run its own
// main(); whichever made the application, it is shared.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    bench::ensureBenchApplication();
    // Fonts are registered on the first rendering; keep that one-off cost out of the figures.
    renderSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"><text>a</text></svg>", 1);
}

// A chain of n rows, every third a hole/shaft fit, mixed directions: the same on every run.
ToleranceChain benchChain(int n) {
    ToleranceChain chain = createChain("1", false);
    for (int i = 0; i < n; ++i) {
        ChainRow row = createBlankRow(i + 1);
        row.id = "row-" + std::to_string(i);
        row.partCode = "P" + std::to_string(i + 1);
        if (i % 3 == 2) {
            row.itemType = ItemType::ShaftHole;
            row.holeNominal = 6.0 + i % 5;
            row.shaftNominal = 5.9 + i % 5;
            row.holeTolerance = row.shaftTolerance = 0.02;
            row.shaftHoleAlign = static_cast<ShaftHoleAlign>(i % 3);
            row.shaftHoleOrder = i % 2 ? ShaftHoleOrder::ShaftFirst : ShaftHoleOrder::HoleFirst;
        } else {
            row.nominalDim = 2.5 + (i * 7) % 11;
            row.dimTolerance = 0.01 + (i % 4) * 0.01;
            row.direction = i % 4 == 1 ? -1 : 1;
        }
        chain.chainRows.push_back(std::move(row));
    }
    chain.specification.lowerLimit = -5.0;
    chain.specification.upperLimit = 400.0;
    return chain;
}

// The chart as the results panel shows it: about 300 px wide, aspect kept.
void BM_RenderChart(benchmark::State& state) {
    ensureApplication();
    const ToleranceChain chain = benchChain(50);
    const ChainAnalysis analysis = analyzeChain(chain);
    const double dpr = static_cast<double>(state.range(0));
    const QSize pixels(static_cast<int>(300 * dpr), static_cast<int>(158 * dpr));
    for (auto _ : state) {
        const auto svg = renderDistributionChartSvg(analysis, chain.specification.lowerLimit,
                                                    chain.specification.upperLimit);
        QImage image = renderSvgToSize(*svg, pixels);
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel("device pixel ratio " + std::to_string(state.range(0)));
}
BENCHMARK(BM_RenderChart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The diagram at its natural size (520 units wide, one pixel a unit), as at 100 % in a pane that
// fits its width; rows as given.
void BM_RenderDiagram(benchmark::State& state) {
    ensureApplication();
    const ToleranceChain chain = benchChain(static_cast<int>(state.range(0)));
    const ChainAnalysis analysis = analyzeChain(chain);
    QSize size;
    for (auto _ : state) {
        const auto built = buildChainDiagramSvg(chain.chainRows, chain.specification, analysis);
        size = QSize(static_cast<int>(built->width), static_cast<int>(built->height));
        QImage image = renderSvgToSize(built->svg, size);
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " px");
}
BENCHMARK(BM_RenderDiagram)->Arg(3)->Arg(50)->Unit(benchmark::kMillisecond);

// The same picture through librsvg alone, for comparison with the direct drawing above.
void BM_RenderDiagramLibrsvg(benchmark::State& state) {
    ensureApplication();
    const ToleranceChain chain = benchChain(static_cast<int>(state.range(0)));
    const ChainAnalysis analysis = analyzeChain(chain);
    for (auto _ : state) {
        const auto built = buildChainDiagramSvg(chain.chainRows, chain.specification, analysis);
        RenderedSvg image = renderSvgWithLibrsvg(
            built->svg, QSize(static_cast<int>(built->width), static_cast<int>(built->height)));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderDiagramLibrsvg)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

// Weak, so that a benchmark file with its own main() takes precedence in the shared program.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
