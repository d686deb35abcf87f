// The simulation in the reports: the distribution column of the inputs table and the simulation
// block, read back with poppler.
#include <gtest/gtest.h>

#include "core/format/number_format.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/simulation/exact_rate.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "pdf_reader.hpp"
#include "report/chain_report.hpp"
#include "report/pdf_export_error.hpp"
#include "report/project_report.hpp"
#include "report_fixtures.hpp"

namespace zelkora {
namespace {

Project mixedKinds() {
    auto parsed =
        parseProjectFile(testing::readBytes(std::string(ZELKORA_FIXTURES) + "/mixed_kinds.zelkora.json"));
    if (!parsed.project) std::abort();
    return *parsed.project;
}

std::string ppm(double v) { return formatPpm(FormatInput::of(v)); }

TEST(ReportSimulation, MixedKindsPrintTheirDistributionsAndTheFileSeedsFigures) {
    const Project project = mixedKinds();
    const ToleranceChain& chain = *project.chains.at(0);
    // The report runs on every core; one thread gives the same bits.
    SimulationOptions one;
    one.samples = chain.specification.simulationSamples;
    one.seed = chain.specification.simulationSeed;
    const SimulationResult r = simulateChain(chain.specification, chain.chainRows, one);
    ASSERT_EQ(r.samples, 200'000u);
    ASSERT_EQ(r.seed, 42u);
    ASSERT_EQ(r.interference.size(), 1u);

    struct Case {
        const char* locale;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {LOCALE_EN_US,
         {"Distribution", "Uniform", "Triangular", "shift +0.30", "Truncated", "Measured", "n 40 · mean",
          "3.0198", "shift -0.20", "shift -0.50", "Simulation", "Samples：200000", "Seed：42",
          "Pp：" + formatFixed(FormatInput::of(r.pp.number()), 2),
          "Below LSL " + ppm(r.below.ppm) + " [" + ppm(r.below.lowPpm) + ", " + ppm(r.below.highPpm) + "] NA",
          "Total " + ppm(r.total.ppm), "Interference, row 7 " + ppm(r.interference[0].second.ppm),
          "Simulated histogram and the normal curve"}},
        {LOCALE_ZH_CN,
         {"分布", "均匀", "三角", "偏移 +0.30", "截尾正态", "实测", "n 40 · 均值", "3.0198", "模拟",
          "样本数：200000", "种子：42", "合计 " + ppm(r.total.ppm), "过盈，第 7 行", "模拟直方图与正态曲线"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const testing::PdfFile pdf(
            report::buildChainReport(report::chainReportDataOf(chain, project.projectName, c.locale, "now")));
        const std::string text = pdf.text();
        for (const std::string& expected : c.texts)
            EXPECT_TRUE(testing::contains(text, expected)) << expected;
    }
}

TEST(ReportSimulation, PlainChainsKeepTheirReportAndASetSeedAsksForTheBlock) {
    const Project rack = testing::rackProject();
    const std::string plain = testing::PdfFile(report::buildProjectReport(rack, LOCALE_EN_US, "now")).text();
    EXPECT_FALSE(testing::contains(plain, "Simulation"));
    EXPECT_FALSE(testing::contains(plain, "Distribution"));

    // Only a seed of its own: the block, without the distribution column; all rows normal, so the
    // exact figure exists and is the analysis's own ppm.
    ToleranceChain chain = *rack.chains.at(2);
    chain.specification.simulationSeed = 7;
    chain.specification.simulationSamples = 20'000;
    const ChainAnalysis a = analyzeChain(chain.specification, chain.chainRows);
    const ExactRate exact = exactRate(chain.specification, chain.chainRows);
    ASSERT_TRUE(exact.available);
    EXPECT_EQ(ppm(exact.ppmTotal()), ppm(a.ppmTotal.number()));
    const std::string text = testing::PdfFile(report::buildChainReport(testing::chainData(chain))).text();
    EXPECT_TRUE(testing::contains(text, "Samples：20000")) << text;
    EXPECT_TRUE(testing::contains(text, "Seed：7"));
    EXPECT_FALSE(testing::contains(text, "Distribution"));
    EXPECT_TRUE(testing::contains(text, "Exact ppm"));
    EXPECT_TRUE(testing::contains(text, "] " + ppm(exact.ppmTotal()))) << text;
}

TEST(ReportSimulation, CancellingStopsTheSimulation) {
    const Project project = mixedKinds();
    std::atomic<bool> cancel{true};
    report::ReportOptions options;
    options.cancel = &cancel;
    EXPECT_THROW(report::buildChainReport(testing::chainData(*project.chains.at(0)), options),
                 report::ReportCancelled);
}

}  // namespace
}  // namespace zelkora
