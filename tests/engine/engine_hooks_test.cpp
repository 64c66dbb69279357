// The engine's hook tables with nothing installed: every service of the layers
// above answers as absent, and nothing crashes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "engine/tile_type.h"

namespace {

class EngineHooks : public testing::Test {
protected:
    void SetUp() override {
        tiles_ = g_TileHooks;
        triggers_ = g_TriggerHooks;
        collision_ = g_LevelCollisionHooks;
        editor_ = g_EditorHooks;
        console_ = g_ConsoleHooks;
        shutDown_ = g_ShutDownHook;
        g_TileHooks = {};
        g_TriggerHooks = {};
        g_LevelCollisionHooks = {};
        g_EditorHooks = {};
        g_ConsoleHooks = {};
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

TEST_F(EngineHooks, UninstalledServicesAnswerAsAbsent) {
    EXPECT_EQ(TileFindExplosionType("EXPL_BIG"), -1);
    EXPECT_EQ(TileFindEmitorType("FIRE"), -1);
    CEmitorRef ref;
    ref.emitorType = 0;
    EXPECT_EQ(TileCreateEmitter(ref), nullptr);
    CPZSpriteObject owner(nullptr);
    TileUpdateEmitter(nullptr, &owner);
    TileDeleteEmitter(nullptr);
    TileExplode(&owner, 0, 1);
    TileAddScore(100, 10, 10);
    TileMoveStarters(0, 32);

    EXPECT_EQ(FindTriggerIndex("START"), -1);
    EXPECT_EQ(RunTriggerByIndex(0, 1, 2, 3, nullptr), nullptr);
    EXPECT_EQ(RunTriggerDirect(0, 1, 2, 3), -1);

    CPZTileCollision query;
    query.Reset();
    EXPECT_EQ(CollideWithLevel(&owner, &query), 0);
    float hx = -1.0f, hy = -1.0f;
    EXPECT_EQ(CollideSegmentWithLevel(0, 0, 100, 100, &hx, &hy, false), nullptr);
    EXPECT_EQ(hx, -1.0f);

    EXPECT_EQ(EditorPanelTexture(), nullptr);
    EXPECT_FALSE(ConsoleExists());
    EXPECT_FALSE(ConsoleVisible());
    EXPECT_EQ(ConsolePicture(), nullptr);
    ConsolePrint("~ Map data saved to \"%s\".", "map.txt");
}

TEST_F(EngineHooks, ConsoleLinesAreCutAndPassedAsText) {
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
    EXPECT_EXIT(RequestShutDown(7), testing::ExitedWithCode(7), "");
    g_ShutDownHook = [](int code) {
        fprintf(stderr, "shut-down %d\n", code);
        fflush(stderr);
    };
    EXPECT_EXIT(RequestShutDown(3), testing::ExitedWithCode(3), "shut-down 3");
}

} // namespace
