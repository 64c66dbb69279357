#include "game/level/level_hooks.h"

#include "engine/level_collision.h"
#include "engine/log.h"
#include "engine/tile_hooks.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/profile_save.h"
#include "game/level/starters.h"

namespace {

bool HudMade() {
    return g_Hud != nullptr;
}

int SaveCheckpoint(CHero* hero, int x, int y) {
    return hero ? hero->SaveProfile(kCheckPointSaveSlot, "CHECK_POINT", x, y) : PZ_FAIL;
}

} // namespace

void InstallLevelHooks() {
    g_LevelCollisionHooks.collide = CollideWithLevelLayers;
    g_LevelCollisionHooks.collideSegment = CollideSegmentWithLevelLayers;
    g_TileHooks.moveStarters = MoveStarters;
    g_HudHooks.exists = HudMade;
    g_LevelFlowHooks.saveCheckpoint = SaveCheckpoint;
}
