// What the engine adds to its hook tables: console lines are formatted and
// cut before the console's hook sees them, and a shut-down request exits
// whatever the hook does.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "engine/tile_type.h"

namespace {

// Keeps the global hook tables of one test from reaching the next. SetUp copies the current
// globals into members before it installs the defaults and a null shut-down hook, so a test starts
// from known tables and replaces just the entries it needs. TearDown puts the copies back, and
// googletest runs it after a failed assertion too, so a test's lambdas do not stay installed.
class EngineHooks : public testing::Test {
protected:
    void SetUp() override {
        tiles_ = g_TileHooks;
        triggers_ = g_TriggerHooks;
        collision_ = g_LevelCollisionHooks;
        editor_ = g_EditorHooks;
        console_ = g_ConsoleHooks;
        shutDown_ = g_ShutDownHook;
        g_TileHooks = kTileHookDefaults;
        g_TriggerHooks = kTriggerHookDefaults;
        g_LevelCollisionHooks = kLevelCollisionHookDefaults;
        g_EditorHooks = kEditorHookDefaults;
        g_ConsoleHooks = kConsoleHookDefaults;
        g_ShutDownHook = nullptr;
    }
    void TearDown() override {
        g_TileHooks = tiles_;
        g_TriggerHooks = triggers_;
        g_LevelCollisionHooks = collision_;
        g_EditorHooks = editor_;
        g_ConsoleHooks = console_;
        g_ShutDownHook = shutDown_;
    }

    TileHooks tiles_;
    TriggerHooks triggers_;
    LevelCollisionHooks collision_;
    EditorHooks editor_;
    ConsoleHooks console_;
    void (*shutDown_)(int);
};

TEST_F(EngineHooks, ConsoleLinesAreCutAndPassedAsText) {
    // The lambdas capture nothing and reach these two because they are static. Static values
    // outlive the test body, hence the clear below and the reset of exists at the end for a
    // repeated run.
    static std::string printed;
    static int exists = 0;
    g_ConsoleHooks.exists = [] { return exists != 0; };
    g_ConsoleHooks.print = [](const char* line) { printed = line; };
    printed.clear();
    ConsolePrint("%s", "dropped while there is no console");
    EXPECT_EQ(printed, "");
    exists = 1;
    ConsolePrint("%s %d%%", "100", 5);
    EXPECT_EQ(printed, "100 5%");
    const std::string longText(400, 'y');
    ConsolePrint("%s", longText.c_str());
    EXPECT_EQ(printed, std::string(255, 'y'));
    exists = 0;
}

TEST_F(EngineHooks, ShutDownRunsTheHookThenExits) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run.
    EXPECT_EXIT(RequestShutDown(7), testing::ExitedWithCode(7), "");
    g_ShutDownHook = [](int code) {
        fprintf(stderr, "shut-down %d\n", code);
        fflush(stderr);
    };
    EXPECT_EXIT(RequestShutDown(3), testing::ExitedWithCode(3), "shut-down 3");
}

} // namespace
