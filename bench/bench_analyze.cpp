#include <benchmark/benchmark.h>

#include "core/model/analyze_chain.hpp"
#include "large_project.hpp"

namespace {

using namespace zelkora;

// Seconds per row, printed with an SI prefix (e.g. 15.2n).
benchmark::Counter perRow(int rows) {
    return benchmark::Counter(rows,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AnalyzeChain(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const ToleranceChain chain = bench::makeChain(0, rows);
    const ChainContent content{chain.header, chain.specification, chain.chainRows};
    for (auto _ : state) {
        ChainAnalysis analysis = analyzeChain(content);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["time_per_row"] = perRow(rows);
}
BENCHMARK(BM_AnalyzeChain)->Arg(10)->Arg(1000)->Arg(10000);

// The same recomputation into a kept analysis, as a caller that holds its result does on every edit.
void BM_AnalyzeChainInto(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const ToleranceChain chain = bench::makeChain(0, rows);
    ChainAnalysis analysis;
    for (auto _ : state) {
        analyzeChainInto(chain.specification, chain.chainRows, analysis);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["time_per_row"] = perRow(rows);
}
BENCHMARK(BM_AnalyzeChainInto)->Arg(10)->Arg(1000)->Arg(10000);

// What the project summary and the project report do: every chain of the large project.
void BM_AnalyzeLargeProject(benchmark::State& state) {
    const Project project = bench::makeLargeProject();
    for (auto _ : state) {
        for (const ChainPtr& chain : project.chains) {
            ChainAnalysis analysis = analyzeChain(*chain);
            benchmark::DoNotOptimize(analysis);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(project.chains.size()));
}
BENCHMARK(BM_AnalyzeLargeProject);

}  // namespace
