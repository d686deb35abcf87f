// The update as a plain function: a state and a run of intents give a state, with a fixed clock
// and fixed ids, no store and no widget.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/model/analyze_chain.hpp"
#include "core/persistence/project_file.hpp"
#include "core/store/update.hpp"
#include "store_checks.hpp"

namespace zelkora {
namespace {

// Stands in for the clock, the timestamps and the id source. env() hands out lambdas that capture
// this, so a FixedEnv must outlive every Env made from it. nowMs is read on each call, so a test
// can move the clock after env() and later updates see the new time. Ids count up per FixedEnv,
// giving "id-1", "id-2" and so on.
struct FixedEnv {
    std::int64_t nowMs = 0;
    int ids = 0;
    // The timestamp and date are fixed strings, so stamps can be compared exactly. The fifth
    // member is left empty here.
    Env env() {
        return Env{[this] { return nowMs; },
                   [] { return std::string("2030-01-02T03:04:05.000Z"); },
                   [] { return std::string("2030-01-02"); },
                   [this] { return "id-" + std::to_string(++ids); },
                   {}};
    }
};

// Uses at(), so an index past the end of the rows throws and fails the test instead of reading
// past the end.
const ChainRow& row(const StoreState& s, std::size_t i) { return activeRows(s.app).at(i); }

// The seed rows: 0 linear 8 ± 0.2, 1 linear 8.3 ± 0.05 (negative), 2 a fit.
std::string rowId(const StoreState& s, std::size_t i) { return row(s, i).id; }

// Runs the text through the same parser the typed field uses, so each action carries a parsed
// ToleranceText or its error.
ToleranceText typed(const char* text) { return parseToleranceText(text); }

// Table-driven: each case builds its actions from a fresh initial state and applies them in order.
// The check then sees the final state and the effects of the last action only.
TEST(Update, IntentsApplyTheModelsRules) {
    struct Case {
        const char* name;
        // Takes the state so a case can read the seed rows' ids before any action runs.
        std::function<std::vector<Action>(const StoreState&)> actions;
        std::function<void(const StoreState&, const Effects&)> check;
    };
    const std::vector<Case> cases = {
        {"a gasket field brings the limits that follow from the gasket figures",
         [](const StoreState&) {
             SpecificationPatch p;
             p.gasketNominalGap = 2.0;
             p.gasketTolerance = 0.1;
             p.gasketMinCompressionPct = 10.0;
             p.gasketMaxCompressionPct = 30.0;
             return std::vector<Action>{act::EditGasket{p}};
         },
         [](const StoreState& s, const Effects& e) {
             // upper = (N + t)(1 − least/100), lower = (N − t)(1 − greatest/100)
             const Specification& spec = activeSpecification(s.app);
             // Traced: upper = (2.0 + 0.1)(1 − 10/100) = 1.89, lower = (2.0 − 0.1)(1 − 30/100) =
             // 1.33.
             EXPECT_NEAR(spec.upperLimit.number(), 2.1 * 0.9, 1e-12);
             EXPECT_NEAR(spec.lowerLimit.number(), 1.9 * 0.7, 1e-12);
             // changed is a bit mask of the fields an update touched.
             EXPECT_TRUE(e.changed & field::Specification);
             EXPECT_EQ(s.history.undoLabel(), "history.editGasket");
         }},
        {"a drawn tolerance is kept with its symmetric form, and a typed nominal moves both",
         [](const StoreState& s) {
             // "+0.1/-0.05" about 8 has a middle at +0.025 and a half-width of 0.075. The typed
             // nominal 10 then shifts the middle to 10.025 and keeps the half-width.
             return std::vector<Action>{act::EditTolerance{rowId(s, 0), RowPart::Linear, typed("+0.1/-0.05")},
                                        act::EditNominal{rowId(s, 0), RowPart::Linear, 10.0}};
         },
         [](const StoreState& s, const Effects&) {
             const ChainRow& r = row(s, 0);
             ASSERT_TRUE(r.drawn.has_value());
             // The drawn form keeps the nominal as typed, while nominalDim holds the symmetric
             // middle.
             EXPECT_EQ(r.drawn->nominal, std::optional<double>(10.0));
             EXPECT_NEAR(*r.nominalDim, 10.025, 1e-12);
             EXPECT_NEAR(*r.dimTolerance, 0.075, 1e-12);
         }},
        {"a tolerance text that cannot be taken changes nothing and says why",
         [](const StoreState& s) {
             // The lower bound is written first and is the larger one, so the parser reports
             // Reversed.
             return std::vector<Action>{act::EditTolerance{rowId(s, 0), RowPart::Linear, typed("-0.1/+0.2")}};
         },
         [](const StoreState& s, const Effects& e) {
             EXPECT_EQ(e.refused, ToleranceTextError::Reversed);
             EXPECT_EQ(e.changed, 0u);
             // The seed tolerance of 0.2 is untouched.
             EXPECT_EQ(row(s, 0).dimTolerance, std::optional<double>(0.2));
             // A refused edit leaves no step in the history.
             EXPECT_FALSE(s.history.canUndo());
         }},
        {"a refused text gives the part back as it was when the typing began",
         [](const StoreState& s) {
             // BeginToleranceTyping takes a snapshot of the part, and RefuseToleranceTyping puts
             // that snapshot back, whatever the edit in between did.
             const std::string id = rowId(s, 0);
             return std::vector<Action>{act::BeginToleranceTyping{id, RowPart::Linear},
                                        act::EditTolerance{id, RowPart::Linear, typed("+0.3/+0.1")},
                                        act::RefuseToleranceTyping{id}};
         },
         [](const StoreState& s, const Effects&) {
             // The drawn form added by the edit is gone with the snapshot, and the seed's 8 ± 0.2
             // is back.
             EXPECT_FALSE(row(s, 0).drawn.has_value());
             EXPECT_EQ(row(s, 0).nominalDim, std::optional<double>(8.0));
             EXPECT_EQ(row(s, 0).dimTolerance, std::optional<double>(0.2));
         }},
        {"a typing begun before another chain was shown gives nothing back",
         [](const StoreState& s) {
             const std::string id = rowId(s, 0);
             // The chain id is read from the initial state, so SelectChain goes back to the first
             // chain. Showing another chain has already dropped the snapshot, so the later refusal
             // has nothing to restore.
             return std::vector<Action>{act::BeginToleranceTyping{id, RowPart::Linear}, act::AddChain{},
                                        act::SelectChain{s.app.activeChainId},
                                        act::EditTolerance{id, RowPart::Linear, typed("0.3")},
                                        act::RefuseToleranceTyping{id}};
         },
         [](const StoreState& s, const Effects&) {
             // The 0.3 edit stays in place.
             EXPECT_EQ(row(s, 0).dimTolerance, std::optional<double>(0.3));
         }},
        {"a tolerance class typed in a project in inches is refused",
         [](const StoreState& s) {
             // A tolerance class such as H7 is metric only, so it is refused once the unit is
             // inches.
             return std::vector<Action>{act::SetLengthUnit{LengthUnit::Inch},
                                        act::EditTolerance{rowId(s, 0), RowPart::Linear, typed("H7")}};
         },
         [](const StoreState& s, const Effects& e) {
             EXPECT_EQ(e.refused, ToleranceTextError::MetricClass);
             EXPECT_EQ(row(s, 0).dimTolerance, std::optional<double>(0.2));
             // The last step is still the unit change, so the refused class added none.
             EXPECT_EQ(s.history.undoLabel(), "history.setLengthUnit");
         }},
        {"selected rows are copied after the last of them and removed, one step each",
         [](const StoreState& s) {
             // Both row ids come from the initial state. The duplicate gives 0, 1, copy of 0, copy
             // of 1, 2, and cutting row 1 leaves four rows with the copy of row 0 at index 1.
             return std::vector<Action>{act::DuplicateRows{{rowId(s, 0), rowId(s, 1)}},
                                        act::RemoveRows{{rowId(s, 1)}, true}};
         },
         [](const StoreState& s, const Effects&) {
             ASSERT_EQ(activeRows(s.app).size(), 4u);
             EXPECT_EQ(row(s, 1).partCode, row(s, 0).partCode);
             EXPECT_NE(row(s, 1).id, row(s, 0).id);
             // The copy is numbered 4, one past the three seed rows, and keeps that number after
             // the cut.
             EXPECT_EQ(row(s, 1).no, std::optional<double>(4.0));  // numbered on from the row count
             EXPECT_EQ(s.history.undoCount(), 2u);
             // The removal's flag is set, so its step is labelled as a cut.
             EXPECT_EQ(s.history.undoLabel(), "history.cutRows");
         }},
        {"a linear row made a fit loses its linear numbers and gets the fit's defaults",
         [](const StoreState& s) {
             // Seed row 0 is linear.
             return std::vector<Action>{act::SwitchRowType{rowId(s, 0), ItemType::ShaftHole}};
         },
         [](const StoreState& s, const Effects&) {
             const ChainRow& r = row(s, 0);
             EXPECT_EQ(r.itemType, ItemType::ShaftHole);
             EXPECT_FALSE(r.nominalDim.has_value());
             EXPECT_EQ(r.shaftHoleAlign, ShaftHoleAlign::Center);
             EXPECT_EQ(r.shaftHoleOrder, ShaftHoleOrder::HoleFirst);
             // A fit's defaults include a holeCp of 1.0.
             EXPECT_EQ(r.holeCp, std::optional<double>(1.0));
         }},
        {"pasted rows are normalised and get the env's ids; a new row too",
         [](const StoreState&) {
             // A clipboard row with its own id and no cp. It is inserted at index 1, then AddRow
             // appends one more, giving 3 + 1 + 1 = 5 rows.
             ChainRow pasted;
             pasted.id = "from-the-clipboard";
             pasted.cp = std::nullopt;
             return std::vector<Action>{act::InsertRows{1, {pasted}}, act::AddRow{}};
         },
         [](const StoreState& s, const Effects&) {
             ASSERT_EQ(activeRows(s.app).size(), 5u);
             // The missing cp is filled with 1.0.
             EXPECT_EQ(row(s, 1).cp, std::optional<double>(1.0));
             // The pasted row's number is its place, the rows after it numbered on.
             EXPECT_EQ(row(s, 1).no, std::optional<double>(2.0));
             // Seed row 2 was number 3 and, pushed down one place, is now 4.
             EXPECT_EQ(row(s, 3).no, std::optional<double>(4.0));
             // rfind at position 0 returning 0 means the id starts with "id-". The clipboard id is
             // replaced by one from the env.
             EXPECT_EQ(row(s, 1).id.rfind("id-", 0), 0u);
             EXPECT_EQ(row(s, 4).id.rfind("id-", 0), 0u);
             EXPECT_EQ(row(s, 4).no, std::optional<double>(5.0));
             // The edit stamps updatedAt from the env's fixed timestamp.
             EXPECT_EQ(s.app.project.updatedAt, "2030-01-02T03:04:05.000Z");
         }},
        {"moving a row numbers the rows again; a position outside the list moves nothing",
         [](const StoreState&) {
             // Row 0, part "A", moves to index 2. Index 7 is past the three rows, so the second
             // move does nothing.
             return std::vector<Action>{act::MoveRow{0, 2}, act::MoveRow{0, 7}};
         },
         [](const StoreState& s, const Effects& e) {
             EXPECT_EQ(row(s, 2).partCode, "A");
             EXPECT_EQ(row(s, 0).no, std::optional<double>(1.0));
             // These effects belong to the second move.
             EXPECT_EQ(e.changed, 0u);  // the last one
             // Only the first move is a step.
             EXPECT_EQ(s.history.undoCount(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A FixedEnv per case, so ids restart at "id-1" in each.
        FixedEnv clock;
        const Env env = clock.env();
        StoreState s = initialState(env);
        Effects last;
        // The range expression is evaluated once, so every action is built from the initial state,
        // not from states reached on the way.
        for (const Action& a : c.actions(s)) {
            // update takes the state by value and returns a new one. s is moved in, then assigned
            // back.
            Updated u = update(std::move(s), a, env);
            s = std::move(u.state);
            last = u.effects;
        }
        c.check(s, last);
        // The model's invariants are checked after every case as well.
        EXPECT_TRUE(testing::invariantsHold(s.app));
    }
}

// Keystrokes in one field within the pause are one step of the history; the env's clock decides.
TEST(Update, TypingStepsFollowTheEnvsClock) {
    FixedEnv clock;
    const Env env = clock.env();
    StoreState s = initialState(env);
    const std::string id = rowId(s, 0);
    // Captures clock and s by reference, so each keystroke moves the shared clock and replaces s.
    const auto type = [&](std::int64_t at, double v) {
        clock.nowMs = at;
        s = update(std::move(s), act::UpdateRow{id, {.nominalDim = v}}, env).state;
    };
    type(0, 1);
    // 900 ms after the first keystroke, so it joins the same step.
    type(900, 2);
    EXPECT_EQ(s.history.undoCount(), 1u);
    // A gap of 1100 ms starts a second step.
    type(2000, 3);
    EXPECT_EQ(s.history.undoCount(), 2u);
    s = update(std::move(s), act::Undo{}, env).state;
    // Undo drops the last step, so the value typed at 900 ms is back.
    EXPECT_EQ(row(s, 0).nominalDim, std::optional<double>(2.0));
    // The analysis stored in the state is recomputed after undo and matches a fresh analyzeChain.
    EXPECT_EQ(s.app.analysis.nominalGap,
              analyzeChain(activeSpecification(s.app), activeRows(s.app)).nominalGap);
}

// A first window narrower than 1024 px starts with the explorer collapsed, unless the layout was
// remembered (whatever it holds) or the help view is shown.
TEST(Update, NarrowFirstWindowCollapsesTheExplorerOfAFreshStart) {
    struct Case {
        const char* name;
        bool remembered;
        int width;
        bool explorerAfter;
    };
    // 1023 and 1024 sit on either side of the 1024 px threshold.
    const Case cases[] = {
        {"fresh, 800 px", false, 800, false},
        {"fresh, 1023 px", false, 1023, false},
        {"fresh, 1024 px", false, 1024, true},
        {"remembered explorer, 800 px", true, 800, true},
    };
    FixedEnv clock;
    const Env env = clock.env();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreState s = initialState(env);
        if (c.remembered) {
            // A RememberedState holding only the current project is enough to count as a
            // remembered layout.
            RememberedState r;
            r.project = s.app.project;
            s = update(std::move(s), act::RestoreRemembered{r, false}, env).state;
        }
        Updated u = update(std::move(s), act::FirstWindowShown{c.width}, env);
        EXPECT_EQ(u.state.app.sidebarVisible, c.explorerAfter);
        // The SidebarVisible bit is reported only when the explorer is actually collapsed.
        EXPECT_EQ((u.effects.changed & field::SidebarVisible) != 0, !c.explorerAfter);
        // Reset Layout shows it again.
        EXPECT_TRUE(update(std::move(u.state), act::ResetLayout{}, env).state.app.sidebarVisible);
    }
    // The first window is reported while the help view is active. Switching to the explorer then
    // shows the sidebar, so that report's collapse did not carry over.
    StoreState help = update(initialState(env), act::SetActiveView{VIEW_HELP}, env).state;
    help = update(std::move(help), act::FirstWindowShown{800}, env).state;
    help = update(std::move(help), act::SetActiveView{VIEW_EXPLORER}, env).state;
    EXPECT_TRUE(help.app.sidebarVisible);  // the help view's snapshot is left alone
}

// The palette in force follows the chosen theme, and the system's appearance only under
// "system"; the system's appearance is reported only when it changes the palette in force.
TEST(Update, ThePaletteInForceFollowsTheChoiceAndTheSystem) {
    struct Case {
        const char* chosen;
        bool systemDark;
        bool dark;
        bool told;
    };
    // From the initial state the palette under "system" is light, so only a dark report under
    // "system" changes it and is told.
    const Case cases[] = {
        {"light", true, false, false},
        {"dark", false, true, false},
        {"system", false, false, false},
        {"system", true, true, true},
    };
    FixedEnv clock;
    const Env env = clock.env();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.systemDark ? ", system dark" : ", system light"));
        Updated u = update(initialState(env), act::ChooseTheme{c.chosen}, env);
        // storeTheme marks the choice as one to keep.
        EXPECT_TRUE(u.effects.storeTheme);
        u = update(std::move(u.state), act::SetSystemAppearance{c.systemDark}, env);
        EXPECT_EQ(u.effects.changed, c.told ? field::Theme : 0u);
        EXPECT_FALSE(u.effects.storeTheme);  // the system's appearance is not the user's choice
        EXPECT_EQ(darkTheme(u.state.app), c.dark);
    }
}

// Edits that add rows stop where a file could no longer hold the project, so that whatever the
// program makes can be saved and opened again; the rows of every chain count.
TEST(Update, RowsAreAddedOnlyWhileAFileCanHoldThem) {
    FixedEnv clock;
    const Env env = clock.env();
    StoreState s = initialState(env);
    // The copy carries the active chain's rows. It is then resized so that both chains together
    // hold MAX_FILE_ROWS − 1 rows, leaving room for one.
    ToleranceChain other = activeChain(s.app);
    other.id = "other";
    other.chainRows.resize(MAX_FILE_ROWS - activeRows(s.app).size() - 1);
    // Chains are held as shared pointers to const, and this one is pushed straight into the
    // project without going through update.
    s.app.project.chains.push_back(std::make_shared<const ToleranceChain>(std::move(other)));
    ASSERT_EQ(roomForRows(s.app), 1u);
    const std::string first = rowId(s, 0);
    const auto rowsAfter = [&](const Action& a) {
        s = update(std::move(s), a, env).state;
        return activeRows(s.app).size();
    };
    const std::size_t before = activeRows(s.app).size();
    // Two rows with room for one: none is inserted, not even the first.
    EXPECT_EQ(rowsAfter(act::InsertRows{0, {ChainRow{}, ChainRow{}}}), before);  // two: no room
    EXPECT_EQ(rowsAfter(act::DuplicateRows{{first, rowId(s, 1)}}), before);
    EXPECT_EQ(rowsAfter(act::AddRow{}), before + 1);  // the last one there is room for
    EXPECT_EQ(roomForRows(s.app), 0u);
    // With no room left, both adding and duplicating are refused.
    EXPECT_EQ(rowsAfter(act::AddRow{}), before + 1);
    EXPECT_EQ(rowsAfter(act::DuplicateRows{{first}}), before + 1);
    // Removing one row frees room again.
    EXPECT_EQ(rowsAfter(act::RemoveRow{first}), before);
    // Row 0's id is read again, since the row that was first has been removed.
    EXPECT_EQ(rowsAfter(act::DuplicateRows{{rowId(s, 0)}}), before + 1);  // room again
}

// The same intents from the same state with the same env give the same state.
TEST(Update, IsAFunctionOfItsInputs) {
    // Two separate FixedEnvs whose counters start at zero, so both runs hand out the same ids in
    // the same order.
    FixedEnv a, b;
    const Env envA = a.env(), envB = b.env();
    StoreState x = initialState(envA), y = initialState(envB);
    for (const Action& act : std::vector<Action>{act::AddChain{}, act::AddRow{}, act::SetProjectName{"P"}}) {
        x = update(std::move(x), act, envA).state;
        y = update(std::move(y), act, envB).state;
    }
    // Projects are compared with the read-back helper, not field by field.
    EXPECT_TRUE(testing::sameProjectAsReadBack(x.app.project, y.app.project));
    EXPECT_EQ(x.app.activeChainId, y.app.activeChainId);
}

}  // namespace
}  // namespace zelkora
