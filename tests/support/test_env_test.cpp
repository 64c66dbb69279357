#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace vtxtest;

TEST(TestEnv, ChildSeesFakeUserHome)
{
    std::string home = MakeTempDir("home");
    ASSERT_FALSE(home.empty());
    ProcessResult r = RunProcess({"/usr/bin/getent", "passwd", "vtxtest"}, FakeUserEnv(home));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(":" + home + ":"), std::string::npos) << r.out;
    RemoveTree(home);
}

TEST(TestEnv, ReportsExitCodesSignalsAndTimeouts)
{
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "exit 3"}).status, 3);
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "kill -SEGV $$"}).status, 139);
    ProcessResult slow = RunProcess({"/bin/sleep", "10"}, {}, "", 1);
    EXPECT_TRUE(slow.timedOut);
}

TEST(TestEnv, XvfbStartsAndAnswers)
{
    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    ProcessResult r = RunProcess({"/usr/bin/xdpyinfo"}, x.Env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("640x480"), std::string::npos);
}

// Only the GL-window fixture turns the leak check off; without it the
// sanitizer runtime's own answer (0) stands, or there is none at all.
extern "C" int __lsan_is_turned_off() __attribute__((weak));

TEST(TestEnv, LeakCheckStaysOnWithoutAWindow)
{
    EXPECT_TRUE(!__lsan_is_turned_off || __lsan_is_turned_off() == 0);
}
