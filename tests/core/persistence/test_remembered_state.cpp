#include <gtest/gtest.h>

#include "core/model/chain_factory.hpp"
#include "core/persistence/project_file.hpp"
#include "core/persistence/remembered_state.hpp"
#include "json_view.hpp"

namespace zelkora {
namespace {

using testing::JsonView;

RememberedState sampleState() {
    RememberedState s;
    s.project = createProject("Rack A", true, LOCALE_EN_US);
    s.project.chains.push_back(std::make_shared<const ToleranceChain>(createChain("2", true, LOCALE_ZH_CN)));
    // As chains read back have it (a new chain writes objectiveType first).
    for (auto& chain : s.project.chains) {
        ToleranceChain c = *chain;
        c.specification.targetCpkFirst = true;
        chain = std::make_shared<const ToleranceChain>(std::move(c));
    }
    s.activeChainId = s.project.chains[1]->id;
    s.locale = LOCALE_ZH_CN;
    s.projectFilePath = "/home/me/rack \"A\".zelkora.json";
    s.previewOpen = false;
    s.activeView = "help";
    s.activeHelpTopic = "formulas";
    return s;
}

TEST(RememberedState, EntryIsCompactWithTheTenFieldsInOrderAndVersion0) {
    const RememberedState s = sampleState();
    const std::string text = serializeRememberedState(s);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    const auto root = JsonView::parse(text);
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root.value().keyAt(0), "state");
    EXPECT_EQ(root["version"].number(), 0);
    std::vector<std::string> keys;
    root["state"].value().forEachMember(
        [&](std::string_view k, const json::Value&) { keys.emplace_back(k); });
    EXPECT_EQ(keys, (std::vector<std::string>{"project", "activeChainId", "locale", "projectFilePath",
                                              "previewOpen", "sidebarVisible", "bottomPanelOpen",
                                              "activeView", "activeHelpTopic", "resultsChart"}));
    const auto project = root["state"]["project"];
    EXPECT_EQ(project["projectName"].text(), "Rack A");
    EXPECT_EQ(project["updatedAt"].text(), s.project.updatedAt);  // as in memory, not "now"
    EXPECT_EQ(project["chains"].size(), 2u);
    EXPECT_EQ(root["state"]["projectFilePath"].text(), "/home/me/rack \"A\".zelkora.json");
}

TEST(RememberedState, RestoresWhatWasWritten) {
    const RememberedState s = sampleState();
    auto back = restoreRememberedState(serializeRememberedState(s));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameProject(back->project, s.project));
    EXPECT_EQ(back->activeChainId, s.activeChainId);
    EXPECT_EQ(back->locale, "zh-CN");
    EXPECT_EQ(back->projectFilePath, s.projectFilePath);
    EXPECT_FALSE(back->previewOpen);
    EXPECT_TRUE(back->sidebarVisible);
    EXPECT_EQ(back->activeView, "help");
    EXPECT_EQ(back->activeHelpTopic, "formulas");
}

// Entries that leave the state the store was created with.
TEST(RememberedState, IgnoresEntriesThatCannotBeUsed) {
    const std::string project = serializeRememberedState(sampleState());
    const std::string goodProject = JsonView::parse(project)["state"]["project"].compact();
    for (const std::string& text : {
             std::string(""),
             std::string("not json"),
             std::string("{\"state\":{\"locale\":\"zh-CN\"},\"version\":0"),  // cut short
             std::string("[1,2]"),
             std::string("\"text\""),
             std::string("{\"state\":{\"locale\":\"zh-CN\"},\"version\":1}"),
             std::string("{\"state\":{\"locale\":\"zh-CN\"},\"version\":-0.5}"),
             std::string("{\"version\":0}"),
             std::string("{\"state\":7,\"version\":0}"),
             std::string("{\"state\":{\"project\":{\"projectName\":\"x\"}},\"version\":0}"),
             std::string("{\"state\":{\"project\":{\"chains\":{}}},\"version\":0}"),
             std::string("{\"state\":{\"project\":{\"chains\":[]}},\"version\":0}"),
             std::string("{\"state\":{\"project\":{\"chains\":[null]}},\"version\":0}"),
             std::string("{\"state\":{\"project\":[]},\"version\":0}"),
             std::string("{\"state\":{\"project\":") + goodProject + "},\"version\":2}",
         }) {
        EXPECT_FALSE(restoreRememberedState(text)) << text;
    }
}

TEST(RememberedState, AbsentFieldsTakeTheirInitialValues) {
    // Without a project: a new default project in the remembered language.
    auto r = restoreRememberedState(
        R"({"state":{"locale":"zh-CN","activeView":null,"previewOpen":null},"version":0})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->locale, "zh-CN");
    ASSERT_EQ(r->project.chains.size(), 1u);
    EXPECT_EQ(r->project.projectName, "未命名项目");
    EXPECT_EQ(r->project.chains[0]->chainRows.at(0).description, "零件A到底座B边");
    EXPECT_EQ(r->activeChainId, r->project.chains[0]->id);
    EXPECT_EQ(r->projectFilePath, std::nullopt);
    EXPECT_TRUE(r->previewOpen && r->sidebarVisible && r->bottomPanelOpen);
    EXPECT_EQ(r->activeView, "explorer");
    EXPECT_EQ(r->activeHelpTopic, "user-guide");

    // Without a version, or a version that is not a number: read as version 0.
    for (const char* text :
         {R"({"state":{}})", R"({"state":{},"version":"1"})", R"({"state":{},"version":null})"}) {
        auto e = restoreRememberedState(text);
        ASSERT_TRUE(e) << text;
        EXPECT_EQ(e->locale, "en-US");
        EXPECT_EQ(e->project.projectName, "Untitled Project");
    }
}

TEST(RememberedState, UnknownActiveChainSelectsTheFirst) {
    RememberedState s = sampleState();
    s.activeChainId = "no-such-chain";
    auto r = restoreRememberedState(serializeRememberedState(s));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->activeChainId, s.project.chains[0]->id);
}

TEST(RememberedState, ChainsAreNormalisedAndGasketLimitsDerivedAgain) {
    const std::string text =
        R"({"state":{"project":{"version":3,"projectName":"Old","createdAt":"2020-01-01T00:00:00.000Z",
        "updatedAt":"2020-01-02T00:00:00.000Z","chains":[{"id":"c1","header":{"interfaceId":"7"},
        "specification":{"lowerLimit":0,"upperLimit":9,"gasketNominalGap":5,"gasketMinCompressionPct":20,
        "gasketMaxCompressionPct":80,"objectiveType":"gasket-compression"},
        "chainRows":[{"id":"r1","itemType":"shaft-hole","holeShaftTolerance":0.1,"cp":1.33,"holeNominal":3.4,"shaftNominal":3},
                     {"id":"r2","nominalDim":2}]}]},"activeChainId":"c1"},"version":0})";
    auto r = restoreRememberedState(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->project.version, 3);
    EXPECT_EQ(r->project.updatedAt, "2020-01-02T00:00:00.000Z");
    const ToleranceChain& c = *r->project.chains.at(0);
    ASSERT_TRUE(c.specification.lowerLimit.isNumber());
    EXPECT_NEAR(c.specification.lowerLimit.number(), 1.0, 1e-12);
    EXPECT_NEAR(c.specification.upperLimit.number(), 4.0, 1e-12);
    EXPECT_EQ(c.header.interfaceId, "7");
    ASSERT_EQ(c.chainRows.size(), 2u);
    EXPECT_EQ(c.chainRows[0].holeTolerance, 0.05);
    EXPECT_EQ(c.chainRows[0].shaftTolerance, 0.0);
    EXPECT_EQ(c.chainRows[0].holeCp, 1.33);
    EXPECT_EQ(c.chainRows[0].shaftHoleAlign, ShaftHoleAlign::Right);
    EXPECT_EQ(c.chainRows[1].no, 2.0);
}

// ---- the incremental writer -----------------------------------------------------------------

struct WriterHarness {
    RememberedState state = sampleState();
    RememberedStateWriter writer;
    std::string stored;  // what a store that applies only the changed ranges would hold

    RememberedFields fields() const {
        return {state.project,         state.activeChainId,  state.locale,          state.projectFilePath,
                state.previewOpen,     state.sidebarVisible, state.bottomPanelOpen, state.activeView,
                state.activeHelpTopic, state.resultsChart};
    }
    RememberedStateWriter::Update step(const RowsReplaced* edit = nullptr) {
        auto u = writer.update(fields(), edit);
        if (u.rebuilt) {
            stored = writer.text();
        } else {
            for (const ByteRange& r : u.changed)
                stored.replace(r.offset, r.size, writer.text(), r.offset, r.size);
        }
        const std::string compact = serializeRememberedState(state);
        EXPECT_EQ(writer.compactText(), compact);
        EXPECT_EQ(stored, writer.text());
        EXPECT_EQ(JsonView::parse(writer.text()).compact(), JsonView::parse(compact).compact());
        return u;
    }
    void editChain(std::size_t i, const std::function<void(ToleranceChain&)>& edit) {
        ToleranceChain c = *state.project.chains[i];
        edit(c);
        state.project.chains[i] = std::make_shared<const ToleranceChain>(std::move(c));
        state.project.updatedAt = "2030-01-01T00:00:00.00" + std::to_string(i) + "Z";
    }
    // An edit of the rows at these positions, told to the writer as the store tells it.
    RememberedStateWriter::Update editRows(std::size_t i, std::vector<std::size_t> rows,
                                           const std::function<void(ToleranceChain&)>& edit) {
        const ChainPtr before = state.project.chains[i];
        editChain(i, edit);
        const RowsReplaced replaced{before, state.project.chains[i], std::move(rows)};
        return step(&replaced);
    }
};

TEST(RememberedStateWriter, AKeystrokeRewritesOnlyTheBytesItChanged) {
    WriterHarness h;
    EXPECT_TRUE(h.step().rebuilt);
    EXPECT_TRUE(h.step().unchanged());

    auto changedBytes = [](const RememberedStateWriter::Update& u) {
        std::size_t bytes = 0;
        for (const auto& r : u.changed) bytes += r.size;
        return bytes;
    };
    // A value of the same length: the number and the time stamp. Another length: from the change
    // to the end of that chain, never the rest of the project.
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.edit(0).nominalDim = 9; });
    auto u = h.step();
    ASSERT_FALSE(u.rebuilt);
    EXPECT_LT(changedBytes(u), 30u);
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.edit(2).holeNominal = 3.25; });
    u = h.step();
    ASSERT_FALSE(u.rebuilt);
    const std::size_t chainSize = serializeChainJson(*h.state.project.chains[1]).size();
    EXPECT_GT(changedBytes(u), 30u);
    EXPECT_LE(changedBytes(u), 30 + chainSize / 2);

    // Shrinking leaves blanks; growing within the room stays in place.
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.edit(0).description.clear(); });
    EXPECT_FALSE(h.step().rebuilt);
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.edit(0).description = std::string(300, 'x'); });
    EXPECT_FALSE(h.step().rebuilt);
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.push_back(createBlankRow(4)); });
    EXPECT_FALSE(h.step().rebuilt);
    h.editChain(
        1, [](ToleranceChain& c) { c.chainRows.edit(1).description = "\"chainRows\":[{\"id\":\"x\"}]}"; });
    EXPECT_FALSE(h.step().rebuilt);
    h.editChain(1, [](ToleranceChain& c) { std::swap(c.chainRows.edit(0), c.chainRows.edit(3)); });
    EXPECT_FALSE(h.step().rebuilt);
    // Beyond the room: laid out again.
    h.editChain(1, [](ToleranceChain& c) { c.header.notes = std::string(5000, 'n'); });
    EXPECT_TRUE(h.step().rebuilt);

    // The head and the tail.
    h.state.project.projectName = "Rack A, second revision";
    h.state.projectFilePath.reset();
    h.state.activeView = "explorer";
    EXPECT_FALSE(h.step().rebuilt);
    h.state.activeHelpTopic = std::string(500, 't');
    EXPECT_TRUE(h.step().rebuilt);

    // A chain that is not the active one, and a change in the number of chains.
    h.editChain(0, [](ToleranceChain& c) { c.chainRows.pop_back(); });
    EXPECT_FALSE(h.step().rebuilt);
    h.state.project.chains.push_back(std::make_shared<const ToleranceChain>(createChain("3")));
    EXPECT_TRUE(h.step().rebuilt);
    h.state.project.chains.erase(h.state.project.chains.begin());
    EXPECT_TRUE(h.step().rebuilt);
    h.writer.reset();
    EXPECT_TRUE(h.step().rebuilt);
}

// Told which rows an edit replaced, the writer lays out only those and moves what follows; the
// entry is byte for byte the one it would write otherwise (step() checks it and the stored bytes).
TEST(RememberedStateWriter, RowsToldReplacedGiveTheSameEntry) {
    WriterHarness h;
    h.state.activeChainId = h.state.project.chains[1]->id;
    h.editChain(1, [](ToleranceChain& c) {
        for (int i = 0; i < 6; ++i)
            c.chainRows.push_back(createBlankRow(static_cast<int>(c.chainRows.size()) + 1));
    });
    ASSERT_TRUE(h.step().rebuilt);
    const auto nominal = [](std::size_t row, double v) {
        return [=](ToleranceChain& c) { c.chainRows.edit(row).nominalDim = v; };
    };
    // Within the row's room only the row's own bytes change, whatever its length; the rows after
    // it stay where they are.
    const auto rowBytes = [](const RememberedStateWriter::Update& u) {
        return u.changed.size() == 1 && !u.rebuilt ? u.changed[0].size : std::size_t(-1);
    };
    const std::size_t rowSize = serializeChainJson(*h.state.project.chains[1]).size() / 9;
    EXPECT_LE(rowBytes(h.editRows(1, {4}, nominal(4, 9))), rowSize);      // same length
    EXPECT_LE(rowBytes(h.editRows(1, {4}, nominal(4, 9.125))), rowSize);  // longer
    EXPECT_LE(rowBytes(h.editRows(1, {4}, nominal(4, 8))), rowSize);      // shorter: blanks after the end
    EXPECT_TRUE(h.editRows(1, {4}, nominal(4, 8)).unchanged());           // the same value again
    // Outgrowing the room moves what follows, once; the row then has room for more.
    const auto described = [](std::size_t row, std::string text) {
        return [=](ToleranceChain& c) { c.chainRows.edit(row).description = text; };
    };
    EXPECT_GT(rowBytes(h.editRows(1, {3}, described(3, "a \\\" quoted \\ text  "))), 4 * rowSize);
    EXPECT_LE(rowBytes(h.editRows(1, {3}, described(3, "a \\\" quoted \\ text  !"))), rowSize);
    // Two rows, the first growing and the second shrinking more: nothing of the moved text stays.
    h.editChain(1, [](ToleranceChain& c) { c.chainRows.edit(6).description = std::string(40, 'd'); });
    h.step();
    EXPECT_FALSE(h.editRows(1, {2, 6}, [](ToleranceChain& c) {
                      c.chainRows.edit(2).description = "longer text";
                      c.chainRows.edit(6).description.clear();
                  }).rebuilt);
    // Beyond the room: laid out again.
    EXPECT_TRUE(h.editRows(1, {0}, [](ToleranceChain& c) {
                     c.chainRows.edit(0).description = std::string(5000, 'x');
                 }).rebuilt);
    // The row texts kept are another chain's now (the first one's rows were laid out since): the
    // writer compares the rows instead.
    h.editChain(0, [](ToleranceChain& c) { c.chainRows.edit(0).nominalDim = 3; });
    h.step();
    EXPECT_FALSE(h.editRows(1, {5}, nominal(5, 2.5)).rebuilt);
}

}  // namespace
}  // namespace zelkora
