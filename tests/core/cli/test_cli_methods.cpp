// zelkora-cli's statistical methods, suggestions and simulation, run as a program: the JSON's
// figures and statuses against the handbook and the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../persistence/json_view.hpp"
#include "cli_run.hpp"
#include "core/model/records.hpp"

namespace zelkora {
namespace {

using testing::JsonView;

// The handbook's motor stack is checked through the JSON figures, then the text table, then a
// one-row chain whose limits are both "NA".
TEST_F(CliTest, AnalyzeGivesTheOtherMethodsOfTheHandbookMotorStack) {
    const CliRun r = run({"analyze", "--json", fixture("motor_stack.zelkora.json")});
    // Status 1 is the exit code for a chain that misses its target, and r.err is printed if it
    // differs.
    EXPECT_EQ(r.status, 1) << r.err;  // Cpk 0.85 against a target of 1
    const auto chain = JsonView::parse(r.out)["files"][0]["chains"][0];
    EXPECT_NEAR(chain["worstCaseTolerance"].number(), 0.0955, 1e-12);
    // The handbook gives these figures to four significant digits, so 5e-6 allows half a unit in
    // the last digit: 0.03808 passes for anything from 0.038075 to 0.038085.
    EXPECT_NEAR(chain["rss3SigmaTolerance"].number(), 0.03808, 5e-6);
    EXPECT_NEAR(chain["mrssTolerance"].number(), 0.05047, 5e-6);
    // Only the ratio is checked here: the Bender figure is 1.5 times the RSS 3σ figure the same
    // run reports.
    EXPECT_NEAR(chain["benderTolerance"].number(), 1.5 * chain["rss3SigmaTolerance"].number(), 1e-15);
    EXPECT_NEAR(chain["sigmaLevel"].number(), 3 * chain["cpk"].number(), 1e-12);
    // The test only requires the long-term rate to exceed the short-term total; it does not check
    // the size of the gap.
    EXPECT_GT(chain["ppmTotalLongTerm"].number(), chain["ppmTotal"].number());

    // The table shows them too, and the project's unit after the figures.
    const CliRun text = run({"analyze", fixture("motor_stack.zelkora.json")});
    EXPECT_NE(text.out.find("MRSS"), std::string::npos) << text.out;
    // The table rounds the MRSS figure 0.05047 to four decimals, so it shows 0.0505.
    EXPECT_NE(text.out.find("0.0505"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(in)"), std::string::npos) << text.out;

    // Without limits the sigma level and the long-term rate are not available.
    const fs::path p = write("open.zelkora.json", R"({"chains":[{"id":"c","specification":
        {"lowerLimit":"NA","upperLimit":"NA"},"chainRows":[{"id":"r","nominalDim":1,"dimTolerance":0.1}]}]})");
    // The exit status of this run is not checked; only the fields of its single chain are.
    const auto open = JsonView::parse(run({"analyze", "--json", p.string()}).out)["files"][0]["chains"][0];
    EXPECT_EQ(open["sigmaLevel"], "NA");
    EXPECT_EQ(open["ppmTotalLongTerm"], "NA");
    // With a single row of tolerance 0.1, the MRSS tolerance is that row's own 0.1.
    EXPECT_NEAR(open["mrssTolerance"].number(), 0.1, 1e-15);
}

TEST_F(CliTest, SolveJsonHasTheDocumentedShapeAndStatuses) {
    const std::string path = fixture("motor_stack.zelkora.json");
    const CliRun r = run({"solve", "--json", path});
    EXPECT_EQ(r.status, 1) << r.err;
    const auto doc = JsonView::parse(r.out);
    const auto& chain = doc["files"][0]["chains"][0];
    EXPECT_EQ(doc["files"][0]["path"], path);
    std::vector<std::string> keys;
    keys = chain.keys();
    // The comparison is on the ordered list, so both the set of keys and their order in the output
    // are part of the checked shape.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "cpk", "targetCpk", "centreShift", "scaleFactor",
                                              "rows"}));
    // μ = 0.0327 against 0 … 0.065: the middle is 0.0325.
    EXPECT_NEAR(chain["centreShift"].number(), 0.0325 - 0.0327, 1e-12);
    // The upper limit is the nearer one: 0.065 − 0.0327 = 0.0323 is less than 0.0327 − 0. So σ is
    // recovered as 0.0323 / (3·Cpk). A Cpk of zero or less gives σ = 0 rather than a division by
    // it.
    const double sigma = chain["cpk"].number() > 0 ? (0.065 - 0.0327) / (3 * chain["cpk"].number()) : 0;
    // The expected factor is the σ that would give a Cpk of 1 on that side (0.0323 / 3) over the
    // current σ.
    EXPECT_NEAR(chain["scaleFactor"].number(), (0.065 - 0.0327) / 3 / sigma, 1e-9);
    // The fixture has eleven linear rows, so index 10 is the last row, m11.
    ASSERT_EQ(chain["rows"].size(), 11u);
    const auto& housing = chain["rows"][10];
    keys.clear();
    keys = housing.keys();
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "part", "toleranceForTarget", "toleranceForWorstCase"}));
    EXPECT_EQ(housing["id"], "m11");
    EXPECT_EQ(housing["part"], "linear");
    // The other rows alone take 0.0705 of the 0.0323 of room: no worst-case tolerance exists.
    EXPECT_EQ(housing["toleranceForWorstCase"], "NA");
    EXPECT_TRUE(housing["toleranceForTarget"].isNumber());

    // A chain that reaches its target exits 0; --chain picks one; a missing one or file is 2.
    EXPECT_EQ(run({"solve", fixture("example.zelkora.json")}).status, 0);
    const CliRun one = run({"solve", "--json", "--chain", "1", fixture("rack_three_chains.zelkora.json")});
    // A status other than 2 means the selector "1" was accepted. Whether that chain then reaches
    // its target, and so gives 0 or 1, is left open.
    EXPECT_NE(one.status, 2) << one.err;
    EXPECT_EQ(JsonView::parse(one.out)["files"][0]["chains"].size(), 1u);
    // A selector that matches no chain, a missing file and a run with no file at all are usage
    // errors, each exit 2.
    EXPECT_EQ(run({"solve", "--chain", "nope", path}).status, 2);
    EXPECT_EQ(run({"solve", (dir_ / "missing.zelkora.json").string()}).status, 2);
    EXPECT_EQ(run({"solve"}).status, 2);

    // Fit members are named as such; without a limit every figure is "NA".
    const fs::path p = write("fit.zelkora.json", R"({"chains":[{"id":"c","specification":
        {"lowerLimit":"NA","upperLimit":1},"chainRows":[{"id":"f","itemType":"shaft-hole",
        "holeNominal":10,"holeTolerance":0.02,"shaftNominal":9.9,"shaftTolerance":0.02}]}]})");
    // The one shaft-hole row becomes two solve rows, hole first and shaft second. With the lower
    // limit "NA", no centring or scaling can be derived.
    const auto fit = JsonView::parse(run({"solve", "--json", p.string()}).out)["files"][0]["chains"][0];
    EXPECT_EQ(fit["rows"][0]["part"], "hole");
    EXPECT_EQ(fit["rows"][1]["part"], "shaft");
    EXPECT_EQ(fit["centreShift"], "NA");
    EXPECT_EQ(fit["scaleFactor"], "NA");
    EXPECT_EQ(fit["rows"][1]["toleranceForTarget"], "NA");
}

// --simulate: the simulated and exact figures after each chain's fields, the same for the same
// seed, overridden by --simulate N and --seed S; a measured part has no exact figure.
TEST_F(CliTest, AnalyzeSimulateAddsTheSimulationAfterTheFields) {
    // There are two rows: a uniform linear part, and a centred fit whose hole is triangular with a
    // mean shift of −0.5.
    const std::string rows =
        "[{\"id\":\"u\",\"nominalDim\":5,\"dimTolerance\":0.1,\"distribution\":\"uniform\"},"
        "{\"id\":\"f\",\"itemType\":\"shaft-hole\",\"holeNominal\":10.02,\"holeTolerance\":0.02,"
        "\"shaftNominal\":10,\"shaftTolerance\":0.02,\"shaftHoleAlign\":\"center\","
        "\"holeDistribution\":\"triangular\",\"holeMeanShift\":-0.5}]";
    // simulationSamples in the specification sets the sample count when --simulate is given
    // without a number, as the check of 20000 below confirms.
    const fs::path file = write("s.zelkora.json",
                                "{\"chains\":[{\"specification\":{\"lowerLimit\":4.91,"
                                "\"upperLimit\":5.09,\"simulationSamples\":20000},"
                                "\"chainRows\":" +
                                    rows + "}]}");
    const CliRun r = run({"analyze", "--json", "--simulate", file.string()});
    ASSERT_EQ(r.status, 1) << r.err;
    const auto chain = JsonView::parse(r.out)["files"][0]["chains"][0];
    std::vector<std::string> keys;
    keys = chain.keys();
    ASSERT_GE(keys.size(), 5u);
    // simulation sits right after ppmTotalLongTerm. Two further keys follow it, unchecked here,
    // and exactPpmTotal comes last.
    EXPECT_EQ(keys[keys.size() - 5], "ppmTotalLongTerm");
    EXPECT_EQ(keys[keys.size() - 4], "simulation");
    EXPECT_EQ(keys.back(), "exactPpmTotal");
    const auto& sim = chain["simulation"];
    std::vector<std::string> simKeys;
    simKeys = sim.keys();
    EXPECT_EQ(simKeys,
              (std::vector<std::string>{"samples", "seed", "mean", "stdDeviation", "pp", "ppk", "p00135",
                                        "p50", "p99865", "ppmBelow", "ppmAbove", "ppmTotal", "ppmTotalLow",
                                        "ppmTotalHigh", "interferencePpm"}));
    EXPECT_EQ(sim["samples"], 20000);
    // Without --seed, the run uses the library's default seed.
    EXPECT_EQ(sim["seed"], DEFAULT_SIMULATION_SEED);
    // Interference is reported per fit row, keyed by that row's id.
    EXPECT_TRUE(sim["interferencePpm"].has("f"));
    const double exact = chain["exactPpmTotal"].number();
    EXPECT_GT(exact, 1000);
    // ppmTotalLow is the lower end of the estimate's band, so it never exceeds ppmTotal.
    EXPECT_LE(sim["ppmTotalLow"].number(), sim["ppmTotal"].number());

    const CliRun again = run({"analyze", "--json", "--simulate", file.string()});
    // The same file with the same default seed must give an identical simulation object, figure
    // for figure.
    EXPECT_EQ(JsonView::parse(again.out)["files"][0]["chains"][0]["simulation"], sim);
    const CliRun other =
        run({"analyze", "--json", "--simulate", "5000", "--seed", "18446744073709551615", file.string()});
    const auto otherSim = JsonView::parse(other.out)["files"][0]["chains"][0]["simulation"];
    EXPECT_EQ(otherSim["samples"], 5000);
    // The seed is written exactly, beyond what a double holds.
    EXPECT_NE(other.out.find("\"seed\":18446744073709551615,"), std::string::npos) << other.out;

    const CliRun text = run({"analyze", "--simulate", file.string()});
    EXPECT_NE(text.out.find("Sim. ppm"), std::string::npos);
    // A count of 999 is refused with status 2, while 1000 is accepted in the run below. A negative
    // seed is also refused with 2.
    for (const auto& bad : {std::vector<std::string>{"analyze", "--simulate", "999", file.string()},
                            std::vector<std::string>{"analyze", "--seed", "-1", file.string()}}) {
        EXPECT_EQ(run(bad).status, 2);
    }

    // This chain has no specification. Its one part comes from ten measured values, of which 1.5
    // lies far beyond the others.
    std::string measured =
        "{\"chains\":[{\"chainRows\":[{\"nominalDim\":0,\"distribution\":\"measured\","
        "\"measurements\":[0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.5]}]}]}";
    const CliRun m =
        run({"analyze", "--json", "--simulate", "1000", write("m.zelkora.json", measured).string()});
    const auto mc = JsonView::parse(m.out)["files"][0]["chains"][0];
    // A part given by measured values has no exact figure, so only the simulation reports a rate.
    EXPECT_EQ(mc["exactPpmTotal"], "NA");
    // With 1000 samples, the 30000 margin leaves room for sampling noise around one value in ten.
    EXPECT_NEAR(mc["simulation"]["ppmAbove"].number(), 100000, 30000);  // 1.5 of ten values
}

}  // namespace
}  // namespace zelkora
