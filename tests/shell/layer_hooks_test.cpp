// The hook wiring: InstallLayerHooks fills every slot of every table, the
// check names an empty slot, and the start-up's last check ends the game
// with a logged error naming it.
#include "shell/layer_hooks.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <iterator>
#include <string>

#include "engine/log.h"
#include "engine/sprite_object.h"
#include "engine/tile_type.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/state/checkpoint.h"
#include "game/state/game_state.h"
#include "shell/startup.h"
#include "tests/support/hook_tables.h"
#include "tests/support/test_env.h"

namespace {

// One row of the empty-slot test: how to empty one slot of the wired tables, and the name the
// check must then report for it.
struct EmptySlot {
    // Compared letter for letter with what FindEmptyHookSlot returns, so it has to be spelled as
    // the table variable, a dot and the slot; the two single pointers, g_ShutDownHook and
    // g_ConsoleCommands, stand without a dot.
    const char* name;
    // A plain function pointer, so the lambda in a row can capture nothing and works on the global
    // tables directly. It puts back the slot's default or sets null, and the check has to take
    // both for empty.
    void (*empty)();
};

// One slot of each table, and the checkpoint save that the game once left empty.
const EmptySlot kEmptySlots[] = {
    {"g_PlatformLogHooks.setLastError",
     [] { g_PlatformLogHooks.setLastError = kPlatformLogHookDefaults.setLastError; }},
    {"g_TileHooks.moveStarters", [] { g_TileHooks.moveStarters = kTileHookDefaults.moveStarters; }},
    {"g_LevelCollisionHooks.collideSegment",
     [] { g_LevelCollisionHooks.collideSegment = kLevelCollisionHookDefaults.collideSegment; }},
    {"g_TriggerHooks.executeDirect",
     [] { g_TriggerHooks.executeDirect = kTriggerHookDefaults.executeDirect; }},
    {"g_ConsoleHooks.picture", [] { g_ConsoleHooks.picture = kConsoleHookDefaults.picture; }},
    {"g_EditorHooks.panelTexture",
     [] { g_EditorHooks.panelTexture = kEditorHookDefaults.panelTexture; }},
    {"g_CheckPointHooks.heroMaxHull",
     [] { g_CheckPointHooks.heroMaxHull = kCheckPointHookDefaults.heroMaxHull; }},
    {"g_ShutDownHook", [] { g_ShutDownHook = nullptr; }},
    {"g_LevelFlowHooks.saveCheckpoint",
     [] { g_LevelFlowHooks.saveCheckpoint = kLevelFlowHookDefaults.saveCheckpoint; }},
    {"g_HudHooks.drawPirateMarker",
     [] { g_HudHooks.drawPirateMarker = kHudHookDefaults.drawPirateMarker; }},
    {"g_MenuHooks.texture", [] { g_MenuHooks.texture = kMenuHookDefaults.texture; }},
    {"g_LevelMenuHooks.medalSprite",
     [] { g_LevelMenuHooks.medalSprite = kLevelMenuHookDefaults.medalSprite; }},
    {"g_TileHooks.explode", [] { g_TileHooks.explode = nullptr; }}, // null is empty too
    {"g_LevelEditorHooks.detachLevel",
     [] { g_LevelEditorHooks.detachLevel = kLevelEditorHookDefaults.detachLevel; }},
    {"g_ConsoleCommands", [] { g_ConsoleCommands = nullptr; }},
};

// Every slot's default, called with what a caller passes: an answer of
// absence, nothing done, or a failure; never a success.
struct DefaultCase {
    // Printed when the row fails and not compared with anything; "exists" stands twice, once for
    // the console's table and once for the HUD's.
    const char* slot;
    // True when the default gave the expected answer. The defaults that return nothing have no
    // answer to compare, so their rows return true once the call has come back, and the test there
    // is that the call does no harm.
    bool (*answersSafely)();
};

// At file scope because the rows' lambdas capture nothing and can still reach it; it stands in
// wherever a default takes a sprite object.
CPZSpriteObject s_owner(nullptr);

// Holds one row for each slot of the twelve tables counted in EveryDefaultAnswersAsAbsentOrFails.
// A slot added to one of them needs a row here, or the count there no longer matches and the test
// stops.
const DefaultCase kDefaultCases[] = {
    {"info",
     [] {
         kPlatformLogHookDefaults.info("dropped");
         return true;
     }},
    {"error",
     [] {
         // The error default is the one that speaks without a log: its text goes to stderr between
         // exclamation marks. The capture has to start before the call and is ended by reading it
         // back.
         testing::internal::CaptureStderr();
         kPlatformLogHookDefaults.error("no log yet");
         return testing::internal::GetCapturedStderr() == "! no log yet !\n";
     }},
    {"setLastError",
     [] {
         kPlatformLogHookDefaults.setLastError("not kept");
         return true;
     }},
    {"heroMaxHull", [] { return kCheckPointHookDefaults.heroMaxHull(0) == -1.0f; }},
    {"findExplosionType", [] { return kTileHookDefaults.findExplosionType("EXPL_BIG") == -1; }},
    {"findEmitorType", [] { return kTileHookDefaults.findEmitorType("FIRE") == -1; }},
    {"createEmitter", [] { return kTileHookDefaults.createEmitter(CEmitorRef()) == nullptr; }},
    {"updateEmitter",
     [] {
         kTileHookDefaults.updateEmitter(nullptr, &s_owner);
         return true;
     }},
    {"deleteEmitter",
     [] {
         kTileHookDefaults.deleteEmitter(nullptr);
         return true;
     }},
    {"explode",
     [] {
         kTileHookDefaults.explode(&s_owner, 0, 1);
         return true;
     }},
    {"addScore",
     [] {
         kTileHookDefaults.addScore(100, 10, 10);
         return true;
     }},
    {"moveStarters",
     [] {
         kTileHookDefaults.moveStarters(0, 32);
         return true;
     }},
    {"collide",
     [] {
         CPZTileCollision query;
         // The query starts from its reset state, so that hitTile found set after the call could
         // come from the default alone.
         query.Reset();
         return kLevelCollisionHookDefaults.collide(&s_owner, &query) == 0 && !query.hitTile;
     }},
    {"collideSegment",
     [] {
         // No point on the segment from (0, 0) to (9, 9) has a coordinate of -1, so a default that
         // wrote a hit point into x or y would show, even if it returned null.
         float x = -1.0f, y = -1.0f;
         return kLevelCollisionHookDefaults.collideSegment(0, 0, 9, 9, &x, &y, false) == nullptr &&
                x == -1.0f && y == -1.0f;
     }},
    {"find", [] { return kTriggerHookDefaults.find("START") == -1; }},
    {"execute", [] { return kTriggerHookDefaults.execute(0, 1, 2, 3, nullptr) == nullptr; }},
    {"executeDirect", [] { return kTriggerHookDefaults.executeDirect(0, 1, 2, 3) == -1; }},
    {"exists", [] { return !kConsoleHookDefaults.exists(); }},
    {"print",
     [] {
         kConsoleHookDefaults.print("~ dropped");
         return true;
     }},
    {"picture", [] { return kConsoleHookDefaults.picture() == nullptr; }},
    {"panelTexture", [] { return kEditorHookDefaults.panelTexture() == nullptr; }},
    {"beginLevelEnd",
     [] {
         kLevelFlowHookDefaults.beginLevelEnd(6.0f);
         return true;
     }},
    {"tallyStatistics",
     [] {
         kLevelFlowHookDefaults.tallyStatistics(6.2f);
         return true;
     }},
    {"saveCheckpoint",
     [] { return kLevelFlowHookDefaults.saveCheckpoint(nullptr, 1, 2) == PZ_FAIL; }},
    {"exists", [] { return !kHudHookDefaults.exists(); }},
    {"drawPercentBar",
     [] {
         kHudHookDefaults.drawPercentBar(nullptr);
         return true;
     }},
    {"drawRemconTarget",
     [] {
         kHudHookDefaults.drawRemconTarget(nullptr);
         return true;
     }},
    {"drawPirateMarker",
     [] {
         kHudHookDefaults.drawPirateMarker(nullptr);
         return true;
     }},
    {"open",
     [] {
         kMenuHookDefaults.open();
         return true;
     }},
    {"forgetShownItem",
     [] {
         kMenuHookDefaults.forgetShownItem();
         return true;
     }},
    {"loadItemPicture", [] { return kMenuHookDefaults.loadItemPicture(0) == PZ_FAIL; }},
    {"playSound",
     [] {
         kMenuHookDefaults.playSound(kMenuSoundSwitch);
         return true;
     }},
    {"texture", [] { return kMenuHookDefaults.texture(kMenuTextureHelpBar) == nullptr; }},
    {"weaponSetSelected",
     [] {
         kMenuHookDefaults.weaponSetSelected();
         return true;
     }},
    {"resetForLevel",
     [] {
         kLevelMenuHookDefaults.resetForLevel();
         return true;
     }},
    {"loadHeroShipBitmaps", [] { return kLevelMenuHookDefaults.loadHeroShipBitmaps() == PZ_FAIL; }},
    {"resetOpenCount",
     [] {
         kLevelMenuHookDefaults.resetOpenCount();
         return true;
     }},
    {"setPage",
     [] {
         kLevelMenuHookDefaults.setPage(3);
         return true;
     }},
    {"medalSprite", [] { return kLevelMenuHookDefaults.medalSprite() == nullptr; }},
    {"attachLevel",
     [] {
         kLevelEditorHookDefaults.attachLevel();
         return true;
     }},
    {"detachLevel",
     [] {
         kLevelEditorHookDefaults.detachLevel();
         return true;
     }},
};

// Compares the number of rows with the number of slots first, then calls the rows one by one. A
// failing row is reported by its slot and the others still run.
TEST(LayerHooks, EveryDefaultAnswersAsAbsentOrFails) {
    // Added up at compile time from the same lists the tables are counted by, so the sum follows
    // when a slot is added to a list.
    constexpr size_t slots = VTX_HOOK_COUNT(PLATFORM_LOG_HOOKS) + VTX_HOOK_COUNT(TILE_HOOKS) +
                             VTX_HOOK_COUNT(LEVEL_COLLISION_HOOKS) + VTX_HOOK_COUNT(TRIGGER_HOOKS) +
                             VTX_HOOK_COUNT(CONSOLE_HOOKS) + VTX_HOOK_COUNT(EDITOR_HOOKS) +
                             VTX_HOOK_COUNT(CHECKPOINT_HOOKS) + VTX_HOOK_COUNT(LEVEL_FLOW_HOOKS) +
                             VTX_HOOK_COUNT(HUD_HOOKS) + VTX_HOOK_COUNT(MENU_HOOKS) +
                             VTX_HOOK_COUNT(LEVEL_MENU_HOOKS) + VTX_HOOK_COUNT(LEVEL_EDITOR_HOOKS);
    ASSERT_EQ(std::size(kDefaultCases), slots) << "a slot without its row here";
    // The rows are meant to run without a hero; one left behind by another test stops this one
    // here.
    ASSERT_EQ(g_Heroes[0], nullptr);
    for (const DefaultCase& c : kDefaultCases)
        EXPECT_TRUE(c.answersSafely()) << c.slot;
}

TEST(LayerHooks, TheWiringFillsEverySlot) {
    // Declared before the first change to the tables, which the test does not put back by itself.
    const vtxtest::SavedHookTables saved;
    // Two tables and the command pointer are emptied on purpose, so that finding them filled below
    // is the work of InstallLayerHooks and not of wiring done earlier in the process.
    g_LevelFlowHooks = kLevelFlowHookDefaults;
    g_MenuHooks = kMenuHookDefaults;
    g_ConsoleCommands = nullptr;
    InstallLayerHooks();
    // Null is the answer for "no slot empty"; otherwise the name of the slot found goes into the
    // failure message.
    EXPECT_EQ(FindEmptyHookSlot(), nullptr) << FindEmptyHookSlot();
    EXPECT_NE(g_LevelFlowHooks.saveCheckpoint, nullptr);
}

// The wiring gives the checkpoint record the heroes: each slot's start hull
// is its hero's maximum hull, -1 for a slot without one.
TEST(LayerHooks, TheCheckpointRecordResetsFromTheHeroes) {
    const vtxtest::SavedHookTables saved;
    InstallLayerHooks();
    ASSERT_EQ(g_Heroes[0], nullptr);
    ASSERT_EQ(g_Heroes[1], nullptr);
    CHero* hero = new CHero();
    hero->max_hull = 2600;
    g_Heroes[0] = hero;
    CCheckPoint record;
    // Values Reset has to overwrite: 730 must become -1, as slot 1 has no hero, and 5000 must
    // become 0. Without them a Reset that did nothing could pass on the record's initial values.
    record.startHull[1] = 730.0f;
    record.checkX[0] = 5000;
    record.Reset();
    EXPECT_EQ(record.startHull[0], 2600.0f);
    EXPECT_EQ(record.startHull[1], -1.0f);
    EXPECT_EQ(record.checkX[0], 0);
    // The same hero in both slots with a new maximum: both start hulls must go to 1800, slot 0
    // from 2600 and slot 1 from -1, which shows that Reset asks the heroes anew at each call.
    g_Heroes[1] = hero;
    hero->max_hull = 1800;
    record.Reset();
    EXPECT_EQ(record.startHull[0], 1800.0f);
    EXPECT_EQ(record.startHull[1], 1800.0f);
    // Both slots point to the one hero, so they are cleared together and it is deleted once. Other
    // tests here assert that the slots are null.
    g_Heroes[0] = g_Heroes[1] = nullptr;
    delete hero;
}

// Wires all tables afresh for each row, then empties that row's slot. As the rest is filled, the
// name reported can be no other than the row's.
TEST(LayerHooks, AnEmptySlotIsNamed) {
    for (const EmptySlot& slot : kEmptySlots) {
        SCOPED_TRACE(slot.name);
        // Inside the loop, so each row has its own copy, made before the wiring and the emptying.
        const vtxtest::SavedHookTables saved;
        InstallLayerHooks();
        slot.empty();
        const char* found = FindEmptyHookSlot();
        // Stops before the string comparison when the check missed the empty slot.
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, slot.name);
    }
}

// The check ends the process, so it runs in a child of the test, and the parent judges it by its
// exit code and by the log file it leaves.
TEST(LayerHooks, TheStartUpEndsWithTheSlotInTheLog) {
    const std::string dir = vtxtest::MakeTempDir("layer_hooks");
    // Fixed before the child starts, so that both processes use the same file.
    const std::string path = dir + "/game.log";
    // The child must end with kExitHookMissing from the second CheckHookSlots. Were that call to
    // return, exit(99) would give the wrong code and fail the test. The empty pattern accepts
    // whatever the child writes to stderr. What the child does to the hook tables stays in its own
    // process, so no saved copy is needed here.
    EXPECT_EXIT(
        {
            // The shut-down's error box would wait on a display the caller
            // has; this child has none.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ASSERT_EQ(StartLog(path.c_str(), 2), 1);
            InstallLayerHooks();
            CheckHookSlots(); // all filled: goes on
            Log("check passed");
            g_LevelFlowHooks.saveCheckpoint = kLevelFlowHookDefaults.saveCheckpoint;
            CheckHookSlots();
            exit(99);
        },
        testing::ExitedWithCode(kExitHookMissing), "");
    const std::string log = vtxtest::ReadFile(path);
    // Written between the two checks: its presence proves that the first one, with all slots
    // filled, returned.
    const size_t passed = log.find("check passed");
    const size_t error = log.find("Hook g_LevelFlowHooks.saveCheckpoint is not installed");
    ASSERT_NE(passed, std::string::npos) << log;
    ASSERT_NE(error, std::string::npos) << log;
    // The error has to come after the passed check, so it belongs to the slot emptied in between.
    EXPECT_LT(passed, error);
    // Searched from the error onwards, so the exit code line must follow the error that caused it.
    EXPECT_NE(log.find("- Exit code: " + std::to_string(kExitHookMissing) + ".", error),
              std::string::npos)
        << log;
    vtxtest::RemoveTree(dir);
}

} // namespace
