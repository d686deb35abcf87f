// One keystroke in a table cell: updateChainRow changing a nominal, through the chain's replacement, analysis
// and the remembered-state write to a real SQLite file in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "large_project.hpp"
#include "timings.hpp"

namespace {

using namespace zelkora;

void keystroke(benchmark::State& state, bool large) {
    const bench::TempFolder folder;
    if (!folder.made) return state.SkipWithError("cannot create a temporary folder");
    {
        auto kv =
            std::make_shared<SqliteKeyValueStore>(std::filesystem::path(folder.path) / "local-store.sqlite3");
        AppStore store(kv);
        if (large) store.loadProject("/bench/large.zelkora.json", bench::makeLargeProject());
        store.openDialog(Dialog::ChainHeader);  // the first write lays the whole entry out
        const std::string rowId = activeRows(store.state()).front().id;
        std::vector<double> micros;
        micros.reserve(1 << 16);
        int i = 0;
        for (auto _ : state) {
            // Typing digits and deleting them again: the text of the number changes length.
            const double nominal = 8 + (i++ % 20) * 0.01;
            const auto start = std::chrono::steady_clock::now();
            store.updateChainRow(rowId, {.nominalDim = nominal});
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        bench::reportMicros(state, micros);
        state.counters["entry_kB"] = static_cast<double>(kv->get("zelkora-app").value_or("").size()) / 1024.0;
    }
}

void BM_KeystrokeSeed(benchmark::State& state) { keystroke(state, false); }
void BM_KeystrokeLarge(benchmark::State& state) { keystroke(state, true); }

BENCHMARK(BM_KeystrokeSeed)->Name("BM_Keystroke/seed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeLarge)->Name("BM_Keystroke/large")->Unit(benchmark::kMicrosecond);

}  // namespace
