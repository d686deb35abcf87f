// Reading and writing the large generated project file.
#include <benchmark/benchmark.h>

#include "core/persistence/project_file.hpp"
#include "large_project.hpp"

namespace {

using zelkora::bench::makeLargeProject;

void BM_ReadProject(benchmark::State& state) {
    const std::string text = zelkora::serializeProject(makeLargeProject());
    for (auto _ : state) {
        auto result = zelkora::parseProjectFile(text);
        if (!result.ok()) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadProject)->Name("BM_ReadProject/large")->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state) {
    const zelkora::Project project = makeLargeProject();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = zelkora::serializeProject(project);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteProject)->Name("BM_WriteProject/large")->Unit(benchmark::kMillisecond);

}  // namespace
