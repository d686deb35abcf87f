// Undo and redo of one step on the large project, through the restore of the chain, analysis and
// the remembered-state write to a real SQLite file; and pasting 500 rows read from spreadsheet text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clipboard/row_clipboard.hpp"
#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "large_project.hpp"
#include "timings.hpp"

namespace {

using namespace zelkora;

using bench::reportMicros;
using bench::TempFolder;

void BM_UndoRedoLarge(benchmark::State& state) {
    TempFolder folder;
    if (!folder.made) return state.SkipWithError("cannot create a temporary folder");
    auto kv =
        std::make_shared<SqliteKeyValueStore>(std::filesystem::path(folder.path) / "local-store.sqlite3");
    AppStore store(kv);
    store.loadProject("/bench/large.zelkora.json", bench::makeLargeProject());
    // A full history, as after a long session: 200 edits of the middle chain's rows.
    store.selectChain(store.state().project.chains[100]->id);
    for (int i = 0; i < 200; ++i) {
        store.endTypingStep();
        store.updateChainRow(activeRows(store.state())[static_cast<std::size_t>(i % 50)].id,
                             {.nominalDim = 5 + i * 0.01});
    }
    std::vector<double> micros;
    bool undo = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (undo)
            store.undo();
        else
            store.redo();
        const auto end = std::chrono::steady_clock::now();
        undo = !undo;
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    reportMicros(state, micros);
}

void BM_Paste500Rows(benchmark::State& state) {
    const ToleranceChain source = bench::makeChain(1, 500);
    const std::string text = formatClipboardRows(source.chainRows.toVector(), LOCALE_EN_US);
    TempFolder folder;
    if (!folder.made) return state.SkipWithError("cannot create a temporary folder");
    auto kv =
        std::make_shared<SqliteKeyValueStore>(std::filesystem::path(folder.path) / "local-store.sqlite3");
    AppStore store(kv);
    store.loadProject("/bench/large.zelkora.json", bench::makeLargeProject());
    std::vector<double> micros;
    for (auto _ : state) {
        // Read, insert as one step and write the remembered entry; then back for the next round.
        const auto start = std::chrono::steady_clock::now();
        PastedRows pasted = parseClipboardRows(text);
        store.insertChainRows(activeRows(store.state()).size(), std::move(pasted.rows));
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        state.PauseTiming();
        store.undo();
        state.ResumeTiming();
    }
    reportMicros(state, micros);
    state.counters["text_kB"] = static_cast<double>(text.size()) / 1024.0;
}

BENCHMARK(BM_UndoRedoLarge)->Name("BM_UndoRedo/large")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paste500Rows)->Name("BM_Paste/500rows")->Unit(benchmark::kMillisecond);

}  // namespace
