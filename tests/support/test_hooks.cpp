// Linked as an object into every test program: before any test runs, the
// layers' hooks are installed as the game's start-up installs them, and the
// hooks of services that are not built yet point at their recording doubles
// (tests/support/*_doubles.cpp). When a service is built, its layer's
// installer takes it over and its line here goes.
#include "engine/engine_hooks.h"
#include "game/actors/actor_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "tests/support/enemy_service_doubles.h"
#include "tests/support/hero_service_doubles.h"

namespace {

struct TestHooks {
    TestHooks() {
        InstallLayerHooks();
        // The actors' level end and tally are recorded, so hero tests see
        // them without the level flow; tests of the flow call it directly.
        g_LevelFlowHooks.beginLevelEnd = vtxtest::RecordLevelEnd;
        g_LevelFlowHooks.tallyStatistics = vtxtest::RecordTally;
        // Links the enemies' recording doubles (the checkpoint save) into
        // every program, as the enemy update calls it.
        vtxtest::EnemyServices().Reset();
    }
};

const TestHooks s_testHooks;

} // namespace
