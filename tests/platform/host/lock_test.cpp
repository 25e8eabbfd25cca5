// Host_AcquireInstanceLock: one holder per name, per user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include "platform/host/host.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ScopedEnv;
using hosttest::TempDir;

namespace {
// Runs Host_AcquireInstanceLock(name) in a child process; its result.
int AcquireInChild(const char* name) {
    pid_t pid = fork();
    if (pid == 0)
        _exit(Host_AcquireInstanceLock(name));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// True when a separate open file description cannot take the lock.
bool HeldElsewhere(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
}  // namespace

// The lock's folder is read when the host starts.
class HostLock : public ::testing::Test {
protected:
    void Start() {
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
    }
    void TearDown() override { Host_Quit(); }
};

TEST_F(HostLock, SecondHolderIsRefused) {
    TempDir tmp;
    ScopedEnv dir("TESSALINE_LOCK_DIR", tmp.path().c_str());
    Start();
    // Free before: a child takes it and lets it go when it ends.
    EXPECT_EQ(AcquireInChild("MorvaneA"), 1);
    EXPECT_EQ(AcquireInChild("MorvaneA"), 1);

    ASSERT_EQ(Host_AcquireInstanceLock("MorvaneA"), 1);
    EXPECT_TRUE(HeldElsewhere(tmp.path() + "/MorvaneA"));
    // Asking again in the holding process keeps it.
    EXPECT_EQ(Host_AcquireInstanceLock("MorvaneA"), 1);
    // Another process cannot have it; another name is free.
    EXPECT_EQ(AcquireInChild("MorvaneA"), 0);
    EXPECT_EQ(AcquireInChild("MorvaneB"), 1);
}

TEST_F(HostLock, TheOptionWinsOverTheEnvironment) {
    TempDir fromEnv, fromOption;
    ScopedEnv dir("TESSALINE_LOCK_DIR", fromEnv.path().c_str());
    HostOptions o;
    o.headless = true;
    o.lockDir = fromOption.path();
    ASSERT_EQ(Host_Init(o), 1);
    ASSERT_EQ(Host_AcquireInstanceLock("MorvaneE"), 1);
    EXPECT_TRUE(HeldElsewhere(fromOption.path() + "/MorvaneE"));
    EXPECT_TRUE(hosttest::ListDir(fromEnv.path()).empty());
}

TEST_F(HostLock, RuntimeDirAndTemporaryFolder) {
    TempDir runtime, tmpdir;
    ScopedEnv noOverride("TESSALINE_LOCK_DIR", nullptr);
    Start();
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
        ASSERT_EQ(Host_AcquireInstanceLock("MorvaneC"), 1);
        EXPECT_TRUE(HeldElsewhere(runtime.path() + "/MorvaneC"));
        EXPECT_EQ(AcquireInChild("MorvaneC"), 0);
    }
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv t("TMPDIR", tmpdir.path().c_str());
        ASSERT_EQ(Host_AcquireInstanceLock("MorvaneD"), 1);
        std::string path = tmpdir.path() + "/MorvaneD-" + std::to_string(getuid());
        EXPECT_TRUE(HeldElsewhere(path));
        EXPECT_EQ(AcquireInChild("MorvaneD"), 0);
    }
}
