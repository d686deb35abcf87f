#include <benchmark/benchmark.h>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/analyze_chain.hpp"
#include "large_project.hpp"

namespace {

using namespace zelkora;

// Geometry and SVG text of the distribution chart (81 curve samples, three zones).
void BM_ChartSvg(benchmark::State& state) {
    const ToleranceChain chain = bench::makeChain(0, 50);
    const ChainAnalysis analysis = analyzeChain(chain);
    for (auto _ : state) {
        auto svg = renderDistributionChartSvg(analysis, chain.specification.lowerLimit,
                                              chain.specification.upperLimit);
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_ChartSvg);

// Model, layout and SVG text of the chain diagram for a chain of that many rows.
void BM_DiagramSvg(benchmark::State& state) {
    const ToleranceChain chain = bench::makeChain(0, static_cast<int>(state.range(0)));
    const ChainAnalysis analysis = analyzeChain(chain);
    for (auto _ : state) {
        auto svg = renderChainDiagramSvg(chain.chainRows, chain.specification, analysis);
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_DiagramSvg)->Arg(3)->Arg(50)->Arg(200);

}  // namespace
