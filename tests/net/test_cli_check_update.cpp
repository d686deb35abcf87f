// zelkora-cli check-update run as a program against a release server on the loopback address: its
// exit statuses, the JSON result and the one line for a person.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../core/persistence/json_view.hpp"
#include "net/loopback_server.hpp"

extern char** environ;

namespace zelkora {
namespace {

using testing::HttpReply;
using testing::HttpRequest;
using testing::JsonView;
using testing::LoopbackServer;

struct CliRun {
    int status = -1;
    std::string out;
};

CliRun runCli(std::vector<std::string> args) {
    CliRun r;
    char path[] = "/tmp/zelkora-cli-out-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), ZELKORA_CLI);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, ZELKORA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    ::unlink(path);
    return r;
}

class CheckUpdateCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ZELKORA_CLI).empty()) GTEST_SKIP() << "zelkora-cli is not built";
    }
    testing::ScopedEnv e1{"http_proxy", nullptr}, e2{"HTTP_PROXY", nullptr}, e3{"all_proxy", nullptr},
        e4{"ALL_PROXY", nullptr};
    std::string manifest =
        R"({"version":"0.3.1","releasedAt":"2026-07-01T08:00:00Z",)"
        R"("platforms":[{"name":"Linux","files":[{"url":"https://dl.example/z.deb","label":"z.deb"}]}]})";
    LoopbackServer server{[this](const HttpRequest& r) {
        if (r.target == "/latest.json") return HttpReply{200, manifest};
        if (r.target == "/hostile.json")
            return HttpReply{
                200,
                "{\"version\":\"9.0\\u001b]0;owned\\u0007\\u001b[2J\\u202e\","
                "\"platforms\":[{\"name\":\"Linux\",\"files\":[{\"url\":\"https://x/\\u001b[1m\","
                "\"label\":\"z\\r\\u009b2J\"}]}]}"};
        if (r.target == "/current.json")
            return HttpReply{200, R"({"version":"0.1.0","platforms":[{"files":[]}]})"};
        return HttpReply{404, ""};
    }};
};

TEST_F(CheckUpdateCli, ExitStatusAndJsonResultByOutcome) {
    const CliRun update = runCli({"check-update", "--json", "--manifest-url", server.url("/latest.json")});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(JsonView::parse(update.out).compact(),
              JsonView::parse(R"({"status":"update-available","currentVersion":"0.1.0",
        "remoteVersion":"0.3.1","releasedAt":"2026-07-01T08:00:00Z","downloadUrl":"https://dl.example/z.deb",
        "downloadLabel":"z.deb"})")
                  .compact());

    const CliRun current = runCli({"check-update", "--json", "--manifest-url", server.url("/current.json")});
    EXPECT_EQ(current.status, 0);
    EXPECT_EQ(JsonView::parse(current.out)["status"].text(), "up-to-date");

    // The manifest address fails, then the API address: the host's command carries no message.
    const CliRun failed = runCli({"check-update", "--json", "--manifest-url", server.url("/gone"),
                                  "--api-url", server.url("/gone-too")});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(JsonView::parse(failed.out).compact(),
              R"({"status":"error","message":"Update check failed unexpectedly."})");
    EXPECT_EQ(server.targets(),
              (std::vector<std::string>{"/latest.json", "/current.json", "/gone", "/gone-too"}));
}

TEST_F(CheckUpdateCli, OneLineForAPersonAndUsageErrors) {
    const CliRun update = runCli({"check-update", "--manifest-url", server.url("/latest.json")});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(update.out,
              "Update available: 0.3.1 (this is 0.1.0). Download z.deb: https://dl.example/z.deb\n");
    const CliRun current = runCli({"check-update", "--manifest-url", server.url("/current.json")});
    EXPECT_EQ(current.out, "Up to date: 0.1.0 (latest release 0.1.0).\n");
    const CliRun failed =
        runCli({"check-update", "--manifest-url", server.url("/gone"), "--api-url", server.url("/gone")});
    EXPECT_EQ(failed.out, "Update check failed: Update check failed unexpectedly.\n");

    // The server's control characters cannot act on the terminal: each is shown escaped.
    const CliRun hostile = runCli({"check-update", "--manifest-url", server.url("/hostile.json")});
    EXPECT_EQ(hostile.out,
              "Update available: 9.0\\x1B]0;owned\\x07\\x1B[2J\\u202E (this is 0.1.0). Download "
              "z\\x0D\\u009B2J: https://x/\\x1B[1m\n");

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"check-update", "--manifest-url"},
                                                {"check-update", "--verbose"},
                                                {"check-update", "file.json"}}) {
        const CliRun r = runCli(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(server.targets().size(), 5u);
}

}  // namespace
}  // namespace zelkora
