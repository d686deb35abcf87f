// The one atomic-write routine and the bounded reader against a real file system: full disks (a file
// size limit), folders and files the user may not write (in a child that drops root), special files,
// links, modes and owners, and temporary files left by a killed write.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
    if (!error || error->reason.empty()) return 1;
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
                  const auto fresh = writeFileAtomically(ro / "fresh.json", "new");
                  if (!fresh || fresh->systemError != EACCES || fresh->reason != std::strerror(EACCES))
                      return 20;
                  const auto locked = writeFileAtomically(rw / "locked.json", "new");
                  if (!locked || locked->systemError != EACCES) return 30;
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
        const auto refused = writeFileAtomically(target, "x");
        ASSERT_TRUE(refused) << target;
        EXPECT_EQ(refused->problem, WriteProblem::NotRegularFile) << target;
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

// A link that another user planted in a sticky world-writable folder (/tmp) is not followed, whether
// it leads to an existing file or dangles, as the kernel's fs.protected_symlinks would have it; the
// writer's own links and the links of a folder that is not shared are followed.
TEST(AtomicWrite, RefusesLinksOthersPlantedInSharedFolders) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path shared = dir / "shared";
    const fs::path own = dir / "own";
    fs::create_directory(shared);
    fs::create_directory(own);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(own.c_str(), NOBODY, NOBODY), 0);
    const fs::path secret = dir / "secret.json";
    put(secret, "secret");
    ASSERT_EQ(::chmod(secret.c_str(), 0640), 0);
    ASSERT_EQ(inChild([&] {
                  if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return 3;
                  if (::symlink(secret.c_str(), (shared / "out.json").c_str()) != 0) return 4;
                  if (::symlink((dir / "created.json").c_str(), (shared / "dangling.json").c_str()) != 0)
                      return 5;
                  return ::symlink(secret.c_str(), (own / "theirs.json").c_str()) == 0 ? 0 : 6;
              }),
              0);
    for (const char* planted : {"out.json", "dangling.json"}) {
        const auto refused = writeFileAtomically(shared / planted, "overwritten");
        ASSERT_TRUE(refused) << planted;
        EXPECT_EQ(refused->problem, WriteProblem::UnsafeLink) << planted;
        EXPECT_EQ(refused->reason, UNSAFE_LINK);
        EXPECT_TRUE(fs::is_symlink(shared / planted)) << planted;
        EXPECT_TRUE(resolveLinks(shared / planted).refused) << planted;
    }
    EXPECT_EQ(testing::readBytes(secret), "secret");
    EXPECT_FALSE(fs::exists(dir / "created.json"));
    EXPECT_EQ(entries(shared), (std::vector<std::string>{"dangling.json", "out.json"}));

    fs::create_symlink(secret, shared / "mine.json");
    ASSERT_EQ(writeFileAtomically(shared / "mine.json", "mine"), std::nullopt);
    ASSERT_EQ(writeFileAtomically(own / "theirs.json", "followed"), std::nullopt);
    EXPECT_EQ(testing::readBytes(secret), "followed");
}

// A name of 255 bytes, the most a file system takes, can be written and replaced: the temporary
// file's name is cut to fit.
TEST(AtomicWrite, WritesNamesOfTheLongestLength) {
    TempFolder dir;
    for (const std::size_t length : {245u, 255u}) {
        const std::string name = std::string(length - 5, 'n') + ".json";
        ASSERT_EQ(writeFileAtomically(dir / name, "first"), std::nullopt) << length;
        ASSERT_EQ(writeFileAtomically(dir / name, "second"), std::nullopt) << length;
        EXPECT_EQ(testing::readBytes(dir / name), "second");
    }
    EXPECT_EQ(entries(dir.path()).size(), 2u);
}

// What cp --preserve keeps: extended attributes and the access control list stay, and a writer who
// may not keep the owner keeps the group it belongs to.
TEST(AtomicWrite, KeepsExtendedAttributesAclAndGroup) {
    TempFolder dir;
    const fs::path p = dir / "p.json";
    put(p, "old");
    if (::setxattr(p.c_str(), "user.zelkora", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    // The access list in the kernel's form: version 2, then tag, permissions and id per entry.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const Entry acl[] = {{0x01, 6, ~0u}, {0x02, 6, NOBODY}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
    std::string aclBytes("\x02\0\0\0", 4);
    aclBytes.append(reinterpret_cast<const char*>(acl), sizeof acl);
    const bool withAcl =
        ::setxattr(p.c_str(), "system.posix_acl_access", aclBytes.data(), aclBytes.size(), 0) == 0;

    ASSERT_EQ(writeFileAtomically(p, "new"), std::nullopt);
    char value[64] = {};
    EXPECT_EQ(::getxattr(p.c_str(), "user.zelkora", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
    if (withAcl) {
        std::string got(256, '\0');
        const ssize_t n = ::getxattr(p.c_str(), "system.posix_acl_access", got.data(), got.size());
        ASSERT_GT(n, 0);
        got.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(got, aclBytes);
    }

    if (::geteuid() != 0) return;
    constexpr gid_t TEAM = 4242;
    const fs::path shared = dir / "team.json";
    put(shared, "old");
    ASSERT_EQ(::chown(shared.c_str(), 0, TEAM), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // not sticky: a member may replace the file
    EXPECT_EQ(inChild([&] {
                  const gid_t groups[] = {TEAM};
                  if (::setgroups(1, groups) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return 3;
                  return writeFileAtomically(shared, "by a member") ? 4 : 0;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(testing::readBytes(shared), "by a member");
    EXPECT_EQ(st.st_gid, TEAM);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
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
    EXPECT_EQ(r.systemError, ENOENT);  // the code the interface words in its own language
}

}  // namespace
}  // namespace zelkora::files
