// Linked as an object into every test program: before any test runs, the
// layers' hooks are installed as the game's start-up installs them, and the
// hooks of services that are not built yet point at their recording doubles
// (tests/support/*_doubles.cpp, weak where a real definition may replace
// them). When a service is built, its layer's installer takes it over and its
// line here goes.
#include "engine/shutdown_request.h"
#include "engine/tile_hooks.h"
#include "engine/trigger_hooks.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/shutdown.h"
#include "game/level/starters.h"
#include "game/level/startup.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "tests/support/enemy_service_doubles.h"

namespace {

int LoadItemPicture(int flag) {
    return g_Menu ? g_Menu->LoadItemPicture(flag) : 0;
}

struct TestHooks {
    TestHooks() {
        InstallLayerHooks();
        // The level's trigger and starter services, which link here with the
        // doubles of the actors' unbuilt services.
        g_TriggerHooks.find = FindTriggerByName;
        g_TriggerHooks.execute = ExecuteTriggerByIndex;
        g_TriggerHooks.executeDirect = ExecuteTriggerAtIndex;
        g_TileHooks.moveStarters = MoveStarters;
        g_LevelFlowHooks.beginLevelEnd = BeginLevelEnd;
        g_LevelFlowHooks.tallyStatistics = TallyLevelStatistics;
        g_MenuHooks.loadItemPicture = LoadItemPicture;
        g_ShutDownHook = ShutDown;
        // Links the enemies' recording doubles (the checkpoint save) into
        // every program, as the enemy update calls it.
        vtxtest::EnemyServices().Reset();
    }
};

const TestHooks s_testHooks;

} // namespace
