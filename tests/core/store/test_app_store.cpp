#include <gtest/gtest.h>

#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"
#include "store_checks.hpp"

namespace zelkora {
namespace {

using testing::invariantsHold;
using testing::rowNumbers;

constexpr const char* OLD_TIME = "2000-01-01T00:00:00.000Z";

// A project with an old time stamp, so that any refresh of updatedAt shows.
Project oldProject(int chains) {
    Project p = createProject("Rack", true, LOCALE_EN_US);
    for (int i = 2; i <= chains; ++i)
        p.chains.push_back(std::make_shared<const ToleranceChain>(createChain(std::to_string(i), true)));
    p.createdAt = p.updatedAt = OLD_TIME;
    return p;
}

// Records what the store tells a subscriber.
struct Recorder {
    std::vector<FieldMask> calls;
    Subscription subscription;
    Recorder(AppStore& store, FieldMask fields) {
        subscription = store.subscribe(fields, [this](FieldMask m) { calls.push_back(m); });
    }
};

TEST(AppStore, StartsWithTheDefaultProjectAnalysed) {
    AppStore store;
    const AppState& s = store.state();
    ASSERT_EQ(s.project.chains.size(), 1u);
    EXPECT_EQ(s.project.projectName, "Untitled Project");
    EXPECT_EQ(activeRows(s).size(), 3u);
    EXPECT_EQ(activeRows(s)[0].description, "Part A to base B edge");
    EXPECT_NEAR(s.analysis.nominalGap, -0.3, 1e-12);
    EXPECT_EQ(s.analysis.analysisOutcome, AnalysisOutcome::OK);
    EXPECT_EQ(s.locale, "en-US");
    EXPECT_EQ(s.projectFilePath, std::nullopt);
    EXPECT_EQ(s.activeView, "explorer");
    EXPECT_EQ(s.activeHelpTopic, "user-guide");
    EXPECT_TRUE(s.sidebarVisible && s.previewOpen && s.bottomPanelOpen);
    EXPECT_FALSE(s.openDialog != Dialog::None || s.layoutBeforeHelp);
    EXPECT_EQ(s.layoutResetNonce, 0);
    EXPECT_TRUE(invariantsHold(s));
}

// Every edit of the active chain replaces it in the project, refreshes updatedAt and analyses
// again, within the action, also when it changes nothing; the other chains are shared, not copied.
TEST(AppStore, EditsReplaceTheChainAndAnalyseWithinTheAction) {
    struct Case {
        const char* name;
        std::function<void(AppStore&)> act;
        FieldMask field;
    };
    const std::vector<Case> cases = {
        {"setHeader", [](AppStore& s) { s.setHeader({.calculatedInterface = "Cover gap"}); }, field::Header},
        {"setHeader unchanged", [](AppStore& s) { s.setHeader({}); }, field::Header},
        {"setSpecification", [](AppStore& s) { s.setSpecification({.upperLimit = LimitValue::na()}); },
         field::Specification},
        {"updateChainRow",
         [](AppStore& s) { s.updateChainRow(activeRows(s.state())[0].id, {.nominalDim = 8.2}); },
         field::ChainRows},
        {"updateChainRow unknown row", [](AppStore& s) { s.updateChainRow("nope", {.nominalDim = 1.0}); },
         field::ChainRows},
        {"addChainRow", [](AppStore& s) { s.addChainRow(); }, field::ChainRows},
        {"removeChainRow", [](AppStore& s) { s.removeChainRow(activeRows(s.state())[1].id); },
         field::ChainRows},
        {"reorderChainRows", [](AppStore& s) { s.reorderChainRows(0, 2); }, field::ChainRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        store.loadProject("/p.zelkora.json", oldProject(3));
        const ChainPtr untouched1 = store.state().project.chains[1];
        const ChainPtr untouched2 = store.state().project.chains[2];
        Recorder all(store, field::All);
        Recorder locale(store, field::Locale);
        c.act(store);
        const AppState& s = store.state();
        EXPECT_NE(s.project.updatedAt, OLD_TIME);
        EXPECT_TRUE(invariantsHold(s));
        EXPECT_EQ(s.project.chains[1], untouched1);
        EXPECT_EQ(s.project.chains[2], untouched2);
        ASSERT_EQ(all.calls.size(), 1u);
        EXPECT_EQ(all.calls[0], c.field | field::Analysis);
        EXPECT_TRUE(locale.calls.empty());
    }
}

TEST(AppStore, TypingANominalChangesTheResultAtOnce) {
    AppStore store;
    double seenGap = 0;
    const Subscription s =
        store.subscribe(field::Analysis, [&](FieldMask) { seenGap = store.state().analysis.nominalGap; });
    store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 8.2});
    EXPECT_NEAR(seenGap, -0.1, 1e-12);  // the listener sees the finished state
    EXPECT_EQ(store.state().project.chains[0]->chainRows[0].nominalDim, 8.2);
}

TEST(AppStore, RowNumbering) {
    AppStore store;
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& r : activeRows(store.state())) out.push_back(r.id);
        return out;
    };
    EXPECT_EQ(rowNumbers(store.state()), (std::vector<double>{1, 2, 3}));
    store.removeChainRow(activeRows(store.state())[1].id);
    EXPECT_EQ(rowNumbers(store.state()), (std::vector<double>{1, 3}));
    store.addChainRow();  // count + 1: two rows carry 3 until the next reorder
    EXPECT_EQ(rowNumbers(store.state()), (std::vector<double>{1, 3, 3}));
    EXPECT_EQ(activeRows(store.state())[2].itemType, ItemType::Linear);
    EXPECT_EQ(activeRows(store.state())[2].nominalDim, std::nullopt);
    store.reorderChainRows(2, 1);
    EXPECT_EQ(rowNumbers(store.state()), (std::vector<double>{1, 2, 3}));

    // 1, 5, 9 with the first moved to the end: the former second, third, first, numbered 1, 2, 3.
    store.updateChainRow(activeRows(store.state())[1].id, {.no = 5.0});
    store.updateChainRow(activeRows(store.state())[2].id, {.no = 9.0});
    const auto before = ids();
    store.reorderChainRows(0, 2);
    EXPECT_EQ(ids(), (std::vector<std::string>{before[1], before[2], before[0]}));
    EXPECT_EQ(rowNumbers(store.state()), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(invariantsHold(store.state()));
}

TEST(AppStore, ReorderToTheSamePlaceOrOutsideTheListDoesNothingAtAll) {
    AppStore store;
    store.loadProject(std::nullopt, oldProject(1));
    const Project before = store.state().project;
    Recorder all(store, field::All);
    store.reorderChainRows(1, 1);
    store.reorderChainRows(-1, 0);
    store.reorderChainRows(0, 3);
    EXPECT_TRUE(all.calls.empty());
    EXPECT_EQ(store.state().project.updatedAt, OLD_TIME);
    EXPECT_EQ(store.state().project.chains[0], before.chains[0]);
}

// ---- help view and layout --------------------------------------------------------------------

TEST(AppStore, HelpViewRemembersThePanelsAndBringsThemBack) {
    struct Case {
        const char* name;
        bool sidebar, preview;
        std::function<void(AppStore&)> openHelp;
    };
    const std::vector<Case> cases = {
        {"view, explorer hidden", false, true, [](AppStore& s) { s.setActiveView("help"); }},
        {"topic, then another topic", false, true,
         [](AppStore& s) {
             s.setActiveHelpTopic("formulas");
             s.setActiveHelpTopic("gasket");
         }},
        {"view twice, results hidden", true, false,
         [](AppStore& s) {
             s.setActiveView("help");
             s.setActiveView("help");
         }},
        {"view then topic, both shown", true, true,
         [](AppStore& s) {
             s.setActiveView("help");
             s.setActiveHelpTopic("formulas");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        store.setSidebarVisible(c.sidebar);
        store.setPreviewOpen(c.preview);
        store.setBottomPanelOpen(false);
        c.openHelp(store);
        EXPECT_EQ(store.state().activeView, "help");
        EXPECT_FALSE(store.state().sidebarVisible);
        EXPECT_FALSE(store.state().previewOpen);
        EXPECT_FALSE(store.state().bottomPanelOpen);  // not touched
        ASSERT_TRUE(store.state().layoutBeforeHelp);
        EXPECT_EQ(*store.state().layoutBeforeHelp, (LayoutSnapshot{c.sidebar, c.preview}));
        store.setActiveView("explorer");
        EXPECT_EQ(store.state().activeView, "explorer");
        EXPECT_EQ(store.state().sidebarVisible, c.sidebar);
        EXPECT_EQ(store.state().previewOpen, c.preview);
        EXPECT_FALSE(store.state().layoutBeforeHelp);
    }
}

TEST(AppStore, TopicChoiceOpensHelpAndExplorerInExplorerOnlySetsTheView) {
    AppStore store;
    store.setActiveHelpTopic("formulas");
    EXPECT_EQ(store.state().activeHelpTopic, "formulas");
    EXPECT_EQ(store.state().activeView, "help");
    store.setActiveView("explorer");
    store.setSidebarVisible(false);
    store.setActiveView("explorer");
    EXPECT_FALSE(store.state().sidebarVisible);
    EXPECT_FALSE(store.state().layoutBeforeHelp);
}

TEST(AppStore, ResetLayoutLeavesHelpShowsAllPanelsAndForgetsTheSnapshot) {
    AppStore store;
    store.setSidebarVisible(false);
    store.setBottomPanelOpen(false);
    store.setActiveView("help");
    Recorder nonce(store, field::LayoutResetNonce);
    store.resetLayout();
    const AppState& s = store.state();
    EXPECT_EQ(s.activeView, "explorer");
    EXPECT_FALSE(s.layoutBeforeHelp);
    EXPECT_TRUE(s.sidebarVisible && s.previewOpen && s.bottomPanelOpen);
    EXPECT_EQ(s.layoutResetNonce, 1);
    store.resetLayout();
    EXPECT_EQ(store.state().layoutResetNonce, 2);
    EXPECT_EQ(nonce.calls.size(), 2u);
}

TEST(AppStore, PanelFlags) {
    AppStore store;
    store.toggleSidebar();
    store.togglePreview();
    store.toggleBottomPanel();
    EXPECT_FALSE(store.state().sidebarVisible || store.state().previewOpen || store.state().bottomPanelOpen);
    store.toggleSidebar();
    EXPECT_TRUE(store.state().sidebarVisible);
}

// One dialog is open at a time; a dialog closing late leaves the one that took its place open.
TEST(AppStore, OneDialogAtATime) {
    AppStore store;
    store.openDialog(Dialog::ChainHeader);
    store.openDialog(Dialog::ProjectSettings);
    EXPECT_EQ(store.state().openDialog, Dialog::ProjectSettings);
    store.closeDialog(Dialog::ChainHeader);
    EXPECT_EQ(store.state().openDialog, Dialog::ProjectSettings);
    store.closeDialog(Dialog::ProjectSettings);
    EXPECT_EQ(store.state().openDialog, Dialog::None);
}

// ---- chains and projects -----------------------------------------------------------------------

TEST(AppStore, SelectChainWritesBackAndSwitches) {
    AppStore store;
    store.loadProject(std::nullopt, oldProject(2));
    const std::string first = store.state().activeChainId;
    const std::string second = store.state().project.chains[1]->id;
    store.setHeader({.notes = "kept"});

    store.selectChain(second);
    EXPECT_EQ(store.state().activeChainId, second);
    EXPECT_EQ(store.state().project.chains[0]->header.notes, "kept");
    EXPECT_TRUE(invariantsHold(store.state()));

    // Selecting the chain already active still refreshes updatedAt.
    store.loadProject(std::nullopt, oldProject(2));
    store.selectChain(store.state().project.chains[1]->id);
    EXPECT_NE(store.state().project.updatedAt, OLD_TIME);

    // An id not in the project: nothing changes, nobody is told.
    store.loadProject(std::nullopt, oldProject(2));
    const ChainPtr before = store.state().project.chains[0];
    Recorder all(store, field::All);
    store.selectChain(first + "-missing");
    EXPECT_TRUE(all.calls.empty());
    EXPECT_EQ(store.state().project.updatedAt, OLD_TIME);
    EXPECT_EQ(store.state().project.chains[0], before);
}

TEST(AppStore, AddedChainsAreNumberedByCount) {
    AppStore store;
    store.loadProject(std::nullopt, oldProject(3));
    store.addToleranceChain();
    const AppState& s = store.state();
    ASSERT_EQ(s.project.chains.size(), 4u);
    EXPECT_EQ(s.activeChainId, s.project.chains[3]->id);
    EXPECT_EQ(activeHeader(s).interfaceId, "4");
    EXPECT_TRUE(activeRows(s).empty());
    EXPECT_EQ(activeSpecification(s), defaultSpecification());
    EXPECT_NE(s.project.updatedAt, OLD_TIME);
    store.removeToleranceChain(s.project.chains[1]->id);
    store.addToleranceChain();
    EXPECT_EQ(activeHeader(store.state()).interfaceId, "4");
    EXPECT_TRUE(invariantsHold(store.state()));
}

TEST(AppStore, RemovingChains) {
    AppStore store;
    store.loadProject(std::nullopt, oldProject(3));
    const auto id = [&](int i) { return store.state().project.chains[static_cast<std::size_t>(i)]->id; };
    const std::string a = id(0), b = id(1), c = id(2);
    store.selectChain(b);

    store.removeToleranceChain(c);  // another chain: the active one stays
    EXPECT_EQ(store.state().activeChainId, b);
    ASSERT_EQ(store.state().project.chains.size(), 2u);

    store.removeToleranceChain(b);  // the active one: the first remaining becomes active
    EXPECT_EQ(store.state().activeChainId, a);
    EXPECT_TRUE(invariantsHold(store.state()));

    const Project before = store.state().project;
    store.removeToleranceChain(a);  // the last chain stays
    EXPECT_EQ(store.state().project.chains.size(), 1u);
    EXPECT_EQ(store.state().project.updatedAt, before.updatedAt);
}

TEST(AppStore, NewAndLoadedProjectsAndTheirPaths) {
    AppStore store;
    store.loadProject("/work/a.zelkora.json", oldProject(2));
    EXPECT_EQ(store.state().projectFilePath, "/work/a.zelkora.json");
    EXPECT_EQ(store.state().activeChainId, store.state().project.chains[0]->id);
    EXPECT_EQ(store.state().project.updatedAt, OLD_TIME);  // loading is not an edit

    Project empty = oldProject(1);
    empty.chains.clear();
    Recorder all(store, field::All);
    store.loadProject("/work/empty.zelkora.json", empty);
    EXPECT_TRUE(all.calls.empty());
    EXPECT_EQ(store.state().projectFilePath, "/work/a.zelkora.json");

    store.setLocale(LOCALE_ZH_CN);
    EXPECT_EQ(activeRows(store.state())[0].description, "Part A to base B edge");  // not translated
    store.newProject("  ");
    EXPECT_EQ(store.state().projectFilePath, std::nullopt);
    EXPECT_EQ(store.state().project.projectName, "未命名项目");
    EXPECT_EQ(activeRows(store.state())[0].description, "零件A到底座B边");
    EXPECT_TRUE(invariantsHold(store.state()));

    store.setProjectName("  Rack B ");  // not trimmed, no new analysis
    EXPECT_EQ(store.state().project.projectName, "  Rack B ");
    EXPECT_EQ(all.calls.back(), FieldMask{field::ProjectName});
}

TEST(AppStore, ActivatingAChainNormalisesItsRowsInTheProject) {
    // A chain whose rows are not in their normal form (a null Cp, a fit without alignment).
    Project p = oldProject(1);
    ToleranceChain c = *p.chains[0];
    c.chainRows.edit(0).cp = std::nullopt;
    c.chainRows.edit(2).shaftHoleAlign.reset();
    p.chains[0] = std::make_shared<const ToleranceChain>(c);
    AppStore store;
    store.loadProject(std::nullopt, p);
    EXPECT_EQ(activeRows(store.state())[0].cp, 1.0);
    EXPECT_EQ(activeRows(store.state())[2].shaftHoleAlign, ShaftHoleAlign::Right);
    EXPECT_TRUE(invariantsHold(store.state()));
}

TEST(AppStore, ListenersMayUnsubscribeAndActFromANotification) {
    AppStore store;
    int calls = 0;
    Subscription s;
    s = store.subscribe(field::Locale, [&](FieldMask) {
        ++calls;
        s.reset();
        store.setSidebarVisible(false);
    });
    store.setLocale(LOCALE_ZH_CN);
    store.setLocale(LOCALE_EN_US);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(store.state().sidebarVisible);
}

// A subscription ends with its object, wherever that was moved to, and may outlive the store.
TEST(AppStore, SubscriptionsEndWithTheirObject) {
    auto store = std::make_unique<AppStore>();
    int calls = 0;
    std::optional<Subscription> moved;
    {
        Subscription first = store->subscribe(field::Locale, [&](FieldMask) { ++calls; });
        moved.emplace(std::move(first));
    }
    store->setLocale(LOCALE_ZH_CN);
    EXPECT_EQ(calls, 1);
    Subscription other = store->subscribe(field::Locale, [&](FieldMask) { calls += 10; });
    *moved = std::move(other);  // the first one ends here
    store->setLocale(LOCALE_EN_US);
    EXPECT_EQ(calls, 11);
    moved.reset();
    store->setLocale(LOCALE_ZH_CN);
    EXPECT_EQ(calls, 11);
    Subscription late = store->subscribe(field::Locale, [&](FieldMask) { ++calls; });
    store.reset();
}

// Views wake only for what they show: typing in a row of a project of many chains tells the
// active chain's views, not those of the chain list, its labels or the project's name and path.
TEST(AppStore, TypingInARowWakesOnlyTheViewsOfThatChain) {
    AppStore store;
    store.loadProject("/p.zelkora.json", oldProject(200));
    store.selectChain(store.state().project.chains[150]->id);
    Recorder chainList(store, field::ChainList | field::ActiveChainId | field::Header | field::ProjectName);
    Recorder projectInfo(store, field::ProjectName | field::ProjectFilePath);
    Recorder rows(store, field::ChainRows | field::Analysis);
    const std::string rowId = activeRows(store.state())[0].id;
    for (const char* typed : {"8", "8.", "8.2"})
        store.updateChainRow(rowId, {.partCode = std::string(typed)});
    EXPECT_TRUE(chainList.calls.empty());
    EXPECT_TRUE(projectInfo.calls.empty());
    EXPECT_EQ(rows.calls, std::vector<FieldMask>(3, field::ChainRows | field::Analysis));
    EXPECT_TRUE(invariantsHold(store.state()));

    // Renaming the project, adding a chain, editing a header: each wakes its own views.
    store.setProjectName("Rack B");
    EXPECT_EQ(projectInfo.calls.size(), 1u);
    store.setHeader({.calculatedInterface = "Cover gap"});
    store.addToleranceChain();
    EXPECT_EQ(chainList.calls.size(), 3u);
    EXPECT_EQ(projectInfo.calls.size(), 1u);
}

// ---- saving ------------------------------------------------------------------------------------

// A save operation that waits until the test completes it.
struct PendingSave {
    std::optional<Project> project;
    std::optional<std::string> path;
    std::string locale;
    std::function<void(SaveOutcome)> done;
    std::vector<SaveOutcome::Kind> reported;

    SaveOperation operation() {
        return [this](const Project& p, const std::optional<std::string>& knownPath, const std::string& loc,
                      std::function<void(SaveOutcome)> finish) {
            project = p;
            path = knownPath;
            locale = loc;
            done = std::move(finish);
        };
    }
    std::function<void(SaveOutcome)> report() {
        return [this](const SaveOutcome& o) { reported.push_back(o.kind); };
    }
    void complete(SaveOutcome::Kind kind, const std::string& writtenPath = {}) {
        done(SaveOutcome{kind, writtenPath, kind == SaveOutcome::Kind::Failed ? "disk full" : "", {}});
    }
};

TEST(AppStore, SaveHandsOverTheWrittenBackProjectAndTakesThePath) {
    AppStore store;
    store.setLocale(LOCALE_ZH_CN);
    store.loadProject(std::nullopt, oldProject(2));
    store.setHeader({.notes = "unsaved"});
    PendingSave save;
    Recorder path(store, field::ProjectFilePath);
    store.saveProject(save.operation(), save.report());
    ASSERT_TRUE(save.project);
    EXPECT_EQ(save.project->chains[0]->header.notes, "unsaved");
    EXPECT_EQ(save.path, std::nullopt);
    EXPECT_EQ(save.locale, "zh-CN");
    save.complete(SaveOutcome::Kind::Saved, "/work/rack.zelkora.json");
    EXPECT_EQ(store.state().projectFilePath, "/work/rack.zelkora.json");
    EXPECT_TRUE(sameProject(store.state().project, *save.project));
    EXPECT_EQ(path.calls.size(), 1u);
    EXPECT_EQ(save.reported, (std::vector<SaveOutcome::Kind>{SaveOutcome::Kind::Saved}));
    EXPECT_TRUE(invariantsHold(store.state()));

    PendingSave again;
    store.saveProjectAs(again.operation());
    EXPECT_EQ(again.path, "/work/rack.zelkora.json");  // the workflow decides whether to ask
    again.complete(SaveOutcome::Kind::Saved, "/work/other.zelkora.json");
    EXPECT_EQ(store.state().projectFilePath, "/work/other.zelkora.json");
}

TEST(AppStore, EditsMadeWhileASaveWaitsAreKept) {
    AppStore store;
    store.loadProject(std::nullopt, oldProject(2));
    PendingSave save;
    store.saveProject(save.operation());
    const std::string other = store.state().project.chains[1]->id;
    store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 42.0});
    store.selectChain(other);
    store.setHeader({.notes = "typed while saving"});
    const Project newer = store.state().project;

    save.complete(SaveOutcome::Kind::Saved, "/work/rack.zelkora.json");
    EXPECT_EQ(store.state().projectFilePath, "/work/rack.zelkora.json");
    EXPECT_TRUE(sameProject(store.state().project, newer));
    EXPECT_EQ(store.state().project.chains[0]->chainRows[0].nominalDim, 42.0);
    EXPECT_EQ(activeHeader(store.state()).notes, "typed while saving");
    EXPECT_TRUE(invariantsHold(store.state()));
    EXPECT_EQ(save.project->chains[0]->chainRows[0].nominalDim, 8.0);  // what was saved
}

TEST(AppStore, CancelledOrFailedSavesChangeNothing) {
    for (auto kind : {SaveOutcome::Kind::Cancelled, SaveOutcome::Kind::Failed}) {
        AppStore store;
        store.loadProject(std::nullopt, oldProject(1));
        PendingSave save;
        store.saveProject(save.operation(), save.report());
        Recorder all(store, field::All);
        save.complete(kind);
        EXPECT_TRUE(all.calls.empty());
        EXPECT_EQ(store.state().projectFilePath, std::nullopt);
        EXPECT_EQ(store.state().project.updatedAt, OLD_TIME);
        EXPECT_EQ(save.reported, (std::vector<SaveOutcome::Kind>{kind}));
    }
}

// A save that completes after another project took the place of the saved one must not give the
// saved file's path to that project: a later plain save would overwrite the file with it.
TEST(AppStore, ASaveThatCompletesAfterAnotherProjectWasOpenedLeavesThatProjectAlone) {
    AppStore store;
    PendingSave save;
    store.saveProject(save.operation());
    store.loadProject("/work/b.zelkora.json", oldProject(1));
    const Project loaded = store.state().project;
    save.complete(SaveOutcome::Kind::Saved, "/work/a.zelkora.json");
    EXPECT_EQ(store.state().projectFilePath, "/work/b.zelkora.json");
    EXPECT_TRUE(sameProject(store.state().project, loaded));

    PendingSave second;
    store.saveProject(second.operation());
    store.newProject("Fresh");
    second.complete(SaveOutcome::Kind::Saved, "/work/b.zelkora.json");
    EXPECT_EQ(store.state().projectFilePath, std::nullopt);
}

TEST(AppStore, ASaveMayCompleteAfterTheStoreIsGone) {
    PendingSave save;
    {
        AppStore store;
        store.saveProject(save.operation(), save.report());
    }
    save.complete(SaveOutcome::Kind::Saved, "/work/a.zelkora.json");
    EXPECT_EQ(save.reported, (std::vector<SaveOutcome::Kind>{SaveOutcome::Kind::Saved}));
}

}  // namespace
}  // namespace zelkora
