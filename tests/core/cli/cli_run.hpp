// Runs zelkora-cli as a program for the tool's tests: a temporary folder per test, the tool's
// standard output and error captured in files there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../persistence/temp_folder.hpp"

extern char** environ;

namespace zelkora {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string fixture(const std::string& name) { return std::string(ZELKORA_FIXTURES) + "/" + name; }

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

}  // namespace zelkora
