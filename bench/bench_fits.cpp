#include <benchmark/benchmark.h>

#include "core/fits/iso286.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "large_project.hpp"

namespace {

using namespace zelkora;

// A chain whose every part is drawn: linear rows with unequal deviations, fits as H7/g6.
ToleranceChain drawnChain(int rows) {
    ToleranceChain chain = bench::makeChain(0, rows);
    chain.chainRows.editEach([](ChainRow& row) {
        auto take = [&row](RowPart part, const char* text) {
            const auto edit = toleranceEdit(row, part, parseToleranceText(text));
            if (const auto* p = std::get_if<ChainRowPatch>(&edit)) applyPatch(row, *p);
        };
        if (row.itemType == ItemType::Linear) {
            take(RowPart::Linear, "+0.1/-0.05");
        } else {
            take(RowPart::Hole, "H7");
            take(RowPart::Shaft, "g6");
        }
    });
    return chain;
}

// Analysis of drawn rows: the drawn form rides along, the calculation reads the symmetric form.
void BM_AnalyzeDrawnChain(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const ToleranceChain chain = drawnChain(rows);
    for (auto _ : state) {
        ChainAnalysis analysis = analyzeChain(chain);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["time_per_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyzeDrawnChain)->Arg(10000);

// One typed fit code read and looked up, as the tolerance field does on a keystroke.
void BM_ParseFitCode(benchmark::State& state) {
    const char* const texts[] = {"25 H7",  "g6",    "\u00d810 h9", "400 F8",
                                 "100 K7", "2 js5", "180 zc11",    "1200 p6"};
    std::size_t i = 0;
    for (auto _ : state) {
        const ToleranceText t = parseToleranceText(texts[i++ % std::size(texts)]);
        const FitLookup fit = iso286Deviations(t.size.value_or(25.0), t.toleranceClass);
        benchmark::DoNotOptimize(fit);
    }
}
BENCHMARK(BM_ParseFitCode);

}  // namespace
