#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "../persistence/json_view.hpp"
#include "../persistence/temp_folder.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/project_file.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "store_checks.hpp"

namespace zelkora {
namespace {

using testing::invariantsHold;
using testing::JsonView;
using testing::TempFolder;

RememberedState rememberedOf(const AppState& s) {
    return {s.project,        s.activeChainId,   s.locale,     s.projectFilePath, s.previewOpen,
            s.sidebarVisible, s.bottomPanelOpen, s.activeView, s.activeHelpTopic, s.resultsChart};
}

std::string storedEntry(const std::shared_ptr<MemoryKeyValueStore>& kv) {
    auto it = kv->entries().find(REMEMBERED_STATE_KEY);
    return it == kv->entries().end() ? std::string() : it->second;
}

// The entry equals the state after every action: the memory store applies only the byte ranges the
// store reports as changed, so a wrong range shows here.
TEST(AppStoreRemembered, EveryActionLeavesTheEntryOfItsState) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    AppStore store(kv);
    EXPECT_EQ(kv->writeCount(), 0);  // restoring writes nothing
    const std::vector<std::function<void()>> actions = {
        [&] { store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 8.25}); },
        [&] { store.updateChainRow(activeRows(store.state())[0].id, {.description = "零件 \"A\"\n±"}); },
        [&] { store.openDialog(Dialog::ChainHeader); },
        [&] { store.setHeader({.notes = std::string(3000, 'n')}); },
        [&] { store.addChainRow(); },
        [&] { store.setProjectName("Rack with a much longer name than before"); },
        [&] { store.addToleranceChain(); },
        [&] { store.addChainRow(); },
        [&] { store.selectChain(store.state().project.chains[0]->id); },
        [&] { store.removeChainRow(activeRows(store.state())[0].id); },
        [&] { store.setActiveHelpTopic("formulas"); },
        [&] { store.setLocale(LOCALE_ZH_CN); },
        [&] { store.reorderChainRows(0, 1); },
        [&] { store.toggleBottomPanel(); },
        [&] { store.removeToleranceChain(store.state().project.chains[0]->id); },
        [&] { store.resetLayout(); },
        [&] { store.newProject("Next"); },
        [&] { store.setSpecification({.objectiveType = ObjectiveType::GasketCompression}); },
    };
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        actions[i]();
        const std::string entry = storedEntry(kv);
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(JsonView::parse(entry).compact(),
                  JsonView::parse(serializeRememberedState(rememberedOf(store.state()))).compact());
    }
}

TEST(AppStoreRemembered, ARestartBringsBackTheWorkAndTheView) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    Project saved;
    {
        AppStore store(kv);
        store.loadProject("/work/rack.zelkora.json", createProject("Rack", true, LOCALE_EN_US));
        store.addToleranceChain();
        store.addChainRow();
        store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 12.5});
        store.setLocale(LOCALE_ZH_CN);
        store.setBottomPanelOpen(false);
        store.openDialog(Dialog::ChainHeader);
        store.resetLayout();
        store.setBottomPanelOpen(false);
        saved = store.state().project;
    }
    AppStore again(kv);
    const AppState& s = again.state();
    EXPECT_TRUE(testing::sameProjectAsReadBack(s.project, saved));
    EXPECT_EQ(s.activeChainId, saved.chains[1]->id);
    EXPECT_EQ(activeRows(s)[0].nominalDim, 12.5);
    EXPECT_EQ(s.locale, "zh-CN");
    EXPECT_EQ(s.project.chains[0]->chainRows[0].description, "Part A to base B edge");
    EXPECT_EQ(s.projectFilePath, "/work/rack.zelkora.json");
    EXPECT_FALSE(s.bottomPanelOpen);
    // Never remembered: the dialogs, the snapshot and the reset counter.
    EXPECT_EQ(s.openDialog, Dialog::None);
    EXPECT_EQ(s.layoutResetNonce, 0);
    EXPECT_TRUE(invariantsHold(s));
}

TEST(AppStoreRemembered, ARestartInTheHelpViewKeepsThePanelsHiddenUntilShown) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    {
        AppStore store(kv);
        store.setActiveHelpTopic("gasket");
    }
    AppStore again(kv);
    EXPECT_EQ(again.state().activeView, "help");
    EXPECT_EQ(again.state().activeHelpTopic, "gasket");
    EXPECT_FALSE(again.state().sidebarVisible || again.state().previewOpen);
    EXPECT_FALSE(again.state().layoutBeforeHelp);
    again.setActiveView("explorer");
    EXPECT_EQ(again.state().activeView, "explorer");
    EXPECT_FALSE(again.state().sidebarVisible || again.state().previewOpen);
}

TEST(AppStoreRemembered, EntriesThatCannotBeUsedGiveTheDefaultProject) {
    RememberedState r;
    r.project = createProject("Remembered", true, LOCALE_EN_US);
    r.activeChainId = r.project.chains[0]->id;
    r.locale = LOCALE_ZH_CN;
    std::string versionOne = serializeRememberedState(r);
    ASSERT_EQ(versionOne.substr(versionOne.size() - 12), "\"version\":0}");
    versionOne.replace(versionOne.size() - 2, 1, "1");
    RememberedState withoutChains = r;
    withoutChains.project.chains.clear();
    for (const std::string& entry : {versionOne, serializeRememberedState(withoutChains),
                                     std::string("{\"state\":"), std::string("\xff")}) {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        kv->set(REMEMBERED_STATE_KEY, entry);
        AppStore store(kv);
        EXPECT_EQ(store.state().project.projectName, "Untitled Project") << entry;
        EXPECT_EQ(store.state().locale, "en-US");
        EXPECT_TRUE(invariantsHold(store.state()));
        // Overwritten at the next change.
        store.setPreviewOpen(false);
        EXPECT_TRUE(restoreRememberedState(storedEntry(kv)));
    }
}

TEST(AppStoreRemembered, RestoredGasketChainsGetTheirDerivedLimitsAndAnUnknownActiveIdTheFirstChain) {
    const std::string entry =
        R"({"state":{"project":{"version":6,"projectName":"G","createdAt":"2024-01-01T00:00:00.000Z",
        "updatedAt":"2024-01-01T00:00:00.000Z","chains":[
        {"id":"c1","header":{},"specification":{"lowerLimit":0,"upperLimit":9,"gasketNominalGap":5,"gasketTolerance":0,
         "gasketMinCompressionPct":20,"gasketMaxCompressionPct":80,"objectiveType":"gasket-compression"},
         "chainRows":[{"id":"r1","nominalDim":3,"dimTolerance":0.1}]},
        {"id":"c2","header":{},"specification":{},"chainRows":[]}]},
        "activeChainId":"gone","locale":"en-US"},"version":0})";
    auto kv = std::make_shared<MemoryKeyValueStore>();
    kv->set(REMEMBERED_STATE_KEY, entry);
    AppStore store(kv);
    const AppState& s = store.state();
    EXPECT_EQ(s.activeChainId, "c1");
    EXPECT_NEAR(activeSpecification(s).lowerLimit.number(), 1.0, 1e-12);
    EXPECT_NEAR(activeSpecification(s).upperLimit.number(), 4.0, 1e-12);
    EXPECT_NEAR(s.analysis.gasketCompressionMidPct.number(), 40.0, 1e-9);
    EXPECT_EQ(s.project.updatedAt, "2024-01-01T00:00:00.000Z");
    EXPECT_TRUE(invariantsHold(s));
}

TEST(AppStoreRemembered, AStoreThatRefusesWritesIsCaughtUpOnceItAcceptsThem) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    AppStore store(kv);
    store.setSidebarVisible(false);
    kv->setWritable(false);
    store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 1.5});
    store.setLocale(LOCALE_ZH_CN);
    EXPECT_EQ(activeRows(store.state())[0].nominalDim, 1.5);
    kv->setWritable(true);
    store.openDialog(Dialog::ChainHeader);  // changes nothing remembered, yet the entry is behind
    EXPECT_EQ(JsonView::parse(storedEntry(kv)).compact(),
              JsonView::parse(serializeRememberedState(rememberedOf(store.state()))).compact());
}

TEST(AppStoreRemembered, UnchangedEntriesAreNotWrittenAgainAndTheLastIsLeftCompact) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    std::string compact;
    {
        AppStore store(kv);
        store.setHeader({.notes = "x"});
        const int writes = kv->writeCount();
        store.openDialog(Dialog::ChainHeader);
        store.openDialog(Dialog::ProjectSettings);
        EXPECT_EQ(kv->writeCount(), writes);
        compact = serializeRememberedState(rememberedOf(store.state()));
    }
    EXPECT_EQ(storedEntry(kv), compact);
}

// A status message is state like any other: each one posted is told once (the same text twice is
// told twice), worded in the language asked for when shown, and never written to the store.
TEST(AppStoreRemembered, StatusMessagesAreToldOnceEachAndNotRemembered) {
    auto kv = std::make_shared<MemoryKeyValueStore>();
    AppStore store(kv);
    store.setHeader({.notes = "x"});
    const int writes = kv->writeCount();
    std::vector<std::uint64_t> told;
    Subscription sub =
        store.subscribe(field::Status, [&](FieldMask) { told.push_back(store.state().status.serial); });
    for (int i = 0; i < 2; ++i) store.postStatus("status.saved", {{"file", std::string("a.zelkora.json")}});
    EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 2}));
    const StatusMessage& status = store.state().status;
    EXPECT_EQ(translate(LOCALE_ZH_CN, status.key, status.params), "已保存 a.zelkora.json");
    EXPECT_EQ(kv->writeCount(), writes);
}

// ---- on the real SQLite file -------------------------------------------------------------------

TEST(AppStoreRemembered, ReadsAnEntryWrittenIntoTheFileByAnotherProgramAndWritesItBack) {
    TempFolder dir;
    const auto path = dir / "zelkora/local-store.sqlite3";
    { SqliteKeyValueStore create(path); }
    RememberedState r;
    r.project = createProject("From outside", true, LOCALE_ZH_CN);
    r.activeChainId = r.project.chains[0]->id;
    r.locale = LOCALE_ZH_CN;
    r.activeView = "help";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO kv(key, value) VALUES('zelkora-app', ?1)", -1, &st, nullptr);
        const std::string text = serializeRememberedState(r);
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    {
        AppStore store(std::make_shared<SqliteKeyValueStore>(path));
        EXPECT_EQ(store.state().project.projectName, "From outside");
        EXPECT_EQ(store.state().activeView, "help");
        EXPECT_EQ(store.state().locale, "zh-CN");
        for (int i = 0; i < 20; ++i)
            store.updateChainRow(activeRows(store.state())[0].id, {.nominalDim = 8.0 + i * 0.125});
        store.setActiveView("explorer");
        // What the file holds at this moment, read by another connection.
        SqliteKeyValueStore reader(path);
        auto now = reader.get(REMEMBERED_STATE_KEY);
        ASSERT_TRUE(now);
        EXPECT_EQ(JsonView::parse(*now).compact(),
                  JsonView::parse(serializeRememberedState(rememberedOf(store.state()))).compact());
    }
    AppStore again(std::make_shared<SqliteKeyValueStore>(path));
    EXPECT_EQ(activeRows(again.state())[0].nominalDim, 8.0 + 19 * 0.125);
    EXPECT_EQ(again.state().activeView, "explorer");
}

TEST(AppStoreRemembered, TwoRunningCopiesLeaveTheEntryOfTheLastOneThatChangedSomething) {
    TempFolder dir;
    const auto path = dir / "local-store.sqlite3";
    auto first = std::make_unique<AppStore>(std::make_shared<SqliteKeyValueStore>(path));
    auto second = std::make_unique<AppStore>(std::make_shared<SqliteKeyValueStore>(path));
    first->setProjectName("first");
    second->setProjectName("second");
    first.reset();  // closing the idle copy does not put its older work back
    second.reset();
    AppStore again(std::make_shared<SqliteKeyValueStore>(path));
    EXPECT_EQ(again.state().project.projectName, "second");
    // And the entry the last copy left is compact.
    auto entry = SqliteKeyValueStore(path).get(REMEMBERED_STATE_KEY);
    ASSERT_TRUE(entry);
    EXPECT_EQ(JsonView::parse(*entry).compact(), *entry);
}

TEST(AppStoreRemembered, ACorruptFileIsSetAsideAndTheWorkIsRememberedInAFreshOne) {
    TempFolder dir;
    const auto path = dir / "local-store.sqlite3";
    std::ofstream(path) << "garbage, not SQLite";
    std::vector<std::string> log;
    auto quiet = [&] {
        return SqliteKeyValueStoreOptions{std::chrono::milliseconds(200),
                                          [&](const std::string& l) { log.push_back(l); }};
    };
    {
        AppStore store(std::make_shared<SqliteKeyValueStore>(path, quiet()));
        EXPECT_EQ(store.state().project.projectName, "Untitled Project");
        store.setProjectName("After the repair");
    }
    EXPECT_EQ(log.size(), 1u);
    AppStore again(std::make_shared<SqliteKeyValueStore>(path, quiet()));
    EXPECT_EQ(again.state().project.projectName, "After the repair");
    EXPECT_EQ(log.size(), 1u);
}

TEST(AppStoreRemembered, WorksOnWhenTheFileCannotBeUsed) {
    TempFolder dir;
    std::ofstream(dir / "blocker") << "x";
    std::vector<std::string> log;
    AppStore store(std::make_shared<SqliteKeyValueStore>(
        dir / "blocker/local-store.sqlite3",
        SqliteKeyValueStoreOptions{std::chrono::milliseconds(50),
                                   [&](const std::string& l) { log.push_back(l); }}));
    store.addChainRow();
    store.updateChainRow(activeRows(store.state())[3].id, {.nominalDim = 2.0});
    store.setActiveView("help");
    EXPECT_EQ(activeRows(store.state()).size(), 4u);
    EXPECT_TRUE(invariantsHold(store.state()));
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace zelkora
