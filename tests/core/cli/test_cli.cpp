// zelkora-cli run as a program: exit statuses, the JSON document's shape, unreadable files, convert.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../persistence/json_view.hpp"
#include "../persistence/temp_folder.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/project_file.hpp"
#include "core/update/product_info.hpp"

extern char** environ;

namespace zelkora {
namespace {

namespace fs = std::filesystem;
using testing::JsonView;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string fixture(const std::string& name) { return std::string(ZELKORA_FIXTURES) + "/" + name; }

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ZELKORA_CLI).empty()) GTEST_SKIP() << "zelkora-cli is not built";
        char pattern[] = "/tmp/zelkora-cli-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs the tool with stdout and stderr captured in files of the temp folder (stdout to `out`
    // instead when given).
    CliRun run(const std::vector<std::string>& args, const fs::path& out = {}) {
        const fs::path outPath = out.empty() ? dir_ / "stdout" : out;
        const fs::path errPath = dir_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all = {ZELKORA_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(all.size() + 1);
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        CliRun r;
        const int rc = posix_spawn(&pid, ZELKORA_CLI, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        if (rc != 0) return r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (out.empty()) r.out = testing::readBytes(outPath);
        r.err = testing::readBytes(errPath);
        return r;
    }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    fs::path dir_;
};

TEST_F(CliTest, AnalyzeJsonHasTheDocumentedShapeAndFigures) {
    const std::string path = fixture("example.zelkora.json");
    const CliRun r = run({"analyze", "--json", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto doc = JsonView::parse(r.out);

    std::vector<std::string> keys;
    keys = doc.keys();
    EXPECT_EQ(keys, std::vector<std::string>{"files"});
    const auto& file = doc["files"].at(0);
    keys.clear();
    keys = file.keys();
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "projectName", "chains"}));
    EXPECT_EQ(file["path"], path);
    EXPECT_EQ(file["projectName"], "Untitled Project");

    const auto& chain = file["chains"].at(0);
    keys.clear();
    keys = chain.keys();
    EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                              "label",
                                              "nominalGap",
                                              "worstCaseTolerance",
                                              "rssTolerance",
                                              "cp",
                                              "cpk",
                                              "targetCpk",
                                              "analysisOutcome",
                                              "gasketCompressionMinPct",
                                              "gasketCompressionMidPct",
                                              "gasketCompressionMaxPct",
                                              "rowMetrics",
                                              "ppmBelow",
                                              "ppmAbove",
                                              "ppmTotal",
                                              "rss3SigmaTolerance",
                                              "mrssTolerance",
                                              "benderTolerance",
                                              "sigmaLevel",
                                              "ppmTotalLongTerm"}));

    // Every figure is exactly what the core computes for the file's chain.
    const auto project = parseProjectFile(testing::readBytes(path));
    ASSERT_TRUE(project.ok());
    const ToleranceChain& c = *project.project->chains[0];
    const ChainAnalysis a = analyzeChain(c);
    EXPECT_EQ(chain["id"], c.id);
    EXPECT_EQ(chain["label"], "ID 1");
    EXPECT_EQ(chain["nominalGap"].number(), a.nominalGap);
    EXPECT_NEAR(a.nominalGap, -0.3, 1e-12);
    EXPECT_EQ(chain["worstCaseTolerance"].number(), a.worstCaseTolerance);
    EXPECT_EQ(chain["rssTolerance"].number(), a.rssTolerance);
    EXPECT_EQ(chain["cp"].number(), a.cp.number());
    EXPECT_EQ(chain["cpk"].number(), a.cpk.number());
    EXPECT_EQ(chain["targetCpk"], 1.5);
    EXPECT_EQ(chain["analysisOutcome"], "OK");
    EXPECT_EQ(chain["gasketCompressionMinPct"], "NA");
    EXPECT_EQ(chain["gasketCompressionMaxPct"], "NA");
    EXPECT_EQ(chain["ppmBelow"].number(), a.ppmBelow.number());
    EXPECT_EQ(chain["ppmAbove"].number(), a.ppmAbove.number());
    EXPECT_EQ(chain["ppmTotal"].number(), a.ppmTotal.number());
    ASSERT_EQ(chain["rowMetrics"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& m = chain["rowMetrics"][i];
        keys.clear();
        keys = m.keys();
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "variance", "stdDeviation", "effectOnTotal"}));
        EXPECT_EQ(m["id"], c.chainRows[i].id);
        EXPECT_EQ(m["variance"].number(), a.rowMetrics[i].variance);
        EXPECT_EQ(m["effectOnTotal"].number(), a.rowMetrics[i].effectOnTotal);
    }
}

TEST_F(CliTest, NonFiniteAndUnavailableFiguresAreTexts) {
    // A toleranced row with a Cp of 0 makes the RSS infinite, and with it Cp and Cpk unavailable.
    const fs::path p = write("cp0.zelkora.json", R"({"chains":[{"id":"c","chainRows":[
        {"id":"r","nominalDim":1,"dimTolerance":0.1,"cp":0}]}]})");
    const CliRun r = run({"analyze", "--json", p.string()});
    EXPECT_NE(r.status, 2) << r.err;
    const auto chain = JsonView::parse(r.out)["files"][0]["chains"][0];
    EXPECT_EQ(chain["rssTolerance"], "Infinity");
    EXPECT_EQ(chain["cp"], "NA");
    EXPECT_EQ(chain["cpk"], "NA");
    EXPECT_EQ(chain["rowMetrics"][0]["variance"], "Infinity");
    EXPECT_EQ(chain["ppmTotal"], "NA");
}

TEST_F(CliTest, FitPrintsTheDeviationsOfOneClass) {
    const CliRun h7 = run({"fit", "25", "H7", "--json"});
    EXPECT_EQ(h7.status, 0) << h7.err;
    EXPECT_EQ(h7.out,
              "{\"size\":25,\"class\":\"H7\",\"upperDeviation\":0.021,\"lowerDeviation\":0,\"itGrade\":7}\n");
    const CliRun g6 = run({"fit", "--json", "25", "g6"});
    EXPECT_EQ(JsonView::parse(g6.out)["lowerDeviation"], -0.02);
    const CliRun text = run({"fit", "10", "h9"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("upper 0 mm, lower -0.036 mm, IT9"), std::string::npos) << text.out;

    const struct {
        std::vector<std::string> args;
        const char* reason;
    } refused[] = {
        {{"fit", "25", "Q7"}, "unknown tolerance class 'Q7'"},
        {{"fit", "4000", "H7"}, "outside the range of ISO 286"},
        {{"fit", "-5", "H7"}, "outside the range of ISO 286"},
        {{"fit", "10", "t6"}, "no deviations for t6 at 10 mm"},
        {{"fit", "abc", "H7"}, "is not a number"},
    };
    for (const auto& c : refused) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, DrawnTolerancesAnalyseAsTheirSymmetricForm) {
    const CliRun r = run({"analyze", "--json", fixture("drawn.zelkora.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto chain = JsonView::parse(r.out)["files"][0]["chains"][0];
    // 40 +0.10/−0.05 − 12 +0/−0.2 − 27.5 ± 0.05, and a centred 25 H7/g6 fit.
    EXPECT_NEAR(chain["nominalGap"].number(), 40.025 - 11.9 - 27.5, 1e-12);
    EXPECT_NEAR(chain["worstCaseTolerance"].number(), 0.075 + 0.1 + 0.05 + 0.5 * (0.0105 + 0.0065), 1e-12);
    EXPECT_GT(chain["ppmTotal"].number(), 0);
    // convert keeps the drawn fields.
    const CliRun c = run({"convert", fixture("drawn.zelkora.json"), "-"});
    EXPECT_EQ(c.status, 0);
    const auto doc = JsonView::parse(c.out);
    const auto& rows = doc["chains"][0]["chainRows"];
    EXPECT_EQ(rows[0]["upperDeviation"], 0.1);
    EXPECT_EQ(rows[1]["lowerDeviation"], -0.2);
    EXPECT_EQ(rows[3]["holeToleranceClass"], "H7");
    EXPECT_EQ(rows[3]["shaftToleranceClass"], "g6");
}

TEST_F(CliTest, GasketFiguresAndExitStatuses) {
    const CliRun gasket = run({"analyze", "--json", fixture("gasket.zelkora.json")});
    EXPECT_EQ(gasket.status, 0);
    const auto chain = JsonView::parse(gasket.out)["files"][0]["chains"][0];
    EXPECT_EQ(chain["label"], "ID 7 - Thermal pad gap");
    EXPECT_NEAR(chain["gasketCompressionMinPct"].number(), 34, 1e-9);
    EXPECT_NEAR(chain["gasketCompressionMidPct"].number(), 40, 1e-9);
    EXPECT_NEAR(chain["gasketCompressionMaxPct"].number(), 46, 1e-9);

    EXPECT_EQ(run({"analyze", fixture("tight_limits.zelkora.json"), fixture("example.zelkora.json")}).status,
              1);
    EXPECT_EQ(run({"analyze", "--json", fixture("tight_limits.zelkora.json")}).status, 1);

    // One unreadable file outweighs a NOT OK chain; the readable files are still reported.
    const std::string missing = (dir_ / "missing.zelkora.json").string();
    const fs::path broken = write("broken.zelkora.json", "{\"chains\": 3}");
    const CliRun r =
        run({"analyze", "--json", fixture("tight_limits.zelkora.json"), missing, broken.string()});
    EXPECT_EQ(r.status, 2);
    const auto doc = JsonView::parse(r.out);
    ASSERT_EQ(doc["files"].size(), 3u);
    EXPECT_EQ(doc["files"][0]["chains"][0]["analysisOutcome"], "NOT OK");
    std::string unread;
    json::ObjectWriter expected(unread);
    expected.text("path", missing);
    expected.text("error", "No such file or directory");
    expected.close();
    EXPECT_EQ(doc["files"][1].compact(), unread);
    const std::string notProject = "the file is not a Zelkora project (it has no list of tolerance chains).";
    EXPECT_EQ(doc["files"][2]["error"], notProject);
    EXPECT_EQ(r.err, "zelkora-cli: " + missing + ": No such file or directory\nzelkora-cli: " +
                         broken.string() + ": " + notProject + "\n");
}

TEST_F(CliTest, PlainOutputIsATablePerFile) {
    const CliRun r = run({"analyze", fixture("tight_limits.zelkora.json"), fixture("chinese.zelkora.json")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Tight ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Verdict"), std::string::npos);
    EXPECT_NE(r.out.find("NOK"), std::string::npos);
    EXPECT_NE(r.out.find("散热模组间隙"), std::string::npos);
    EXPECT_NE(r.out.find("ID 1 - 盖板与底座间隙"), std::string::npos);
    EXPECT_NE(r.out.find("-0.3000"), std::string::npos);
    EXPECT_NE(r.out.find("Yield %"), std::string::npos);
}

TEST_F(CliTest, ConvertWritesTheCurrentModel) {
    const std::string gasket = fixture("gasket.zelkora.json");
    const CliRun g = run({"convert", gasket, "-"});
    EXPECT_EQ(g.status, 0) << g.err;
    const auto converted = parseProjectFile(g.out);
    ASSERT_TRUE(converted.ok());
    EXPECT_EQ(g.out, serializeProject(*parseProjectFile(testing::readBytes(gasket)).project,
                                      converted.project->updatedAt));

    const std::string legacy = fixture("legacy_v3.zelkora.json");
    const CliRun r = run({"convert", legacy, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto doc = JsonView::parse(r.out);
    EXPECT_EQ(doc["version"], 6);
    EXPECT_EQ(doc["chains"][0]["chainRows"][2]["holeTolerance"], 0.05);
    EXPECT_EQ(r.out.find("holeShaftTolerance"), std::string::npos);

    const fs::path out = dir_ / "out.zelkora.json";
    EXPECT_EQ(run({"convert", legacy, out.string()}).status, 0);
    const std::string written = testing::readBytes(out);
    EXPECT_EQ(written.substr(0, 60), r.out.substr(0, 60));
    EXPECT_TRUE(parseProjectFile(written).ok());
    // Converting again replaces the file in one step and leaves no temporary file behind.
    EXPECT_EQ(run({"convert", out.string(), out.string()}).status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
              3);  // out, stdout, stderr
}

TEST_F(CliTest, ConvertOfABadInputWritesNothing) {
    const fs::path bad = write("bad.json", "{\"chains\":[null]}");
    const fs::path out = dir_ / "never.zelkora.json";
    const CliRun r = run({"convert", bad.string(), out.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zelkora-cli: " + bad.string() +
                         ": the file is not a Zelkora project (it has no list of tolerance chains).\n");
    EXPECT_FALSE(fs::exists(out));

    const fs::path notJson = write("text.json", "hello");
    const CliRun j = run({"convert", notJson.string(), "-"});
    EXPECT_EQ(j.status, 2);
    EXPECT_EQ(j.out, "");
    EXPECT_NE(j.err.find("JSON syntax error at line 1, column 1"), std::string::npos) << j.err;

    const CliRun unwritable =
        run({"convert", fixture("example.zelkora.json"), (dir_ / "no/such/dir/x.json").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos) << unwritable.err;
}

// Output that cannot be written is a failure: a full disk behind standard output gives status 2.
TEST_F(CliTest, UnwritableStandardOutputExitsWith2) {
    const std::string example = fixture("example.zelkora.json");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"analyze", example}, {"analyze", "--json", example}, {"convert", example, "-"}, {"--help"}}) {
        const CliRun r = run(args, "/dev/full");
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err, "zelkora-cli: cannot write to standard output\n");
    }
}

// Only regular files are read (a FIFO would block, /dev/zero never ends), and a FIFO or a device is
// never replaced by a file.
TEST_F(CliTest, SpecialFilesAreRefusedOnBothSides) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& in : {fifo.string(), std::string("/dev/zero"), dir_.string()}) {
        const CliRun r = run({"analyze", in});
        EXPECT_EQ(r.status, 2) << in;
        EXPECT_EQ(r.err, "zelkora-cli: " + in + ": not a regular file\n");
    }
    const CliRun c = run({"convert", fixture("example.zelkora.json"), fifo.string()});
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.err, "zelkora-cli: " + fifo.string() + ": not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(fifo));

    std::string many = "{\"chains\":[{}";
    for (std::size_t i = 0; i < MAX_FILE_CHAINS; ++i) many += ",{}";
    const fs::path big = write("many.json", many + "]}");
    const CliRun m = run({"analyze", big.string()});
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.err, "zelkora-cli: " + big.string() + ": more than 100000 chains\n");
}

// Names from a file cannot drive the terminal: control characters show escaped in the table.
TEST_F(CliTest, TableEscapesControlCharacters) {
    auto project = createProject("\x1b]0;owned\x07\x1b[2J", true, LOCALE_EN_US);
    const fs::path p = write("ctl\x1b[1m.json", serializeProject(project));
    const CliRun r = run({"analyze", p.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_NE(r.out.find("\\x1B]0;owned\\x07\\x1B[2J (" + (dir_ / "ctl\\x1B[1m.json").string() + ")"),
              std::string::npos)
        << r.out;
    // The JSON output keeps the exact text, escaped as JSON.
    const auto doc = JsonView::parse(run({"analyze", "--json", p.string()}).out);
    EXPECT_EQ(doc["files"][0]["projectName"], "\x1b]0;owned\x07\x1b[2J");
}

// The tool speaks English: the reader's fixed Chinese texts are not passed on, and a project with
// no chains is refused as the program refuses it.
TEST_F(CliTest, MessagesAreEnglishAndAProjectWithoutChainsIsRefused) {
    auto project = createProject("Unnamed", true, LOCALE_EN_US);
    std::string text = serializeProject(project);
    const std::string key = "\"projectName\": \"Unnamed\",";
    ASSERT_NE(text.find(key), std::string::npos);
    text.erase(text.find(key), key.size());
    const fs::path nameless = write("nameless.json", text);
    const CliRun r = run({"analyze", nameless.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Untitled Project (", 0), 0u) << r.out;

    const fs::path empty = write("empty.json", "{\"version\":6,\"chains\":[]}");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"analyze", empty.string()}, {"convert", empty.string(), "-"}}) {
        const CliRun e = run(args);
        EXPECT_EQ(e.status, 2) << args[0];
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, "zelkora-cli: " + empty.string() +
                             ": the project has no tolerance chains, so there is nothing to open.\n");
    }
}

// A file size limit fails convert like a full disk: status 2 with the reason, the old file whole
// and no temporary file left (the signal would have ended the tool half-way).
TEST_F(CliTest, ConvertPastTheFileSizeLimitFailsCleanly) {
    auto project = createProject("Big", true, LOCALE_EN_US);
    for (int i = 0; i < 200; ++i) project.chains.push_back(project.chains.front());
    const fs::path in = write("big.json", serializeProject(project));
    const fs::path out = write("out.json", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit small = {16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const CliRun r = run({"convert", in.string(), out.string()});
        const bool reason = r.err == "zelkora-cli: " + out.string() + ": File too large\n";
        ::_exit(r.status == 2 && reason ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(testing::readBytes(out), "old");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.json", "out.json", "stderr", "stdout"}));
}

// Bidirectional controls would reorder what the terminal shows ("gpj.exe" read as "exe.jpg").
TEST_F(CliTest, TableNeutralisesBidirectionalControls) {
    auto project = createProject("invoice\u202Egpj.exe", true, LOCALE_EN_US);
    ToleranceChain chain = *project.chains.front();
    chain.header.calculatedInterface = "gap \u2066x\u2069 \u200F";
    project.chains.front() = std::make_shared<const ToleranceChain>(chain);
    const fs::path p = write("bidi.json", serializeProject(project));
    const CliRun r = run({"analyze", p.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("invoice\\u202Egpj.exe ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("gap \\u2066x\\u2069 \\u200F"), std::string::npos) << r.out;
    for (const char* raw : {"\u202E", "\u2066", "\u200F"}) EXPECT_EQ(r.out.find(raw), std::string::npos);
}

// A wrong command line: one line naming the problem, then the usage (of the command given, else
// of the tool) on standard error, and status 2.
TEST_F(CliTest, UsageErrorsGiveOneLineAndTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;
        const char* usage;
    };
    const std::string file = fixture("example.zelkora.json");
    const Case cases[] = {
        {{}, "no command given", "usage: zelkora-cli analyze"},
        {{"frobnicate"}, "unknown command 'frobnicate'", "usage: zelkora-cli analyze"},
        {{"--xml", "analyze", file}, "unknown option '--xml'", "usage: zelkora-cli analyze"},
        {{"analyze"}, "FILE is required", "usage: zelkora-cli analyze [--format text|json|csv]"},
        {{"analyze", "--csv", file}, "--csv", "usage: zelkora-cli analyze"},
        {{"analyze", "--format", "xml", file}, "xml", "usage: zelkora-cli analyze"},
        {{"analyze", "--json", "--format", "csv", file}, "excludes", "usage: zelkora-cli analyze"},
        {{"convert", file}, "OUT is required", "usage: zelkora-cli convert IN OUT"},
        {{"convert", "a", "b", "c"}, "not expected: c", "usage: zelkora-cli convert IN OUT"},
        {{"fit", "25"}, "CLASS is required", "usage: zelkora-cli fit"},
        {{"report", file}, "--output is required", "usage: zelkora-cli report"},
        {{"report", file, "-o", "x.pdf", "--locale", "fr"},
         "unknown locale 'fr'",
         "usage: zelkora-cli report"},
        {{"check-update", "--manifest-url"}, "--manifest-url", "usage: zelkora-cli check-update"},
        {{"check-update", "--", "file.json"}, "file.json", "usage: zelkora-cli check-update"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        const std::string context = c.args.empty() ? "(none)" : c.args[0] + " …\n" + r.err;
        EXPECT_EQ(r.status, 2) << context;
        EXPECT_EQ(r.out, "") << context;
        const std::size_t lineEnd = r.err.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << context;
        const std::string first = r.err.substr(0, lineEnd);
        EXPECT_EQ(first.rfind("zelkora-cli: ", 0), 0u) << context;
        EXPECT_NE(first.find(c.problem), std::string::npos) << context;
        EXPECT_EQ(r.err.find(c.usage), lineEnd + 1) << context;
    }
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    const CliRun tool = run({"--help"});
    EXPECT_EQ(tool.status, 0);
    for (const char* command : {"analyze", "convert", "report", "check-update", "fit"})
        EXPECT_NE(tool.out.find(command), std::string::npos) << command;
    const CliRun analyze = run({"analyze", "--help"});
    EXPECT_EQ(analyze.status, 0);
    EXPECT_NE(analyze.out.find("--format"), std::string::npos) << analyze.out;
    EXPECT_EQ(analyze.out.find("--manifest-url"), std::string::npos) << analyze.out;
    // A help request wins over a missing operand.
    EXPECT_EQ(run({"report", "--help"}).status, 0);
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("zelkora-cli ") + CURRENT_VERSION + "\n");
}

// After "--" an operand may begin with '-': a file, or convert's OUT.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
    write("-odd.zelkora.json", testing::readBytes(fixture("example.zelkora.json")));
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const CliRun analyze = run({"analyze", "--json", "--", "-odd.zelkora.json"});
    EXPECT_EQ(analyze.status, 0) << analyze.err;
    EXPECT_EQ(JsonView::parse(analyze.out)["files"][0]["path"], "-odd.zelkora.json");
    const CliRun convert = run({"convert", "--", "-odd.zelkora.json", "-converted.json"});
    EXPECT_EQ(convert.status, 0) << convert.err;
    EXPECT_TRUE(fs::exists(dir_ / "-converted.json"));
    fs::current_path(before);
    // A negative size is an operand too, refused with its reason, not as an option.
    const CliRun fit = run({"fit", "--", "-5", "H7"});
    EXPECT_EQ(fit.status, 2);
    EXPECT_EQ(fit.err.find("usage:"), std::string::npos) << fit.err;
}

// The cells of one CSV line, as RFC 4180 reads them.
std::vector<std::string> csvCells(std::string_view line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back().push_back('"');
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    return cells;
}

// CSV: the JSON's per-chain figures, one line per chain, quoted where needed, and text cells
// that a spreadsheet would run as formulas made inert.
TEST_F(CliTest, CsvHasTheJsonFiguresAndNoFormulas) {
    const fs::path p =
        write("csv.zelkora.json", R"js({"projectName":"=HYPERLINK(\"http://x\",\"a, b\")","chains":[
        {"id":"+1","header":{"interfaceId":"7"},"specification":{"lowerLimit":-1,"upperLimit":1},
         "chainRows":[{"id":"r","nominalDim":-0.5,"dimTolerance":0.1,"cp":1}]},
        {"id":"@x\ty","chainRows":[{"id":"r","nominalDim":1,"dimTolerance":0.1,"cp":0}]},
        {"id":"-2","chainRows":[]}]})js");
    const CliRun csv = run({"analyze", "--format", "csv", p.string()});
    const CliRun json = run({"analyze", "--json", p.string()});
    EXPECT_EQ(csv.status, json.status);
    const auto chains = JsonView::parse(json.out)["files"][0]["chains"];

    std::vector<std::string> lines;
    for (std::size_t at = 0; at < csv.out.size();) {
        const std::size_t end = csv.out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
        lines.push_back(csv.out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 1 + chains.size());
    const std::vector<std::string> head = csvCells(lines[0]);
    EXPECT_EQ(head.front(), "path");
    for (std::size_t c = 0; c < chains.size(); ++c) {
        const std::vector<std::string> cells = csvCells(lines[c + 1]);
        ASSERT_EQ(cells.size(), head.size()) << lines[c + 1];
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i] == "path" || head[i] == "projectName") continue;
            const auto& value = chains[c][head[i]];
            if (value.isNumber()) {
                EXPECT_EQ(std::stod(cells[i]), value.number()) << head[i] << " of chain " << c;
                continue;
            }
            std::string expected = value.text();
            if (head[i] == "id") expected = "'" + expected;  // all three ids begin like formulas
            EXPECT_EQ(cells[i], expected) << head[i] << " of chain " << c;
        }
        EXPECT_EQ(cells[1], "'=HYPERLINK(\"http://x\",\"a, b\")");
    }
    EXPECT_NE(lines[1].find(R"csv("'=HYPERLINK(""http://x"",""a, b"")")csv"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("'@x\ty"), std::string::npos) << lines[2];
}

TEST_F(CliTest, AnalyzeGivesTheOtherMethodsOfTheHandbookMotorStack) {
    const CliRun r = run({"analyze", "--json", fixture("motor_stack.zelkora.json")});
    EXPECT_EQ(r.status, 1) << r.err;  // Cpk 0.85 against a target of 1
    const auto chain = JsonView::parse(r.out)["files"][0]["chains"][0];
    EXPECT_NEAR(chain["worstCaseTolerance"].number(), 0.0955, 1e-12);
    EXPECT_NEAR(chain["rss3SigmaTolerance"].number(), 0.03808, 5e-6);
    EXPECT_NEAR(chain["mrssTolerance"].number(), 0.05047, 5e-6);
    EXPECT_NEAR(chain["benderTolerance"].number(), 1.5 * chain["rss3SigmaTolerance"].number(), 1e-15);
    EXPECT_NEAR(chain["sigmaLevel"].number(), 3 * chain["cpk"].number(), 1e-12);
    EXPECT_GT(chain["ppmTotalLongTerm"].number(), chain["ppmTotal"].number());

    // The table shows them too, and the project's unit after the figures.
    const CliRun text = run({"analyze", fixture("motor_stack.zelkora.json")});
    EXPECT_NE(text.out.find("MRSS"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("0.0505"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(in)"), std::string::npos) << text.out;

    // Without limits the sigma level and the long-term rate are not available.
    const fs::path p = write("open.zelkora.json", R"({"chains":[{"id":"c","specification":
        {"lowerLimit":"NA","upperLimit":"NA"},"chainRows":[{"id":"r","nominalDim":1,"dimTolerance":0.1}]}]})");
    const auto open = JsonView::parse(run({"analyze", "--json", p.string()}).out)["files"][0]["chains"][0];
    EXPECT_EQ(open["sigmaLevel"], "NA");
    EXPECT_EQ(open["ppmTotalLongTerm"], "NA");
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
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "cpk", "targetCpk", "centreShift", "scaleFactor",
                                              "rows"}));
    // μ = 0.0327 against 0 … 0.065: the middle is 0.0325.
    EXPECT_NEAR(chain["centreShift"].number(), 0.0325 - 0.0327, 1e-12);
    const double sigma = chain["cpk"].number() > 0 ? (0.065 - 0.0327) / (3 * chain["cpk"].number()) : 0;
    EXPECT_NEAR(chain["scaleFactor"].number(), (0.065 - 0.0327) / 3 / sigma, 1e-9);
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
    EXPECT_NE(one.status, 2) << one.err;
    EXPECT_EQ(JsonView::parse(one.out)["files"][0]["chains"].size(), 1u);
    EXPECT_EQ(run({"solve", "--chain", "nope", path}).status, 2);
    EXPECT_EQ(run({"solve", (dir_ / "missing.zelkora.json").string()}).status, 2);
    EXPECT_EQ(run({"solve"}).status, 2);

    // Fit members are named as such; without a limit every figure is "NA".
    const fs::path p = write("fit.zelkora.json", R"({"chains":[{"id":"c","specification":
        {"lowerLimit":"NA","upperLimit":1},"chainRows":[{"id":"f","itemType":"shaft-hole",
        "holeNominal":10,"holeTolerance":0.02,"shaftNominal":9.9,"shaftTolerance":0.02}]}]})");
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
    const std::string rows =
        "[{\"id\":\"u\",\"nominalDim\":5,\"dimTolerance\":0.1,\"distribution\":\"uniform\"},"
        "{\"id\":\"f\",\"itemType\":\"shaft-hole\",\"holeNominal\":10.02,\"holeTolerance\":0.02,"
        "\"shaftNominal\":10,\"shaftTolerance\":0.02,\"shaftHoleAlign\":\"center\","
        "\"holeDistribution\":\"triangular\",\"holeMeanShift\":-0.5}]";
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
    EXPECT_EQ(sim["seed"], DEFAULT_SIMULATION_SEED);
    EXPECT_TRUE(sim["interferencePpm"].has("f"));
    const double exact = chain["exactPpmTotal"].number();
    EXPECT_GT(exact, 1000);
    EXPECT_LE(sim["ppmTotalLow"].number(), sim["ppmTotal"].number());

    const CliRun again = run({"analyze", "--json", "--simulate", file.string()});
    EXPECT_EQ(JsonView::parse(again.out)["files"][0]["chains"][0]["simulation"], sim);
    const CliRun other =
        run({"analyze", "--json", "--simulate", "5000", "--seed", "18446744073709551615", file.string()});
    const auto otherSim = JsonView::parse(other.out)["files"][0]["chains"][0]["simulation"];
    EXPECT_EQ(otherSim["samples"], 5000);
    // The seed is written exactly, beyond what a double holds.
    EXPECT_NE(other.out.find("\"seed\":18446744073709551615,"), std::string::npos) << other.out;

    const CliRun text = run({"analyze", "--simulate", file.string()});
    EXPECT_NE(text.out.find("Sim. ppm"), std::string::npos);
    for (const auto& bad : {std::vector<std::string>{"analyze", "--simulate", "999", file.string()},
                            std::vector<std::string>{"analyze", "--seed", "-1", file.string()}}) {
        EXPECT_EQ(run(bad).status, 2);
    }

    std::string measured =
        "{\"chains\":[{\"chainRows\":[{\"nominalDim\":0,\"distribution\":\"measured\","
        "\"measurements\":[0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.5]}]}]}";
    const CliRun m =
        run({"analyze", "--json", "--simulate", "1000", write("m.zelkora.json", measured).string()});
    const auto mc = JsonView::parse(m.out)["files"][0]["chains"][0];
    EXPECT_EQ(mc["exactPpmTotal"], "NA");
    EXPECT_NEAR(mc["simulation"]["ppmAbove"].number(), 100000, 30000);  // 1.5 of ten values
}

}  // namespace
}  // namespace zelkora
