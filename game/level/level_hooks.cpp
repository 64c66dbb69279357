#include "game/level/level_hooks.h"

#include "engine/level_collision.h"
#include "game/actors/actor_hooks.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/level_progression.h"
#include "game/level/statistics.h"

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
    g_HudHooks.exists = HudMade;
    g_HudHooks.drawPercentBar = DrawPercentBar;
    g_HudHooks.drawRemconTarget = DrawRemconTarget;
    g_HudHooks.drawPirateMarker = DrawPirateMarker;
}
