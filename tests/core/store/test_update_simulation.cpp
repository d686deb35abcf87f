// Distributions, the seed and the simulation runner's reports as plain values through the update.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/store/update.hpp"

namespace zelkora {
namespace {

// Like the store test's env, with an optional fifth member: a source of seeds, empty unless one is
// passed.
struct FixedEnv {
    std::int64_t nowMs = 0;
    int ids = 0;
    Env env(std::function<std::uint64_t()> seed = {}) {
        return Env{[this] { return nowMs; }, [] { return std::string("2030-01-02T03:04:05.000Z"); },
                   [] { return std::string("2030-01-02"); }, [this] { return "id-" + std::to_string(++ids); },
                   std::move(seed)};
    }
};

// The seed rows: 0 and 1 linear, 2 a fit.
const ChainRow& row(const StoreState& s, std::size_t i) { return activeRows(s.app).at(i); }

// Builds n measurements cycling through 8.00 to 8.06 in steps of 0.01 (i % 7). For example, i = 9
// gives 8.02.
Measurements values(std::size_t n) {
    auto v = std::make_shared<std::vector<double>>();
    for (std::size_t i = 0; i < n; ++i) v->push_back(8.0 + 0.01 * static_cast<double>(i % 7));
    return v;
}

// Takes the state by reference: the action may be built from it.
void run(StoreState& s, const Action& a, const Env& env) { s = update(std::move(s), a, env).state; }

// Every case is applied to the same start state. A case is either taken, leaving the named part
// equal to expected, or refused, changing nothing and leaving no history.
TEST(UpdateDistribution, PartsTakeTheirKindsShiftsAndMeasurementsWithinTheRules) {
    FixedEnv clock;
    const Env env = clock.env();
    const StoreState start = initialState(env);
    // Seed row 0 is linear and row 2 is a fit.
    const std::string linear = row(start, 0).id, fit = row(start, 2).id;
    struct Case {
        const char* name;
        act::SetDistribution action;
        bool taken;
        PartDistribution expected;  // in the part the action names
    };
    const std::vector<Case> cases = {
        {"uniform on a linear row",
         {linear, RowPart::Linear, {DistributionKind::Uniform, 0, {}}},
         true,
         {DistributionKind::Uniform, 0, {}}},
        {"a shift beyond 1 is held at 1",
         {linear, RowPart::Linear, {DistributionKind::Triangular, 3.5, {}}},
         true,
         {DistributionKind::Triangular, 1.0, {}}},
        {"a shift that is not a number is none",
         {fit, RowPart::Shaft, {DistributionKind::Normal, NAN, {}}},
         true,
         {}},
        {"the shaft of a fit",
         {fit, RowPart::Shaft, {DistributionKind::TruncatedNormal, -0.25, {}}},
         true,
         {DistributionKind::TruncatedNormal, -0.25, {}}},
        {"measured with ten values",
         {fit, RowPart::Hole, {DistributionKind::Measured, 0, values(10)}},
         true,
         {DistributionKind::Measured, 0, values(10)}},
        {"measured with nine values is not taken",
         {linear, RowPart::Linear, {DistributionKind::Measured, 0, values(9)}},
         false,
         {}},
        {"more than 100,000 values are not taken",
         {linear, RowPart::Linear, {DistributionKind::Normal, 0, values(MAX_MEASUREMENTS + 1)}},
         false,
         {}},
        {"a hole part of a linear row is not taken",
         {linear, RowPart::Hole, {DistributionKind::Uniform, 0, {}}},
         false,
         {}},
        {"a row that is not there", {"nope", RowPart::Linear, {DistributionKind::Uniform, 0, {}}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is kept in u, so start stays the same for the next case.
        const Updated u = update(start, c.action, env);
        const ChainRow* r = nullptr;
        // r stays null when no row carries the id, as in the "nope" case.
        for (const ChainRow& each : activeRows(u.state.app))
            if (each.id == c.action.rowId) r = &each;
        if (!c.taken) {
            EXPECT_EQ(u.effects.changed, 0u);
            EXPECT_FALSE(u.state.history.canUndo());
            continue;
        }
        ASSERT_NE(r, nullptr);
        // Hole and Shaft name a fit's parts, while Linear names the row's own distribution.
        const PartDistribution& got = c.action.part == RowPart::Hole    ? r->holeDistribution
                                      : c.action.part == RowPart::Shaft ? r->shaftDistribution
                                                                        : r->distribution;
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(u.effects.changed & field::ChainRows);
        // The undo label is checked only where the result differs from the default part
        // distribution.
        if (!c.expected.isDefault()) EXPECT_EQ(u.state.history.undoLabel(), "history.editDistribution");
    }
}

TEST(UpdateDistribution, ShiftKeystrokesAreOneStepAndAKindIsAStepOfItsOwn) {
    FixedEnv clock;
    const Env env = clock.env();
    StoreState s = initialState(env);
    const std::string id = row(s, 0).id;
    // Three shift edits 100 ms apart of the same kind merge into one step.
    for (double shift : {0.1, 0.12, 0.125}) {
        clock.nowMs += 100;
        run(s, act::SetDistribution{id, RowPart::Linear, {DistributionKind::Normal, shift, {}}}, env);
    }
    EXPECT_EQ(s.history.undoCount(), 1u);
    clock.nowMs += 100;
    // Changing the kind starts a step of its own, even 100 ms later.
    run(s, act::SetDistribution{id, RowPart::Linear, {DistributionKind::Uniform, 0.125, {}}}, env);
    EXPECT_EQ(s.history.undoCount(), 2u);
    run(s, act::Undo{}, env);
    // The first undo takes back only the kind, keeping the last shift of 0.125.
    EXPECT_EQ(row(s, 0).distribution, (PartDistribution{DistributionKind::Normal, 0.125, {}}));
    run(s, act::Undo{}, env);
    EXPECT_TRUE(row(s, 0).distribution.isDefault());
}

TEST(UpdateSimulation, ANewSeedIsAStepAndComesFromTheEnv) {
    FixedEnv clock;
    // The seed source lives in the env, so each call below passes the env whose source it should
    // use.
    StoreState s = initialState(clock.env([] { return std::uint64_t{42}; }));
    const std::uint64_t before = activeSpecification(s.app).simulationSeed;
    run(s, act::NewSimulationSeed{}, clock.env([] { return std::uint64_t{42}; }));
    EXPECT_EQ(activeSpecification(s.app).simulationSeed, 42u);
    EXPECT_EQ(s.history.undoLabel(), "history.newSeed");
    // Without a source, and when the source repeats the seed, the seed still changes.
    for (const Env& env : {clock.env(), clock.env([] { return std::uint64_t{42}; })}) {
        const std::uint64_t was = activeSpecification(s.app).simulationSeed;
        run(s, act::NewSimulationSeed{}, env);
        EXPECT_NE(activeSpecification(s.app).simulationSeed, was);
    }
    // Three seed steps were made, so three undos reach the seed held before them.
    run(s, act::Undo{}, clock.env());
    run(s, act::Undo{}, clock.env());
    run(s, act::Undo{}, clock.env());
    EXPECT_EQ(activeSpecification(s.app).simulationSeed, before);
}

TEST(UpdateSimulation, FiguresBelongToTheRevisionAndChainTheyWereMadeFor) {
    FixedEnv clock;
    const Env env = clock.env();
    StoreState s = initialState(env);
    const std::string chain = activeChain(s.app).id;
    auto figures = std::make_shared<SimulationFigures>();
    // Figures are shared through a pointer, and only the sample count is set, for the check below.
    figures->result.samples = 1000;

    // Reports carry the project revision and the chain id they were started for.
    run(s, act::SimulationStarted{s.projectRevision, chain}, env);
    EXPECT_TRUE(s.app.simulation.running);
    EXPECT_EQ(currentSimulation(s), nullptr);
    // update is given a copy of s here, so the progress effects can be read before s is replaced.
    Updated u = update(s, act::SimulationProgress{s.projectRevision, chain, 0.5}, env);
    EXPECT_EQ(u.effects.changed, field::Simulation);
    EXPECT_DOUBLE_EQ(u.state.app.simulation.progress, 0.5);
    s = std::move(u.state);
    run(s, act::SimulationFinished{s.projectRevision, chain, figures}, env);
    ASSERT_NE(currentSimulation(s), nullptr);
    EXPECT_EQ(currentSimulation(s)->result.samples, 1000u);
    // Simulation reports make no history steps.
    EXPECT_FALSE(s.history.canUndo());

    // An edit moves the project on: the figures are no longer the chain's, and a late report of
    // the run begun before it is dropped.
    const std::uint64_t old = s.projectRevision;
    // The edit moves projectRevision past old.
    run(s, act::SetDistribution{row(s, 0).id, RowPart::Linear, {DistributionKind::Uniform, 0, {}}}, env);
    EXPECT_EQ(currentSimulation(s), nullptr);
    // The result is kept in u, not s, so s keeps the edited project for the steps after.
    u = update(s, act::SimulationFinished{old, chain, figures}, env);
    EXPECT_EQ(u.effects.changed, 0u);
    EXPECT_EQ(currentSimulation(u.state), nullptr);
    u = update(s, act::SimulationStarted{old, chain}, env);
    EXPECT_EQ(u.effects.changed, 0u);

    // Another chain shown: the figures of the first are not its.
    run(s, act::SimulationStarted{s.projectRevision, chain}, env);
    run(s, act::SimulationFinished{s.projectRevision, chain, figures}, env);
    ASSERT_NE(currentSimulation(s), nullptr);
    run(s, act::AddChain{}, env);
    EXPECT_EQ(currentSimulation(s), nullptr);
    // A cancelled run leaves no figures and nothing running.
    run(s, act::SimulationStarted{s.projectRevision, activeChain(s.app).id}, env);
    // A null figures pointer stands for a cancelled run.
    run(s, act::SimulationFinished{s.projectRevision, activeChain(s.app).id, nullptr}, env);
    EXPECT_FALSE(s.app.simulation.running);
    EXPECT_EQ(currentSimulation(s), nullptr);
}

}  // namespace
}  // namespace zelkora
