// The update check's decisions: version order, the download to offer, the manifest's shape, and the
// one-hour cache, with a scripted network that counts what is asked.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/i18n/translate.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/update/release_manifest.hpp"
#include "core/update/update_check.hpp"

namespace zelkora {
namespace {

TEST(IsNewerVersion, ComparesTheFirstThreeNumbers) {
    struct Case {
        const char* remote;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"v0.2.0", "0.1.0", true},
        {"V0.2.0", "0.1.0", true},
        {"0.1.0", "0.1.0", false},
        {"0.1", "0.1.0", false},
        {"0.1.0.9", "0.1.0", false},
        {"0.0.9", "0.1.0", false},
        {"1.2.x", "1.2.0", false},
        {"1.2.x", "1.1.9", true},
        {"0.1.1", "0.1.0", true},
        {"1", "0.9.9", true},
        {"0.10.0", "0.9.0", true},
        {"0.1.0-beta", "0.1.0", false},
        {"0.1.1rc1", "0.1.0", true},
        {"-1.0.0", "0.0.0", false},
        {"", "0.1.0", false},
        {"vv1.0.0", "0.1.0", false},  // only one v is dropped
        {"99999999999999999999.0.0", "99999999999999999998.0.0", true},
        {"0.01.0", "0.1.0", false},
        {" 0.2.0", "0.1.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " vs " + c.current);
        EXPECT_EQ(isNewerVersion(c.remote, c.current), c.newer);
    }
}

TEST(PlatformName, IsTheSystemOfTheBuild) { EXPECT_EQ(detectPlatformName(), "Linux"); }

ReleaseManifest manifestOf(const std::string& text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.document) << parsed.error;
    auto m = readReleaseManifest(parsed.document->root());
    EXPECT_TRUE(m);
    return m.value_or(ReleaseManifest{});
}

TEST(PickDownloadFile, ThePlatformThenTheRecommendedFile) {
    struct Case {
        const char* name;
        const char* platforms;
        const char* url;  // nullptr: no file
        const char* error = "";
    };
    const Case cases[] = {
        {"own platform, recommended file",
         R"([{"name":"Windows","files":[{"url":"w"}]},{"name":"Linux","files":[{"url":"a"},{"url":"b","recommended":true}]}])",
         "b"},
        {"no file recommended: the first",
         R"([{"name":"Linux","files":[{"url":"a"},{"url":"b","recommended":false}]}])", "a"},
        {"recommended must be true itself",
         R"([{"name":"Linux","files":[{"url":"a"},{"url":"b","recommended":"yes"}]}])", "a"},
        {"no entry for this system: the first",
         R"([{"name":"macOS","files":[{"url":"m"}]},{"name":"Windows","files":[]}])", "m"},
        {"names match exactly",
         R"([{"name":"Windows","files":[{"url":"w"}]},{"name":"linux","files":[{"url":"l"}]}])", "w"},
        {"an empty list: no file", R"([{"name":"Linux","files":[]}])", nullptr},
        {"no list at all", R"([{"name":"Linux"}])", nullptr, "Release manifest lists no files for Linux."},
        {"a list that is no array", R"([{"name":"Linux","files":{}}])", nullptr,
         "Release manifest lists no files for Linux."},
        {"a platform that is no object", R"([42])", nullptr,
         "Release manifest lists no files for its platform."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReleaseManifest m =
            manifestOf(std::string(R"({"version":"1.0.0","platforms":)") + c.platforms + "}");
        const DownloadPick pick = pickDownloadFile(m.platforms, "Linux");
        EXPECT_EQ(pick.error, c.error);
        ASSERT_EQ(pick.file.has_value(), c.url != nullptr);
        if (c.url) EXPECT_EQ(pick.file->url, c.url);
    }
}

TEST(IsReleaseManifest, VersionTextAndAtLeastOnePlatform) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"version":"1.0.0","platforms":[{"files":[]}]})", true},
        {R"({"version":"1.0.0","platforms":[1],"extra":true})", true},
        {R"({"version":"1.0.0","platforms":[]})", false},
        {R"({"version":1,"platforms":[{"files":[]}]})", false},
        {R"({"platforms":[{"files":[]}]})", false},
        {R"({"version":"1.0.0","platforms":{}})", false},
        {R"([{"version":"1.0.0","platforms":[{}]}])", false},
        {"null", false},
        {R"("1.0.0")", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto parsed = json::parse(text);
        ASSERT_TRUE(parsed.document);
        EXPECT_EQ(isReleaseManifest(parsed.document->root()), expected);
    }
}

// Answers from a table by URL (an address without an entry fails with "NETWORK_ERROR"), and counts
// the calls.
class ScriptedNetwork : public UpdateNetwork {
public:
    std::map<std::string, std::string> json;  // url -> body of a 200 answer
    int calls = 0;
    void getJson(const std::string& url, std::function<void(HttpJsonAnswer)> done) override {
        ++calls;
        auto it = json.find(url);
        if (it == json.end()) return done(HttpJsonAnswer{nullptr, "NETWORK_ERROR"});
        done(parseJsonBody(it->second));
    }
    void fetch(const std::string& url, std::function<void(HttpFetchAnswer)> done) override {
        ++calls;
        auto it = json.find(url);
        if (it == json.end()) return done(HttpFetchAnswer{false, 0, "", "Failed to connect"});
        done(HttpFetchAnswer{true, 200, it->second, ""});
    }
};

constexpr std::int64_t NOW = 1'800'000'000'000;
constexpr std::int64_t MINUTE = 60'000;

class UpdateCheckTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
    std::shared_ptr<MemoryKeyValueStore> cache = std::make_shared<MemoryKeyValueStore>();
    std::int64_t now = NOW;

    UpdateCheckContext context() {
        UpdateCheckContext c;
        c.network = network;
        c.cache = cache;
        c.nowMs = [this] { return now; };
        c.product.releaseManifestUrl = "https://cdn.example/zelkora/latest.json";
        c.product.releaseApiUrl = "https://site.example/api/zelkora/release";
        c.product.downloadPageUrl = "https://site.example/zelkora#downloads";
        c.currentVersion = "0.1.0";
        c.platformName = "Linux";
        return c;
    }
    void serve(const std::string& manifest) {
        network->json[context().product.releaseManifestUrl] = manifest;
    }
    UpdateCheckResult check(bool force) {
        UpdateCheckResult out = UpdateCheckResult::error("never answered");
        int answers = 0;
        runUpdateCheck(context(), force, [&](UpdateCheckResult r) {
            ++answers;
            out = std::move(r);
        });
        EXPECT_EQ(answers, 1);
        return out;
    }
    void storeEntry(const std::string& text) { cache->set(UPDATE_CACHE_KEY, text); }
};

const char* const UPDATE =
    R"({"version":"0.2.0","releasedAt":"2026-06-26","platforms":[{"name":"Linux","files":[]}]})";

TEST_F(UpdateCheckTest, WithoutAFileTheDownloadPageStandsIn) {
    serve(UPDATE);
    const UpdateCheckResult r = check(true);
    ASSERT_EQ(r.status, UpdateCheckResult::Status::UpdateAvailable);
    EXPECT_EQ(r.downloadUrl, "https://site.example/zelkora#downloads");
    EXPECT_EQ(r.downloadLabel, "https://site.example/zelkora#downloads");
    serve(R"({"version":"0.2.0","platforms":[{"name":"Linux","files":[{"label":"only a label"}]}]})");
    const UpdateCheckResult partial = check(true);
    EXPECT_EQ(partial.downloadUrl, "https://site.example/zelkora#downloads");
    EXPECT_EQ(partial.downloadLabel, "only a label");
    EXPECT_FALSE(partial.releasedAt.has_value());
}

TEST_F(UpdateCheckTest, ResultsAsJsonWithTheMembersOfTheirStatus) {
    serve(UPDATE);
    EXPECT_EQ(toJson(check(true)),
              R"({"status":"update-available","currentVersion":"0.1.0","remoteVersion":"0.2.0",)"
              R"("releasedAt":"2026-06-26","downloadUrl":"https://site.example/zelkora#downloads",)"
              R"("downloadLabel":"https://site.example/zelkora#downloads"})");
    serve(R"({"version":"v0.1.0","platforms":[{"files":[]}]})");
    EXPECT_EQ(toJson(check(true)),
              R"({"status":"up-to-date","currentVersion":"0.1.0","remoteVersion":"v0.1.0"})");
    serve(R"({"version":"0.2.0","platforms":[{"name":"Linux"}]})");
    EXPECT_EQ(toJson(check(true)),
              R"({"status":"error","message":"Release manifest lists no files for Linux."})");
}

TEST_F(UpdateCheckTest, TheCacheIsFreshForAnHourAndOnlyForTheStartUpCheck) {
    serve(UPDATE);
    ASSERT_EQ(check(false).status, UpdateCheckResult::Status::UpdateAvailable);
    EXPECT_EQ(network->calls, 1);
    const std::string written = *cache->get(UPDATE_CACHE_KEY);
    EXPECT_EQ(written.rfind(R"({"checkedAt":1800000000000,"result":{"status":"update-available",)", 0), 0u)
        << written;

    // Later answers of the network are not seen while the entry is fresh.
    serve(R"({"version":"0.1.0","platforms":[{"files":[]}]})");
    struct Step {
        std::int64_t age;
        bool fromCache;
    };
    for (const Step& s : {Step{59 * MINUTE, true}, Step{60 * MINUTE, true}, Step{-10 * MINUTE, true},
                          Step{60 * MINUTE + 1, false}}) {
        SCOPED_TRACE(s.age);
        cache->set(UPDATE_CACHE_KEY, written);
        now = NOW + s.age;
        const int before = network->calls;
        const UpdateCheckResult r = check(false);
        EXPECT_EQ(network->calls - before, s.fromCache ? 0 : 1);
        EXPECT_EQ(r.status, s.fromCache ? UpdateCheckResult::Status::UpdateAvailable
                                        : UpdateCheckResult::Status::UpToDate);
    }

    // The manual check always asks, and refreshes the entry.
    cache->set(UPDATE_CACHE_KEY, written);
    now = NOW + 59 * MINUTE;
    const int before = network->calls;
    EXPECT_EQ(check(true).status, UpdateCheckResult::Status::UpToDate);
    EXPECT_EQ(network->calls - before, 1);
    EXPECT_EQ(check(false).status, UpdateCheckResult::Status::UpToDate);
    EXPECT_EQ(network->calls - before, 1);
}

TEST_F(UpdateCheckTest, ABrokenEntryCountsAsAbsent) {
    serve(R"({"version":"0.1.0","platforms":[{"files":[]}]})");
    const std::string fresh = std::to_string(NOW - MINUTE);
    const char* const good =
        R"({"status":"update-available","currentVersion":"0.1.0","remoteVersion":"9.0.0",)"
        R"("downloadUrl":"u","downloadLabel":"l"})";
    const std::string entries[] = {
        "not json",
        "",
        "[]",
        R"({"checkedAt":)" + fresh + "}",
        std::string(R"({"result":)") + good + "}",
        std::string(R"({"checkedAt":"yesterday","result":)") + good + "}",
        R"({"checkedAt":)" + fresh + R"(,"result":{"status":"error","message":"x"}})",
        R"({"checkedAt":)" + fresh + R"(,"result":{"status":"update-available","currentVersion":"0.1.0"}})",
        R"({"checkedAt":)" + fresh + R"(,"result":null})",
    };
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        storeEntry(entry);
        const int before = network->calls;
        EXPECT_EQ(check(false).status, UpdateCheckResult::Status::UpToDate);
        EXPECT_EQ(network->calls - before, 1);
    }
    // The same result in a sound entry is used as it stands.
    storeEntry(R"({"checkedAt":)" + fresh + R"(,"result":)" + good + "}");
    const UpdateCheckResult cached = check(false);
    EXPECT_EQ(cached.remoteVersion, "9.0.0");
    EXPECT_EQ(cached.downloadUrl, "u");
}

TEST_F(UpdateCheckTest, ErrorsAreNotCachedAndAFailedCacheWriteIsHarmless) {
    const UpdateCheckResult down = check(false);
    EXPECT_EQ(down.message, "Update check failed unexpectedly.");
    EXPECT_FALSE(cache->get(UPDATE_CACHE_KEY));

    serve(UPDATE);
    cache->setWritable(false);
    EXPECT_EQ(check(false).status, UpdateCheckResult::Status::UpdateAvailable);
}

}  // namespace
// Without the network library no address can answer: the check asks once and says why, in
// words the catalogue gives.
TEST_F(UpdateCheckTest, AMissingNetworkLibraryIsNamedNotRetried) {
    class NoLibrary : public UpdateNetwork {
    public:
        int calls = 0;
        void getJson(const std::string&, std::function<void(HttpJsonAnswer)> done) override {
            ++calls;
            done(HttpJsonAnswer{nullptr, NETWORK_LIBRARY_MISSING});
        }
        void fetch(const std::string&, std::function<void(HttpFetchAnswer)> done) override {
            ++calls;
            done(HttpFetchAnswer{false, 0, "", NETWORK_LIBRARY_MISSING});
        }
    };
    auto none = std::make_shared<NoLibrary>();
    UpdateCheckContext c = context();
    c.network = none;
    UpdateCheckResult r = UpdateCheckResult::error("never answered");
    runUpdateCheck(c, true, [&](UpdateCheckResult answer) { r = std::move(answer); });
    EXPECT_EQ(r.status, UpdateCheckResult::Status::Error);
    EXPECT_EQ(r.message, NETWORK_LIBRARY_MISSING);
    EXPECT_EQ(none->calls, 1);
    for (const char* locale : {"en-US", "zh-CN"})
        EXPECT_NE(translate(locale, "update.networkLibraryMissing").find("libcurl"), std::string::npos);
}

}  // namespace zelkora
