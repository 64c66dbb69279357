#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vtxtest;

TEST(TestEnv, ChildSeesFakeUserHome) {
    std::string home = MakeTempDir("home");
    ASSERT_FALSE(home.empty());
    ProcessResult r = RunProcess({"/usr/bin/getent", "passwd", "vtxtest"}, FakeUserEnv(home));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(":" + home + ":"), std::string::npos) << r.out;
    RemoveTree(home);
}

// Each variable a guard touched is back as it was when the guard ends: its
// value (an empty one too) or its absence.
TEST(TestEnv, ScopedEnvGivesEveryVariableBack) {
    setenv("VTX_ENV_SET", "before", 1);
    setenv("VTX_ENV_EMPTY", "", 1);
    unsetenv("VTX_ENV_ABSENT");
    {
        const ScopedEnv env({{"VTX_ENV_SET", "during"},
                             {"VTX_ENV_EMPTY", nullptr},
                             {"VTX_ENV_ABSENT", "during"},
                             {"VTX_ENV_ABSENT", "twice"}});
        EXPECT_STREQ(getenv("VTX_ENV_SET"), "during");
        EXPECT_EQ(getenv("VTX_ENV_EMPTY"), nullptr);
        EXPECT_STREQ(getenv("VTX_ENV_ABSENT"), "twice");
    }
    EXPECT_STREQ(getenv("VTX_ENV_SET"), "before");
    EXPECT_STREQ(getenv("VTX_ENV_EMPTY"), "");
    EXPECT_EQ(getenv("VTX_ENV_ABSENT"), nullptr);
    unsetenv("VTX_ENV_SET");
    unsetenv("VTX_ENV_EMPTY");
}

// A forked child that makes a directory removes it when it exits; the
// parent's directory outlives the child's exit.
TEST(TestEnv, TemporaryDirectoriesGoWithTheProcessThatMadeThem) {
    const std::string mine = MakeTempDir("owner");
    ASSERT_FALSE(mine.empty());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const std::string made = MakeTempDir("child") + "\n";
        ssize_t written = write(fds[1], made.data(), made.size());
        exit(written == static_cast<ssize_t>(made.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string made;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        made.append(buf, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(made.size(), 1u);
    made.pop_back();
    EXPECT_FALSE(FileExists(made)) << made;
    EXPECT_TRUE(FileExists(mine)) << mine;
}

TEST(TestEnv, ReportsExitCodesSignalsAndTimeouts) {
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "exit 3"}).status, 3);
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "kill -SEGV $$"}).status, 139);
    ProcessResult slow = RunProcess({"/bin/sleep", "10"}, {}, "", 1);
    EXPECT_TRUE(slow.timedOut);
}

TEST(TestEnv, XvfbStartsAndAnswers) {
    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    ProcessResult r = RunProcess({"/usr/bin/xdpyinfo"}, x.Env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("640x480"), std::string::npos);
}

// Only the GL-window fixture turns the leak check off; without it the
// sanitizer runtime's own answer (0) stands, or there is none at all.
extern "C" int __lsan_is_turned_off() __attribute__((weak));

TEST(TestEnv, LeakCheckStaysOnWithoutAWindow) {
    EXPECT_TRUE(!__lsan_is_turned_off || __lsan_is_turned_off() == 0);
}
