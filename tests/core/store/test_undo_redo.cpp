#include <gtest/gtest.h>

#include "core/model/chain_factory.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/store/app_store.hpp"
#include "store_checks.hpp"

namespace zelkora {
namespace {

using testing::invariantsHold;

struct Document {
    Project project;
    std::string activeChainId;
    std::optional<std::string> path;
    ChainRows rows;
    double nominalGap;
};

Document documentOf(const AppState& s) {
    return {s.project, s.activeChainId, s.projectFilePath, activeRows(s), s.analysis.nominalGap};
}

::testing::AssertionResult same(const Document& a, const AppState& s) {
    if (!sameProject(a.project, s.project)) return ::testing::AssertionFailure() << "project differs";
    if (a.activeChainId != s.activeChainId) return ::testing::AssertionFailure() << "active chain differs";
    if (a.path != s.projectFilePath) return ::testing::AssertionFailure() << "file path differs";
    if (a.rows != activeRows(s) || a.nominalGap != s.analysis.nominalGap)
        return ::testing::AssertionFailure() << "rows or analysis differ";
    return invariantsHold(s);
}

Project otherProject() {
    Project p = createProject("Other", true, LOCALE_EN_US);
    p.chains.push_back(std::make_shared<const ToleranceChain>(createChain("2", true)));
    return p;
}

const std::string& firstRow(AppStore& s) { return activeRows(s.state())[0].id; }
const std::string& shaftHoleRow(AppStore& s) { return activeRows(s.state())[2].id; }

// Every document change is one step: undo gives back exactly the project before it (its chain,
// file and analysis), redo the one after, and the step carries the name the Edit menu shows.
TEST(UndoRedo, EveryDocumentChangeIsOneStep) {
    struct Case {
        const char* step;
        std::function<void(AppStore&)> act;
    };
    const std::vector<Case> cases = {
        {"history.editNominal", [](AppStore& s) { s.updateChainRow(firstRow(s), {.nominalDim = 9.5}); }},
        {"history.editPart", [](AppStore& s) { s.updateChainRow(firstRow(s), {.partCode = "Z"}); }},
        {"history.switchRowType",
         [](AppStore& s) { s.updateChainRow(firstRow(s), {.itemType = ItemType::ShaftHole}); }},
        {"history.swapHoleShaft",
         [](AppStore& s) {
             s.updateChainRow(shaftHoleRow(s), {.shaftHoleOrder = ShaftHoleOrder::ShaftFirst});
         }},
        {"history.alignHoleShaft",
         [](AppStore& s) { s.updateChainRow(shaftHoleRow(s), {.shaftHoleAlign = ShaftHoleAlign::Right}); }},
        {"history.switchDirection", [](AppStore& s) { s.updateChainRow(firstRow(s), {.direction = -1.0}); }},
        {"history.addRow", [](AppStore& s) { s.addChainRow(); }},
        {"history.removeRow", [](AppStore& s) { s.removeChainRow(firstRow(s)); }},
        {"history.moveRow", [](AppStore& s) { s.reorderChainRows(0, 2); }},
        {"history.editUpperLimit", [](AppStore& s) { s.setSpecification({.upperLimit = LimitValue(0.5)}); }},
        {"history.switchObjective",
         [](AppStore& s) { s.setSpecification({.objectiveType = ObjectiveType::GasketCompression}); }},
        {"history.editChainHeader", [](AppStore& s) { s.setHeader({.axis = "X", .notes = "n"}); }},
        {"history.addChain", [](AppStore& s) { s.addToleranceChain(); }},
        {"history.removeChain", [](AppStore& s) { s.removeToleranceChain(s.state().project.chains[0]->id); }},
        {"history.switchChain", [](AppStore& s) { s.selectChain(s.state().project.chains[1]->id); }},
        {"history.editProjectSettings", [](AppStore& s) { s.setProjectName("Renamed"); }},
        {"history.newProject", [](AppStore& s) { s.newProject("Fresh"); }},
        {"history.openProject",
         [](AppStore& s) { s.loadProject("/tmp/other.zelkora.json", otherProject()); }},
        {"history.pasteRows",
         [](AppStore& s) {
             s.insertChainRows(1, {ChainRow{}, ChainRow{}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        AppStore store;
        store.addToleranceChain();  // two chains, the second one edited, a file named
        store.loadProject("/tmp/rack.zelkora.json", store.state().project);
        const std::size_t stepsBefore = store.history().undoCount();
        const Document before = documentOf(store.state());
        c.act(store);
        const Document after = documentOf(store.state());
        ASSERT_EQ(store.history().undoCount(), stepsBefore + 1);
        EXPECT_EQ(store.undoStepName(), c.step);
        store.undo();
        EXPECT_TRUE(same(before, store.state()));
        EXPECT_TRUE(store.canRedo());
        EXPECT_EQ(store.redoStepName(), c.step);
        store.redo();
        EXPECT_TRUE(same(after, store.state()));
        EXPECT_FALSE(store.canRedo());
    }
}

TEST(UndoRedo, ViewLayoutAndLanguageAreNoSteps) {
    AppStore store;
    store.setLocale(LOCALE_ZH_CN);
    store.toggleSidebar();
    store.setActiveHelpTopic("formulas");
    store.resetLayout();
    store.openDialog(Dialog::ChainHeader);
    store.reorderChainRows(1, 1);  // moves nothing
    store.updateChainRow(firstRow(store),
                         {.nominalDim = activeRows(store.state())[0].nominalDim});  // same value
    EXPECT_FALSE(store.canUndo());
    EXPECT_EQ(store.undoStepName(), "");
    store.undo();  // nothing to undo: nothing happens
    EXPECT_EQ(store.state().locale, LOCALE_ZH_CN);
}

// Keystrokes in one field are one step, until the field is left, another field is typed in, or
// the typing pauses for more than a second.
TEST(UndoRedo, KeystrokesInOneFieldFormOneStep) {
    std::int64_t now = 0;
    Env env = systemEnv();
    env.nowMs = [&now] { return now; };
    AppStore store(nullptr, nullptr, env);
    const std::string row = firstRow(store);
    auto type = [&](std::int64_t at, double v) {
        now = at;
        store.updateChainRow(row, {.nominalDim = v});
    };
    type(0, 1);
    type(400, 12);
    type(1300, 123);  // 900 ms after the last keystroke: the same step
    EXPECT_EQ(store.history().undoCount(), 1u);
    type(2400, 1234);  // after a pause
    EXPECT_EQ(store.history().undoCount(), 2u);
    now = 2500;
    store.updateChainRow(row, {.dimTolerance = 0.3});  // another field
    EXPECT_EQ(store.history().undoCount(), 3u);
    store.endTypingStep();
    now = 2600;
    store.updateChainRow(row, {.dimTolerance = 0.35});  // the field was left and entered again
    EXPECT_EQ(store.history().undoCount(), 4u);
    now = 2700;
    store.updateChainRow(activeRows(store.state())[1].id, {.dimTolerance = 0.4});  // same field, other row
    EXPECT_EQ(store.history().undoCount(), 5u);

    store.undo();
    store.undo();
    store.undo();
    EXPECT_EQ(activeRows(store.state())[0].nominalDim, 1234);
    store.undo();
    EXPECT_EQ(activeRows(store.state())[0].nominalDim, 123);
    store.undo();
    EXPECT_EQ(activeRows(store.state())[0].nominalDim, 8);
    // Typing again after an undo starts a new step and ends the redo.
    type(2800, 7);
    EXPECT_FALSE(store.canRedo());
    store.undo();
    EXPECT_EQ(activeRows(store.state())[0].nominalDim, 8);
}

// Opening or creating a project replaces the current one without a question: undo brings it
// back with its file, redo the other with its own; an edit's undo keeps a file named since.
TEST(UndoRedo, OpenAndNewProjectComeBackWithTheirFile) {
    AppStore store;
    store.loadProject("/home/u/rack.zelkora.json", createProject("Rack", true, LOCALE_EN_US));
    store.updateChainRow(firstRow(store), {.partCode = "day of work"});
    const Document work = documentOf(store.state());

    store.loadProject("/home/u/other.zelkora.json", otherProject());
    EXPECT_EQ(store.undoStepName(), "history.openProject");
    store.undo();
    EXPECT_TRUE(same(work, store.state()));
    store.redo();
    EXPECT_EQ(store.state().projectFilePath, "/home/u/other.zelkora.json");
    EXPECT_EQ(store.state().project.projectName, "Other");
    store.undo();

    store.newProject("Fresh");
    EXPECT_EQ(store.state().projectFilePath, std::nullopt);
    store.undo();
    EXPECT_TRUE(same(work, store.state()));

    // Saved under another name after an edit: undoing the edit keeps that name.
    store.updateChainRow(firstRow(store), {.partCode = "B"});
    store.saveProjectAs([](const Project&, const std::optional<std::string>&, const std::string&,
                           std::function<void(SaveOutcome)> done) {
        done({SaveOutcome::Kind::Saved, "/home/u/copy.zelkora.json", {}, {}});
    });
    store.undo();
    EXPECT_EQ(activeRows(store.state())[0].partCode, "day of work");
    EXPECT_EQ(store.state().projectFilePath, "/home/u/copy.zelkora.json");
}

// A save that completes after an undo neither puts the saved project in place of the undone one,
// nor names the saved file for a document that an undo brought back in its place.
TEST(UndoRedo, ASaveCompletingAfterAnUndoMarksNothingAsSaved) {
    AppStore store;
    std::function<void(SaveOutcome)> complete;
    const SaveOperation waiting = [&complete](const Project&, const std::optional<std::string>&,
                                              const std::string&, std::function<void(SaveOutcome)> done) {
        complete = std::move(done);
    };
    store.updateChainRow(firstRow(store), {.partCode = "edited"});
    store.saveProject(waiting);
    store.undo();
    complete({SaveOutcome::Kind::Saved, "/home/u/a.zelkora.json", {}, {}});
    EXPECT_EQ(activeRows(store.state())[0].partCode, "A");
    EXPECT_TRUE(invariantsHold(store.state()));

    AppStore other;
    other.loadProject("/home/u/b.zelkora.json", otherProject());
    other.saveProjectAs(waiting);
    other.undo();  // back to the unsaved project of the start
    complete({SaveOutcome::Kind::Saved, "/home/u/b2.zelkora.json", {}, {}});
    EXPECT_EQ(other.state().projectFilePath, std::nullopt);
}

TEST(UndoRedo, KeepsTheLatestStepsUpToTheLimit) {
    AppStore store;
    const std::size_t extra = 30;
    for (std::size_t i = 0; i < DocumentHistory::LIMIT + extra; ++i) store.addChainRow();
    EXPECT_EQ(store.history().undoCount(), DocumentHistory::LIMIT);
    while (store.canUndo()) store.undo();
    EXPECT_EQ(activeRows(store.state()).size(), 3 + extra);
    EXPECT_TRUE(invariantsHold(store.state()));
}

// The remembered entry follows an undo as it follows any action.
TEST(UndoRedo, TheRememberedEntryFollowsUndoAndRedo) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    AppStore store(kv);
    store.loadProject("/home/u/other.zelkora.json", otherProject());
    store.undo();
    auto remembered = restoreRememberedState(*kv->get(REMEMBERED_STATE_KEY));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->projectFilePath, std::nullopt);
    EXPECT_EQ(remembered->project.projectName, "Untitled Project");
    store.redo();
    remembered = restoreRememberedState(*kv->get(REMEMBERED_STATE_KEY));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->projectFilePath, "/home/u/other.zelkora.json");
}

// Pasted rows go in at the place asked, with ids of their own, as rows the table can show.
TEST(UndoRedo, PastedRowsAreNewNormalisedRows) {
    AppStore store;
    ChainRow fit;
    fit.itemType = ItemType::ShaftHole;
    fit.holeNominal = 20;
    fit.cp.reset();
    fit.id = firstRow(store);  // an id from elsewhere is never kept
    store.insertChainRows(99, {fit});
    const ChainRow& added = activeRows(store.state()).back();
    EXPECT_EQ(activeRows(store.state()).size(), 4u);
    EXPECT_NE(added.id, firstRow(store));
    EXPECT_FALSE(added.id.empty());
    EXPECT_EQ(added.cp, 1.0);
    EXPECT_TRUE(added.shaftHoleAlign.has_value());
    store.insertChainRows(0, {});
    EXPECT_EQ(store.history().undoCount(), 1u);
    // Rows numbered in the chain they came from take the numbers of where they now stand.
    ChainRow a;
    a.no = 1;
    ChainRow b;
    b.no = 2;
    store.insertChainRows(1, {a, b});
    std::vector<double> numbers;
    for (const ChainRow& r : activeRows(store.state())) numbers.push_back(r.no.value_or(0));
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace zelkora
