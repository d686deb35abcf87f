// One keystroke in a table cell: updateChainRow changing a nominal, through the chain's replacement, analysis
// and the remembered-state write to a real SQLite file in a temporary folder. In the seed project, in the
// 200 × 50 project, and in the middle of a chain of 5,000 rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "large_project.hpp"
#include "timings.hpp"

namespace {

using namespace zelkora;

enum class Setup { Seed, Large, LongChain };

void keystroke(benchmark::State& state, Setup setup) {
    const bench::TempFolder folder;
    if (!folder.made) return state.SkipWithError("cannot create a temporary folder");
    {
        auto kv =
            std::make_shared<SqliteKeyValueStore>(std::filesystem::path(folder.path) / "local-store.sqlite3");
        AppStore store(kv);
        if (setup == Setup::Large) store.loadProject("/bench/large.zelkora.json", bench::makeLargeProject());
        if (setup == Setup::LongChain) {
            Project project = bench::makeLargeProject(1, 0);
            project.chains[0] = std::make_shared<const ToleranceChain>(bench::makeChain(0, 5000));
            store.loadProject("/bench/long.zelkora.json", project);
        }
        store.openDialog(Dialog::ChainHeader);  // the first write lays the whole entry out
        const auto& rows = activeRows(store.state());
        // A linear row (the middle one of a long chain: what follows it moves in the entry).
        std::size_t at = rows.size() / 2;
        while (at < rows.size() && rows[at].itemType != ItemType::Linear) ++at;
        const std::string rowId = rows[at].id;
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

void BM_KeystrokeSeed(benchmark::State& state) { keystroke(state, Setup::Seed); }
void BM_KeystrokeLarge(benchmark::State& state) { keystroke(state, Setup::Large); }
void BM_KeystrokeLongChain(benchmark::State& state) { keystroke(state, Setup::LongChain); }

BENCHMARK(BM_KeystrokeSeed)->Name("BM_Keystroke/seed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeLarge)->Name("BM_Keystroke/large")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeLongChain)->Name("BM_Keystroke/5000_rows")->Unit(benchmark::kMicrosecond);

}  // namespace
