#include "game/level/level_hooks.h"

#include "engine/level_collision.h"
#include "engine/tile_hooks.h"
#include "engine/trigger_hooks.h"
#include "game/actors/actor_hooks.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/level_progression.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"

namespace {

bool HudMade() {
    return g_Hud != nullptr;
}

void DrawPercentBar(CEnemyPart* part) {
    if (g_Hud)
        g_Hud->DrawPercentBar(part);
}

void DrawRemconTarget(CEnemy* enemy) {
    if (g_Hud)
        g_Hud->DrawRemconTarget(enemy);
}

void DrawPirateMarker(CEnemy* enemy) {
    if (g_Hud)
        g_Hud->DrawPirateMarker(enemy);
}

} // namespace

void InstallLevelHooks() {
    g_LevelCollisionHooks.collide = CollideWithLevelLayers;
    g_LevelCollisionHooks.collideSegment = CollideSegmentWithLevelLayers;
    g_LevelFlowHooks.beginLevelEnd = BeginLevelEnd;
    g_LevelFlowHooks.tallyStatistics = TallyLevelStatistics;
    g_TriggerHooks.find = FindTriggerByName;
    g_TriggerHooks.execute = ExecuteTriggerByIndex;
    g_TriggerHooks.executeDirect = ExecuteTriggerAtIndex;
    g_TileHooks.moveStarters = MoveStarters;
    g_HudHooks.exists = HudMade;
    g_HudHooks.drawPercentBar = DrawPercentBar;
    g_HudHooks.drawRemconTarget = DrawRemconTarget;
    g_HudHooks.drawPirateMarker = DrawPirateMarker;
}
