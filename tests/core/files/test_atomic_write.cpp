// The one atomic-write routine and the bounded reader against a real file system: full disks (a file
// size limit), folders and files the user may not write (in a child that drops root), special files,
// links, modes and owners, and temporary files left by a killed write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../persistence/temp_folder.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/bounded_read.hpp"

namespace zelkora::files {
namespace {

namespace fs = std::filesystem;
using zelkora::testing::TempFolder;

constexpr uid_t NOBODY = 65534;

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs fn in a forked child; the child's exit status is fn's result (0 = as expected). The child
// only makes system calls and leaves through _exit, so forking a test process is safe.
int inChild(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// 0 when the write failed with an error and left the file byte-identical to `before`.
int failsAndKeeps(const fs::path& path, const std::string& bytes, const std::string& before) {
    const auto error = writeFileAtomically(path, bytes);
    if (!error || error->empty()) return 1;
    return testing::readBytes(path) == before ? 0 : 2;
}

TEST(AtomicWrite, ReplacesAndCreatesWithExactBytesAndNoLeftovers) {
    TempFolder dir;
    const fs::path p = dir / "p.zelkora.json";
    ASSERT_EQ(writeFileAtomically(p, std::string("new\0file", 8)), std::nullopt);
    EXPECT_EQ(testing::readBytes(p), std::string("new\0file", 8));
    ASSERT_EQ(writeFileAtomically(p, ""), std::nullopt);
    EXPECT_EQ(testing::readBytes(p), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.zelkora.json"});
    EXPECT_TRUE(writeFileAtomically(dir / "missing/p.json", "x").has_value());
}

// A full disk: writes fail with EFBIG past the limit (for root too). The old file is byte-identical
// and the temporary file is gone.
TEST(AtomicWrite, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder dir;
    const fs::path p = dir / "p.json";
    const std::string before(20000, 'o');
    put(p, before);
    EXPECT_EQ(inChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  struct rlimit small = {8192, 8192};
                  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
                  return failsAndKeeps(p, std::string(16384, 'n'), before);
              }),
              0);
    EXPECT_EQ(testing::readBytes(p), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.json"});
}

// Permission checks do not apply to root, so these run in a child that becomes nobody.
TEST(AtomicWrite, ReadOnlyFoldersAndFilesAreRefusedAsAPlainWriteWould) {
    if (::geteuid() != 0 && ::geteuid() != NOBODY) GTEST_SKIP() << "needs root to become another user";
    TempFolder dir;
    const fs::path ro = dir / "ro";
    const fs::path rw = dir / "rw";
    fs::create_directory(ro);
    fs::create_directory(rw);
    put(ro / "p.json", "old in ro");
    put(rw / "locked.json", "old locked");
    ::chmod(dir.path().c_str(), 0755);
    ::chown(ro.c_str(), NOBODY, NOBODY);
    ::chown(rw.c_str(), NOBODY, NOBODY);
    ::chown((ro / "p.json").c_str(), NOBODY, NOBODY);
    ::chown((rw / "locked.json").c_str(), NOBODY, NOBODY);
    ::chmod(ro.c_str(), 0555);
    ::chmod((rw / "locked.json").c_str(), 0444);
    EXPECT_EQ(inChild([&] {
                  if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return 3;
                  if (int r = failsAndKeeps(ro / "p.json", "new", "old in ro")) return 10 + r;
                  if (writeFileAtomically(ro / "fresh.json", "new") != std::string(std::strerror(EACCES)))
                      return 20;
                  const auto locked = writeFileAtomically(rw / "locked.json", "new");
                  if (locked != std::string(std::strerror(EACCES))) return 30;
                  return testing::readBytes(rw / "locked.json") == "old locked" ? 0 : 31;
              }),
              0);
    EXPECT_EQ(entries(ro), std::vector<std::string>{"p.json"});
    EXPECT_EQ(entries(rw), std::vector<std::string>{"locked.json"});
}

TEST(AtomicWrite, SpecialFilesAreRefusedAndLeftAlone) {
    TempFolder dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    for (const fs::path& target : {fifo, dir / "folder", fs::path("/dev/null")}) {
        EXPECT_EQ(writeFileAtomically(target, "x"), std::string(NOT_A_REGULAR_FILE)) << target;
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(AtomicWrite, KeepsModeWithoutSetIdBitsAndOwner) {
    TempFolder dir;
    const fs::path p = dir / "p.json";
    put(p, "old");
    ASSERT_EQ(::chmod(p.c_str(), 06741), 0);
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(p.c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(writeFileAtomically(p, "new"), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0741u);
    if (root) {
        EXPECT_EQ(st.st_uid, NOBODY);
        EXPECT_EQ(st.st_gid, NOBODY);
    }
    // A new file gets the usual permissions.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(writeFileAtomically(dir / "new.json", "x"), std::nullopt);
    ::umask(mask);
    ASSERT_EQ(::stat((dir / "new.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A link is followed to its final target (the link stays a link), also when it dangles: the file is
// then created where the link points, which is what the program's file policy must look at.
TEST(AtomicWrite, FollowsLinksToTheFinalTarget) {
    TempFolder dir;
    fs::create_directory(dir / "real");
    put(dir / "real/p.json", "old");
    fs::create_symlink("real/p.json", dir / "hop");
    fs::create_symlink(dir / "hop", dir / "link.json");
    EXPECT_EQ(finalTarget(dir / "link.json"), (dir / "real/p.json").string());
    ASSERT_EQ(writeFileAtomically(dir / "link.json", "new"), std::nullopt);
    EXPECT_EQ(testing::readBytes(dir / "real/p.json"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));

    fs::create_symlink("real/created.json", dir / "dangling.json");
    EXPECT_EQ(finalTarget(dir / "dangling.json"), (dir / "real/created.json").string());
    ASSERT_EQ(writeFileAtomically(dir / "dangling.json", "made"), std::nullopt);
    EXPECT_EQ(testing::readBytes(dir / "real/created.json"), "made");
    EXPECT_EQ(finalTarget(dir / "plain.json"), (dir / "plain.json").string());
}

// A write killed before its rename leaves `<name>.tmp-XXXXXX`; the next write of that target clears
// them, and nothing else.
TEST(AtomicWrite, RemovesStaleTemporariesOfItsTarget) {
    TempFolder dir;
    put(dir / "p.json.tmp-a1B2c3", "stale");
    put(dir / "p.json.tmp-zzzzzz", "stale");
    put(dir / "q.json.tmp-a1B2c3", "another target's");
    put(dir / "p.json.tmp-notours", "not the pattern");
    ASSERT_EQ(writeFileAtomically(dir / "p.json", "x"), std::nullopt);
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"p.json", "p.json.tmp-notours", "q.json.tmp-a1B2c3"}));
}

TEST(BoundedRead, ReadsRegularFilesOnlyAndWithinTheLimit) {
    TempFolder dir;
    put(dir / "p.json", "{}");
    auto r = readRegularFile(dir / "p.json");
    ASSERT_TRUE(r.bytes.has_value());
    EXPECT_EQ(*r.bytes, "{}");

    put(dir / "big.json", std::string(4097, ' '));
    r = readRegularFile(dir / "big.json", 4096);
    EXPECT_EQ(r.failure, ReadFailure::TooLarge);
    EXPECT_TRUE(readRegularFile(dir / "big.json", 4097).bytes.has_value());

    // A FIFO without a writer would block a plain open forever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    for (const fs::path& special : {dir / "fifo", fs::path("/dev/zero"), dir.path()}) {
        r = readRegularFile(special);
        EXPECT_EQ(r.failure, ReadFailure::NotRegularFile) << special;
        EXPECT_FALSE(r.bytes.has_value());
    }
    r = readRegularFile(dir / "missing.json");
    EXPECT_EQ(r.failure, ReadFailure::System);
    EXPECT_EQ(r.error, std::strerror(ENOENT));
}

}  // namespace
}  // namespace zelkora::files
