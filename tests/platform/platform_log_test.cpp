/*
 * Checks the platform's log hooks in two states: the defaults, which print errors to stderr and
 * drop information, and the engine's, which also write both kinds of line to the log file. The
 * hook table is a process-wide global that the tests swap, so the fixture puts it back after each
 * one. A log has to be started before lines can be read back from its file.
 */
#include "platform/platform_log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "shell/layer_hooks.h"
#include "tests/support/test_env.h"

namespace {

// The platform's lines without the engine's log, then through it.
class PlatformLogTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = g_PlatformLogHooks;
        dir_ = vtxtest::MakeTempDir("platform_log");
    }
    void TearDown() override {
        // The log is closed before its directory is removed. The first test starts no log, so
        // StopLog has to accept that too.
        StopLog();
        g_PlatformLogHooks = saved_;
        vtxtest::RemoveTree(dir_);
    }

    PlatformLogHooks saved_;
    std::string dir_;
};

TEST_F(PlatformLogTest, UninstalledDropsInformationAndPrintsErrors) {
    g_PlatformLogHooks = kPlatformLogHookDefaults;
    testing::internal::CaptureStderr();
    tfp_log("sound device %d", 3);
    tfp_log_error("Missing argument to option '%s'", "--with-gl");
    g_PlatformLogHooks.setLastError("never kept");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "! Missing argument to option '--with-gl' !\n");
}

TEST_F(PlatformLogTest, InstalledLinesReachTheLogAsTheEngineWritesThem) {
    InstallLayerHooks();
    const std::string path = dir_ + "/game.log";
    ASSERT_EQ(StartLog(path.c_str(), 2), 1);
    // The count is shared by the whole process, so the test looks at the increase, here one for
    // one error line.
    const int errors = GetLogErrorCount();
    const std::string longText(300, 'x'); // cut to 255 characters like the log's own lines
    testing::internal::CaptureStderr();
    tfp_log("OpenAL: %s", "ready");
    tfp_log("%s", longText.c_str());
    tfp_log_error("Can't initialize %s", "OpenAL");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "! Can't initialize OpenAL !\n");
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_STREQ(g_LastError, "Can't initialize OpenAL");
    g_PlatformLogHooks.setLastError("Data directory not found");
    EXPECT_STREQ(g_LastError, "Data directory not found");

    const std::string log = vtxtest::ReadFile(path);
    EXPECT_NE(log.find("- OpenAL: ready.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("- " + std::string(255, 'x') + ".\n"), std::string::npos);
    // No run of 256 means the cut falls at exactly 255 of the 300 characters.
    EXPECT_EQ(log.find(std::string(256, 'x')), std::string::npos);
    EXPECT_NE(log.find("! Can't initialize OpenAL !\n"), std::string::npos) << log;
}

} // namespace
