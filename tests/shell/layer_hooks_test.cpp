// The hook wiring: InstallLayerHooks fills every slot of every table, the
// check names an empty slot, and the start-up's last check ends the game
// with a logged error naming it.
#include "shell/layer_hooks.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/log.h"
#include "shell/startup.h"
#include "tests/support/hook_tables.h"
#include "tests/support/test_env.h"

namespace {

struct EmptySlot {
    const char* name;
    void (*empty)();
};

// One slot of each table, and the checkpoint save that the game once left empty.
const EmptySlot kEmptySlots[] = {
    {"g_PlatformLogHooks.setLastError", [] { g_PlatformLogHooks.setLastError = nullptr; }},
    {"g_TileHooks.moveStarters", [] { g_TileHooks.moveStarters = nullptr; }},
    {"g_LevelCollisionHooks.collideSegment",
     [] { g_LevelCollisionHooks.collideSegment = nullptr; }},
    {"g_TriggerHooks.executeDirect", [] { g_TriggerHooks.executeDirect = nullptr; }},
    {"g_ConsoleHooks.picture", [] { g_ConsoleHooks.picture = nullptr; }},
    {"g_EditorHooks.panelTexture", [] { g_EditorHooks.panelTexture = nullptr; }},
    {"g_ShutDownHook", [] { g_ShutDownHook = nullptr; }},
    {"g_LevelFlowHooks.saveCheckpoint", [] { g_LevelFlowHooks.saveCheckpoint = nullptr; }},
    {"g_HudHooks.drawPirateMarker", [] { g_HudHooks.drawPirateMarker = nullptr; }},
    {"g_MenuHooks.texture", [] { g_MenuHooks.texture = nullptr; }},
    {"g_LevelMenuHooks.saveGame", [] { g_LevelMenuHooks.saveGame = nullptr; }},
    {"g_LevelEditorHooks.detachLevel", [] { g_LevelEditorHooks.detachLevel = nullptr; }},
    {"g_ConsoleCommands", [] { g_ConsoleCommands = nullptr; }},
};

TEST(LayerHooks, TheWiringFillsEverySlot) {
    const vtxtest::SavedHookTables saved;
    g_LevelFlowHooks = {};
    g_MenuHooks = {};
    g_ConsoleCommands = nullptr;
    InstallLayerHooks();
    EXPECT_EQ(FindEmptyHookSlot(), nullptr) << FindEmptyHookSlot();
    EXPECT_NE(g_LevelFlowHooks.saveCheckpoint, nullptr);
}

TEST(LayerHooks, AnEmptySlotIsNamed) {
    for (const EmptySlot& slot : kEmptySlots) {
        SCOPED_TRACE(slot.name);
        const vtxtest::SavedHookTables saved;
        InstallLayerHooks();
        slot.empty();
        const char* found = FindEmptyHookSlot();
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, slot.name);
    }
}

TEST(LayerHooks, TheStartUpEndsWithTheSlotInTheLog) {
    const std::string dir = vtxtest::MakeTempDir("layer_hooks");
    const std::string path = dir + "/game.log";
    EXPECT_EXIT(
        {
            ASSERT_EQ(StartLog(path.c_str(), 2), 1);
            InstallLayerHooks();
            CheckHookSlots(); // all filled: goes on
            Log("check passed");
            g_LevelFlowHooks.saveCheckpoint = nullptr;
            CheckHookSlots();
            exit(99);
        },
        testing::ExitedWithCode(kExitHookMissing), "");
    const std::string log = vtxtest::ReadFile(path);
    const size_t passed = log.find("check passed");
    const size_t error = log.find("Hook g_LevelFlowHooks.saveCheckpoint is not installed");
    ASSERT_NE(passed, std::string::npos) << log;
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(passed, error);
    EXPECT_NE(log.find("- Exit code: " + std::to_string(kExitHookMissing) + ".", error),
              std::string::npos)
        << log;
    vtxtest::RemoveTree(dir);
}

} // namespace
